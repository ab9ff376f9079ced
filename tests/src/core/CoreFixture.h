// The IDE the core's tests run against: the host's in-process fixture (the IDE model as the
// version the add-in is built for, in a home folder of the test's own, with what the IDE prints
// kept), a fresh shell service that records calls, and the add-in's registries.
//
// Files the add-in keeps beside its library live beside the test runner here (the runner is the
// module the core's code is linked into). The C6 and C5 runners share that folder, and CTest
// runs tests in parallel, so every test that touches those files holds an exclusive lock on the
// folder for its whole run (TAddinFiles); it starts and ends with none of them present.
#pragma once

#include "IDEModel.h"
#include "IDEServices.h"
#include "core/QMExpert.h"
#include "host/HostFixture.h"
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

// Sets up the IDE and the add-in's registries; takes everything down again, releasing the
// registered features before the IDE goes.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Replaces the IDE by a new one running as `version` (the add-in's registries stay).
  void RestartIDE(int version);

  TIDEModel& IDE() const { return *FHost->IDE; }
  TIDEServices& Services() const { return IDE().GetServicesObject(); }
  // What the IDE printed (errors that reached it, reports of default decisions).
  const std::vector<String>& Printed() const { return FHost->Printed; }
  TCustomActionList* ActionList() const;
  TCustomImageList* ImageList() const;
  TMainMenu* MainMenu() const { return IDE().GetMainMenu(); }
  TRegistryStore& Registry() const { return IDE().GetRegistryStore(); }
  // The "Quillmate" menu in the IDE's main menu, or null.
  TMenuItem* QuillmateMenu() const;
  // The recorded shell and help calls, as text.
  std::vector<String> ShellCalls() const;
  // The IDE's base key, below the current user.
  String BaseKey() const { return IDE().GetBaseRegistryKey(); }

 private:
  std::unique_ptr<HostFixture> FHost;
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
