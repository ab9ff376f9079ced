// The IDE's Open Tools API: the interfaces through which an add-in reaches the IDE, with their
// identifiers, the notifier base object and the global services variable.
//
// Three interfaces have other identifiers in IDE version 5 (the general IDE services, the message
// services and the native form editor). A translation unit sees the identifiers of the IDE version
// it is compiled for (QM_IDE_VERSION, 6 when not set), as an add-in built for that IDE would; the
// IDE model answers whichever identifiers belong to the version it runs as, using the explicit
// per-version constants below.
#pragma once

#include "rtl/System.h"

#ifndef QM_IDE_VERSION
#define QM_IDE_VERSION 6
#endif

class TComponent;
class TCustomActionList;
class TCustomImageList;
class TMainMenu;
class TToolBar;

class IOTAModule;
class IOTAProject;

// ---------------------------------------------------------------------------------------------
// Per-version identifiers.
namespace ToolsAPI {
inline constexpr TGUID IID_IOTAServices60 = TGUID::Parse("{577ECE00-59EE-4F21-8190-9FD8A45FE550}");
inline constexpr TGUID IID_IOTAServices50 = TGUID::Parse("{7FD1CE91-E053-11D1-AB0B-00C04FB16FB3}");
}  // namespace ToolsAPI

// The IDE's services object as handed to an add-in: every service is one of its interfaces.
class IBorlandIDEServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{7FD1CE92-E053-11D1-AB0B-00C04FB16FB3}")
};

// The global services variable. The IDE (the host) sets it before it loads an add-in; the add-in's
// entry point stores the services interface it is handed here again. It lives in the platform
// library, which the IDE and every add-in share.
extern IntfPtr<IBorlandIDEServices> BorlandIDEServices;

// ---------------------------------------------------------------------------------------------
// Notifiers.
class IOTANotifier : public virtual IInterface {
  QM_INTERFACE(IInterface, "{F17A7BCF-E07D-11D1-AB0B-00C04FB16FB3}")
  virtual void AfterSave() = 0;
  virtual void BeforeSave() = 0;
  virtual void Destroyed() = 0;
  virtual void Modified() = 0;
};

// The notifier base object: a counted object answering IOTANotifier with empty operations.
// Notifier classes derive from it and (virtually) from the notifier interfaces they implement.
class TNotifierObject : public TInterfacedObject, public virtual IOTANotifier {
  QM_CLASS(TNotifierObject, TInterfacedObject)
  QM_INTERFACES(IOTANotifier)
 public:
  void AfterSave() override {}
  void BeforeSave() override {}
  void Destroyed() override {}
  void Modified() override {}
};

enum TOTAFileNotification {
  ofnFileOpening, ofnFileOpened, ofnFileClosing, ofnDefaultDesktopLoad, ofnDefaultDesktopSave,
  ofnProjectDesktopLoad, ofnProjectDesktopSave, ofnPackageInstalled, ofnPackageUninstalled,
  ofnActiveProjectChanged
};

class IOTAIDENotifier : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{E052204F-ECE9-11D1-AB19-00C04FB16FB3}")
  virtual void FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                                bool& cancel) = 0;
  virtual void BeforeCompile(const IntfPtr<IOTAProject>& project, bool& cancel) = 0;
  virtual void AfterCompile(bool succeeded) = 0;
};

// The extended IDE notifier: compile events that also tell whether the compile is one of code
// insight's.
class IOTAIDENotifier50 : public virtual IOTAIDENotifier {
  QM_INTERFACE(IOTAIDENotifier, "{AC7D29F1-D9A9-11D2-A8C1-00C04FA32F53}")
  using IOTAIDENotifier::AfterCompile;
  using IOTAIDENotifier::BeforeCompile;
  virtual void BeforeCompile(const IntfPtr<IOTAProject>& project, bool isCodeInsight,
                             bool& cancel) = 0;
  virtual void AfterCompile(bool succeeded, bool isCodeInsight) = 0;
};

// ---------------------------------------------------------------------------------------------
// Wizards.
enum TWizardStateItem { wsEnabled, wsChecked };
using TWizardState = Set<TWizardStateItem>;

class IOTAWizard : public virtual IOTANotifier {
  QM_INTERFACE(IOTANotifier, "{B75C0CE0-EEA6-11D1-9504-00608CCBF153}")
  virtual String GetIDString() = 0;
  virtual String GetName() = 0;
  virtual TWizardState GetState() = 0;
  virtual void Execute() = 0;
};

class IOTAWizardServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{B75C0CE3-EEA6-11D1-9504-00608CCBF153}")
  // The index under which the wizard is registered, or -1 when the IDE refuses it.
  virtual int AddWizard(const IntfPtr<IOTAWizard>& wizard) = 0;
  virtual void RemoveWizard(int index) = 0;
};

// ---------------------------------------------------------------------------------------------
// General IDE services. IDE version 6 gave the interface a new identifier; an add-in built for
// IDE 5 asks the old one, and each IDE answers only its own.
class IOTAServices : public virtual IInterface {
#if QM_IDE_VERSION == 5
  QM_INTERFACE(IInterface, "{7FD1CE91-E053-11D1-AB0B-00C04FB16FB3}")
#else
  QM_INTERFACE(IInterface, "{577ECE00-59EE-4F21-8190-9FD8A45FE550}")
#endif
  // The index under which the notifier is registered.
  virtual int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) = 0;
  virtual void RemoveNotifier(int index) = 0;
  virtual String GetBaseRegistryKey() = 0;
  virtual String GetProductIdentifier() = 0;
  virtual void* GetParentHandle() = 0;
};

// ---------------------------------------------------------------------------------------------
// Native services: the IDE's own class-library objects.
class INTAServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{C17B3DF1-DFE5-11D2-A8C7-00C04FA32F53}")
  virtual TCustomActionList* GetActionList() = 0;
  virtual TCustomImageList* GetImageList() = 0;
  virtual TMainMenu* GetMainMenu() = 0;
  // The IDE tool bar of that component name, or null.
  virtual TToolBar* GetToolBar(const String& toolBarName) = 0;
};

// ---------------------------------------------------------------------------------------------
// Module services (the rest of the module API comes with the editor model).
class IOTAModuleServices : public virtual IInterface {
  QM_INTERFACE(IInterface, "{F17A7BCD-E07D-11D1-AB0B-00C04FB16FB3}")
  // The open module of that file, or null.
  virtual IntfPtr<IOTAModule> FindModule(const String& fileName) = 0;
};

// ---------------------------------------------------------------------------------------------
// The IDE's older expert interface, of which add-ins use only the current file's name.
class TIToolServices : public TObject {
  QM_CLASS(TIToolServices, TObject)
 public:
  virtual String GetCurrentFile() = 0;
};

// Set by the IDE before it loads an add-in; null when the IDE offers no older interface.
extern TIToolServices* ToolServices;

// ---------------------------------------------------------------------------------------------
// The wizard entry point an add-in library exports (with C linkage, under exactly this name).
// The IDE calls it once after loading the library, with its services interface, a registration
// routine and a place for the routine it calls before unloading the library.
using TWizardRegisterProc = bool (*)(const IntfPtr<IOTAWizard>& wizard);
using TWizardTerminateProc = void (*)();
using TWizardInitProc = bool (*)(IBorlandIDEServices* services, TWizardRegisterProc registerProc,
                                 TWizardTerminateProc* terminate);
inline constexpr const char* WizardEntryPoint = "INITWIZARD0001";

// The rest of the API: modules, editors, views, projects, services, the designer.
#include "ota/ToolsAPIServices.h"
