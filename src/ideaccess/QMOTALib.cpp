#include "ideaccess/QMOTALib.h"

IntfPtr<IOTAServices> TQMOTAServices::GetServices() {
  return IntfCast<IOTAServices>(BorlandIDEServices);
}

int TQMOTAServices::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  return GetServices()->AddNotifier(notifier);
}

void TQMOTAServices::RemoveNotifier(int index) {
  GetServices()->RemoveNotifier(index);
}

String TQMOTAServices::GetBaseRegistryKey() {
  return GetServices()->GetBaseRegistryKey();
}

String TQMOTAServices::GetProductIdentifier() {
  return GetServices()->GetProductIdentifier();
}

IntfPtr<IOTAModuleServices> TQMOTAModuleServices::GetServices() {
  return IntfCast<IOTAModuleServices>(BorlandIDEServices);
}

IntfPtr<IOTAWizardServices> TQMOTAWizardServices::GetServices() {
  return IntfCast<IOTAWizardServices>(BorlandIDEServices);
}

int TQMOTAWizardServices::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  return GetServices()->AddWizard(wizard);
}

void TQMOTAWizardServices::RemoveWizard(int index) {
  GetServices()->RemoveWizard(index);
}

namespace QMOTALib {
String GetIDERegPath() {
  return TQMOTAServices::GetBaseRegistryKey();
}
}  // namespace QMOTALib
