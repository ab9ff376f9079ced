// The IDE's services object: what BorlandIDEServices holds and what the IDE hands to an add-in's
// wizard entry point. One object answers every service of the Open Tools API the model offers,
// each as one of its interfaces (the general IDE services, the wizard services, the native
// services) or by handing out the service object it keeps for it (the module, action, message,
// editor, package and debugger services), and keeps the IDE's registries of wizards and IDE
// notifiers.
//
// It answers the interface identifiers of the IDE version it runs as, and only those: running
// as IDE 6 it refuses the IDE-5 identifiers of the general IDE services and of the message
// services, and running as IDE 5 the IDE-6 ones, so an add-in built for the other IDE meets the
// conversion error it would meet there.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <vector>

class THostDebugger;
class THostEnvironmentOptions;
class TIDEModel;
class TIDEModules;

// ---------------------------------------------------------------------------------------------
// The module services: the module list of the IDE (IDEModules.h).
class THostModuleServices : public TInterfacedObject, public virtual IOTAModuleServices70 {
  QM_CLASS(THostModuleServices, TInterfacedObject)
  QM_INTERFACES(IOTAModuleServices70)
 public:
  explicit THostModuleServices(TIDEModel* ide) : FIDE(ide) {}
  void Detach() noexcept { FIDE = nullptr; }

  IntfPtr<IOTAModule> FindModule(const String& fileName) override;
  int GetModuleCount() override;
  IntfPtr<IOTAModule> GetModule(int index) override;
  IntfPtr<IOTAModule> GetCurrentModule() override;
  IntfPtr<IOTAModule> FindFormModule(const String& formName) override;
  // A unit module creator makes a new unit (with a form for the creator type "Form"), named as
  // the creator says or as GetNewModuleAndClassName finds, with the creator's texts (null: the
  // IDE's default texts); it is shown in front and "file opened" is sent. Another creator makes
  // nothing (null).
  IntfPtr<IOTAModule> CreateModule(const IntfPtr<IOTACreator>& creator) override;
  void NewModule() override;
  // prefix "" stands for "Unit"; N is the lowest number from 1 that gives a unit no open module
  // and no file in the folder of the new file uses. The folder is the active project's, else
  // the current folder. className is "TForm<N>".
  void GetNewModuleAndClassName(const String& prefix, String& unitIdent, String& className,
                                String& fileName) override;
  bool CloseAll() override;
  bool SaveAll() override;
  int AddFileSystem(const IntfPtr<IOTAFileSystem>& fileSystem) override;
  void RemoveFileSystem(int index) override;
  IntfPtr<IOTAFileSystem> FindFileSystem(const String& name) override;
  const std::vector<IntfPtr<IOTAFileSystem>>& GetFileSystems() const noexcept {
    return FFileSystems;
  }

 private:
  TIDEModules& Modules() const;
  TIDEModel* FIDE;
  std::vector<IntfPtr<IOTAFileSystem>> FFileSystems;
};

// The action services: the IDE's file commands on the module list. Failures that reach the IDE
// while opening are shown (as the IDE's error box) and answered false.
class THostActionServices : public TInterfacedObject, public virtual IOTAActionServices {
  QM_CLASS(THostActionServices, TInterfacedObject)
  QM_INTERFACES(IOTAActionServices)
 public:
  explicit THostActionServices(TIDEModel* ide) : FIDE(ide) {}
  void Detach() noexcept { FIDE = nullptr; }

  bool OpenFile(const String& fileName) override;
  // Closes the module the file belongs to.
  bool CloseFile(const String& fileName) override;
  // Writes the file's editor to disk (also when it is not modified).
  bool SaveFile(const String& fileName) override;
  // Reads the file's source editor again from disk (its undo history is cleared).
  bool ReloadFile(const String& fileName) override;
  bool OpenProject(const String& projName, bool newProjGroup) override;

 private:
  TIDEModules& Modules() const;
  TIDEModel* FIDE;
};

