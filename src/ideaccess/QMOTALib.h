// Unit QMOTALib, its first part: the small static facades through which the add-in registers its
// wizard and its IDE notifiers, and the IDE's base registry key.
//
// A service is the global services object converted to the service's interface, anew on every
// call (nothing is stored): when the IDE does not offer that interface, the conversion raises the
// class library's EIntfCastError, which passes to the caller. The general IDE services are asked
// under the identifier of the IDE version the add-in is built for.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

// The facades have no fields and are never instantiated: class operations only.
class TQMOTAServices {
 public:
  TQMOTAServices() = delete;
  static IntfPtr<IOTAServices> GetServices();
  // The index under which the IDE registered the notifier.
  static int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier);
  static void RemoveNotifier(int index);
  static String GetBaseRegistryKey();
  static String GetProductIdentifier();
};

class TQMOTAModuleServices {
 public:
  TQMOTAModuleServices() = delete;
  static IntfPtr<IOTAModuleServices> GetServices();
  // The open module of that file, or an empty reference. (A template only so that the module
  // interface need be complete where the result is used, not where this header is included.)
  template <class Module = IOTAModule>
  static IntfPtr<Module> FindModule(const String& fileName) {
    return GetServices()->FindModule(fileName);
  }
};

class TQMOTAWizardServices {
 public:
  TQMOTAWizardServices() = delete;
  static IntfPtr<IOTAWizardServices> GetServices();
  // The wizard index the IDE returns.
  static int AddWizard(const IntfPtr<IOTAWizard>& wizard);
  static void RemoveWizard(int index);
};

namespace QMOTALib {
// The IDE's base registry key ("Software\...\6.0"), asked from the general IDE services each time.
String GetIDERegPath();
}  // namespace QMOTALib
