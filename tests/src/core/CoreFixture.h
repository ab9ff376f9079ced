// The small IDE the core's tests run against: a services object that answers the general IDE
// services (under the identifiers of the IDE version it runs as), the wizard services and the
// native services with a main action list, a main image list and a main menu of eleven items;
// an in-memory registry; a fresh shell service that records calls; and the add-in's registries.
//
// Files the add-in keeps beside its library live beside the test runner here (the runner is the
// module the core's code is linked into). The C6 and C5 runners share that folder, and CTest
// runs tests in parallel, so every test that touches those files holds an exclusive lock on the
// folder for its whole run (TAddinFiles); it starts and ends with none of them present.
#pragma once

#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/RegistryStore.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/ShellService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class TFakeIDEServices : public TInterfacedObject,
                         public virtual IBorlandIDEServices,
                         public virtual IOTAServices,
                         public virtual IOTAWizardServices,
                         public virtual INTAServices {
  QM_CLASS(TFakeIDEServices, TInterfacedObject)
 public:
  // `ideVersion`: the IDE this services object plays (its general services answer that
  // version's identifier only); `menuItems`: the main menu's top-level item count.
  explicit TFakeIDEServices(int ideVersion, int menuItems = 11);

  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  int AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetBaseRegistryKey() override;
  String GetProductIdentifier() override { return "C++Builder"; }
  void* GetParentHandle() override { return nullptr; }

  int AddWizard(const IntfPtr<IOTAWizard>& wizard) override;
  void RemoveWizard(int index) override;

  TCustomActionList* GetActionList() override { return FActionList; }
  TCustomImageList* GetImageList() override { return FImageList; }
  TMainMenu* GetMainMenu() override { return FMainMenu; }
  TToolBar* GetToolBar(const String&) override { return nullptr; }

  // The registered wizards and notifiers by index (null once removed).
  std::vector<IntfPtr<IOTAWizard>> Wizards;
  std::vector<IntfPtr<IOTAIDENotifier>> Notifiers;

 protected:
  ~TFakeIDEServices() override;

 private:
  int FIDEVersion;
  TComponent* FRoot;  // owns the action list, image list and main menu
  TActionList* FActionList;
  TImageList* FImageList;
  TMainMenu* FMainMenu;
};

// Sets up the IDE above (as the version the add-in is built for) and the add-in's registries;
// takes everything down again, releasing the registered features before the IDE goes.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Puts a services object of another kind in place (the old one stays alive until teardown).
  void UseServices(TFakeIDEServices* services);

  TFakeIDEServices& IDE() const { return *FServices.back(); }
  TCustomActionList* ActionList() const { return IDE().GetActionList(); }
  TMainMenu* MainMenu() const { return IDE().GetMainMenu(); }
  // The "Quillmate" menu in the IDE's main menu, or null.
  TMenuItem* QuillmateMenu() const;
  // The recorded shell and help calls, as text.
  std::vector<String> ShellCalls() const;
  // The IDE's base key of the version the add-in is built for.
  static String BaseKey();

  TMemRegistryStore Registry;

 private:
  std::vector<TFakeIDEServices*> FServices;  // counted references
  std::unique_ptr<TShellService> FSavedShell;
};

// An exclusive hold on the files beside the runner (see above), for a test's whole run.
class TAddinFiles {
 public:
  TAddinFiles();
  ~TAddinFiles();
  TAddinFiles(const TAddinFiles&) = delete;
  TAddinFiles& operator=(const TAddinFiles&) = delete;

  // The folder beside the library, ending with '/'.
  const String& Folder() const noexcept { return FFolder; }
  String Path(const String& name) const { return FFolder + name; }
  // Writes a file with exactly these bytes (folders made as needed).
  void Write(const String& name, const String& bytes) const;
  String Read(const String& name) const;

 private:
  void RemoveAll() const;
  String FFolder;
  int FLock = -1;
};