// The message services: the lines of the message view ("MessageView"), one per message:
//   title      the text
//   tool       "[prefix] file(line): message" ("[prefix] " left out for an empty prefix,
//              "file(line): " for an empty file name)
//   custom     the message's GetLineText, asked when the line is shown
//   compiler   as a tool message (the compiler's own)
// ClearToolMessages clears titles, tool and custom messages.
class THostMessageServices : public TInterfacedObject, public virtual IOTAMessageServices {
  QM_CLASS(THostMessageServices, TInterfacedObject)
 public:
  enum TKind { mkTitle, mkTool, mkCustom, mkCompiler, mkSearch };
  explicit THostMessageServices(TIDEModel* ide) : FIDE(ide) {}
  void Detach() noexcept { FIDE = nullptr; }
  // The identifier of the IDE version the model runs as only.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  void AddCustomMessage(const IntfPtr<IOTACustomMessage>& customMsg) override;
  void AddTitleMessage(const String& messageStr) override;
  void AddToolMessage(const String& fileName, const String& messageStr, const String& prefixStr,
                      int lineNumber, int columnNumber) override;
  void ClearAllMessages() override { FMessages.clear(); }
  void ClearCompilerMessages() override { Clear({mkCompiler}); }
  void ClearSearchMessages() override { Clear({mkSearch}); }
  void ClearToolMessages() override { Clear({mkTitle, mkTool, mkCustom}); }

  // The IDE's own messages.
  void AddMessage(TKind kind, const String& fileName, const String& text, const String& prefix,
                  int line);
  // Removes the custom messages (an add-in's objects); how many there were.
  int RemoveCustomMessages();
  // The lines of the message view, in order.
  std::vector<String> GetLines();
  int GetCount() const noexcept { return static_cast<int>(FMessages.size()); }

 private:
  struct TMessage {
    TKind Kind;
    String FileName;
    String Text;
    String Prefix;
    int Line = 0;
    IntfPtr<IOTACustomMessage> Custom;
  };
  void Clear(std::initializer_list<TKind> kinds);
  TIDEModel* FIDE;
  std::vector<TMessage> FMessages;
};

class THostEditorServices : public TInterfacedObject, public virtual IOTAEditorServices {
  QM_CLASS(THostEditorServices, TInterfacedObject)
  QM_INTERFACES(IOTAEditorServices)
 public:
  explicit THostEditorServices(TIDEModel* ide) : FIDE(ide) {}
  void Detach() noexcept { FIDE = nullptr; }
  IntfPtr<IOTAEditView> GetTopView() override;
  IntfPtr<IOTAEditBuffer> GetTopBuffer() override;

 private:
  TIDEModel* FIDE;
};

// The package services: the IDE's design-time packages (per IDE version) with the component
// classes each registers, and the packages the model adds (AddPackage).
class THostPackageServices : public TInterfacedObject, public virtual IOTAPackageServices {
  QM_CLASS(THostPackageServices, TInterfacedObject)
  QM_INTERFACES(IOTAPackageServices)
 public:
  explicit THostPackageServices(int version);
  int GetPackageCount() override { return static_cast<int>(FPackages.size()); }
  String GetPackageName(int index) override;
  int GetComponentCount(int pkgIndex) override;
  String GetComponentName(int pkgIndex, int compIndex) override;

  void AddPackage(const String& name, const std::vector<String>& componentClasses);
  void ClearPackages() { FPackages.clear(); }

 private:
  struct TPackage {
    String Name;
    std::vector<String> Classes;
  };
  std::vector<TPackage> FPackages;
};

// ---------------------------------------------------------------------------------------------

