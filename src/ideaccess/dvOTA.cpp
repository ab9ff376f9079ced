#include "ideaccess/dvOTA.h"

IntfPtr<INTAServices> TOTA::GetNTAServices() {
  return IntfCast<INTAServices>(BorlandIDEServices);
}

TCustomActionList* TOTA::GetActionList() {
  return GetNTAServices()->GetActionList();
}

TCustomImageList* TOTA::GetImageList() {
  return GetNTAServices()->GetImageList();
}

TMainMenu* TOTA::GetMainMenu() {
  return GetNTAServices()->GetMainMenu();
}
