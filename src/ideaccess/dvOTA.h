// Unit dvOTA: the static facade TOTA over the Open Tools API, class operations only. Each member
// fetches its IDE object anew (nothing is cached between calls) and makes one call on it.
//
// This first stand holds the native services and the three IDE objects they give: the IDE's main
// action list, main image list and main menu. A missing native service raises the class
// library's EIntfCastError.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

class TCustomActionList;
class TCustomImageList;
class TMainMenu;

class TOTA {
 public:
  TOTA() = delete;
  // The IDE's native services (its own class-library objects).
  static IntfPtr<INTAServices> GetNTAServices();
  // The IDE's main action list, main image list and main menu, from the native services.
  static TCustomActionList* GetActionList();
  static TCustomImageList* GetImageList();
  static TMainMenu* GetMainMenu();
};