class TIDEServices : public TInterfacedObject,
                     public virtual IBorlandIDEServices,
                     public virtual IOTAServices70,
                     public virtual IOTAWizardServices,
                     public virtual INTAServices70 {
  QM_CLASS(TIDEServices, TInterfacedObject)
 public:
  // `ide` is the IDE these services belong to; it must outlive every call but Detach.
  explicit TIDEServices(TIDEModel& ide);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // IOTAServices. Notifier indexes count from 0 in registration order and are never reused; a
  // null notifier is refused with -1. Removing releases the IDE's reference (no Destroyed call:
  // the one who removes it knows it goes); an index that holds no notifier does nothing.
  int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  // "Software\Borland\C++Builder\6.0" as IDE 6, "...\5.0" as IDE 5.
  String GetBaseRegistryKey() override;
  String GetProductIdentifier() override;
  void* GetParentHandle() override;
  // IOTAServices70
  IntfPtr<IOTAEnvironmentOptions> GetEnvironmentOptions() override;

  // IOTAWizardServices: the same rules as the notifiers' indexes.
  int AddWizard(const IntfPtr<IOTAWizard>& wizard) override;
  void RemoveWizard(int index) override;

  // INTAServices: the IDE main form's action list, image list and main menu, and the tool bars
  // among the main form's components (null for a name of none).
  TCustomActionList* GetActionList() override;
  TCustomImageList* GetImageList() override;
  TMainMenu* GetMainMenu() override;
  TToolBar* GetToolBar(const String& toolBarName) override;
  // INTAServices70: a new image of the main image list, or the index of the image added before
  // under that identifier (ignoring case; the image stays as it was); -1 for no bitmap.
  int AddMasked(TBitmap* image, Integer maskColor, const String& ident) override;

  // The service objects.
  THostModuleServices& GetModuleServices() const noexcept { return *FModuleServices; }
  THostActionServices& GetActionServices() const noexcept { return *FActionServices; }
  THostMessageServices& GetMessageServices() const noexcept { return *FMessageServices; }
  THostEditorServices& GetEditorServices() const noexcept { return *FEditorServices; }
  THostPackageServices& GetPackageServices() const noexcept { return *FPackageServices; }
  THostDebugger& GetDebugger() const noexcept { return *FDebugger; }
  // Kept in the registry under "<base key>\Environment Options" from one run to the next.
  THostEnvironmentOptions& GetEnvironment() const noexcept { return *FEnvironment; }

  // The IDE's side. Registered items in index order; removed ones are null.
  const std::vector<IntfPtr<IOTAWizard>>& GetWizards() const noexcept { return FWizards; }
  const std::vector<IntfPtr<IOTAIDENotifier>>& GetNotifiers() const noexcept { return FNotifiers; }
  int GetWizardCount() const noexcept;    // the live ones
  int GetNotifierCount() const noexcept;  // the live ones
  // Calls `visit` for each live notifier in registration order. A notifier removed during the
  // walk is not called afterwards; one added during the walk is not called this time.
  void ForEachNotifier(const std::function<void(IOTAIDENotifier&)>& visit);
  // Drops every registration (the IDE closing); the references are released in reverse order.
  void ReleaseAll();
  // Cuts the tie to the IDE when the IDE goes while add-ins still hold the object: from then
  // on every service raises EInvalidOperation.
  void Detach() noexcept;

 private:
  TIDEModel& IDE() const;
  TIDEModel* FIDE;
  std::vector<IntfPtr<IOTAWizard>> FWizards;
  std::vector<IntfPtr<IOTAIDENotifier>> FNotifiers;
  std::vector<std::pair<String, int>> FMaskedImages;
  IntfPtr<THostModuleServices> FModuleServices;
  IntfPtr<THostActionServices> FActionServices;
  IntfPtr<THostMessageServices> FMessageServices;
  IntfPtr<THostEditorServices> FEditorServices;
  IntfPtr<THostPackageServices> FPackageServices;
  IntfPtr<THostDebugger> FDebugger;
  IntfPtr<THostEnvironmentOptions> FEnvironment;
};

// The IDE's older expert interface: the current file is the file of the page in front (see
// TIDEModules::GetCurrentFile), "" when no page is.
class THostToolServices : public TIToolServices {
  QM_CLASS(THostToolServices, TIToolServices)
 public:
  explicit THostToolServices(TIDEModel* ide = nullptr) : FIDE(ide) {}
  void Detach() noexcept { FIDE = nullptr; }
  String GetCurrentFile() override;

 private:
  TIDEModel* FIDE;
};
