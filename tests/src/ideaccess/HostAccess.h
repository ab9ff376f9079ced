// The fixture of the access layer's tests against the IDE model: the host's HostFixture with
// helpers that write files into its home folder and open them, and reach the model's modules,
// source editors, views and edit windows.
#pragma once

#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEServices.h"
#include "host/HostFixture.h"
#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class HostAccess : public ::testing::Test {
 protected:
  void SetUp() override { FHost = std::make_unique<HostFixture>(QM_IDE_VERSION); }
  void TearDown() override { FHost.reset(); }

  TIDEModel& IDE() const { return *FHost->IDE; }
  TIDEModules& Modules() const { return IDE().GetModules(); }
  TIDEServices& Services() const { return IDE().GetServicesObject(); }
  const std::vector<String>& Printed() const { return FHost->Printed; }

  // The full name of a file of the home folder.
  String Path(const String& name) const { return FHost->Home / name; }
  // Writes the file (exactly these bytes) and answers its full name.
  String Write(const String& name, const String& bytes) const {
    return FHost->Home.File(name, bytes);
  }
  // Writes the files and opens the first in the edit window in front: its module.
  THostModule* Open(const std::vector<std::pair<String, String>>& files) {
    for (const auto& [name, bytes] : files) Write(name, bytes);
    THostModule* module = Modules().OpenFile(Path(files.front().first));
    EXPECT_NE(module, nullptr);
    return module;
  }
  THostModule* Open(const String& name, const String& bytes) { return Open({{name, bytes}}); }

  // The module's source editor of that file of the home folder.
  THostSourceEditor* Source(THostModule* module, const String& name) const {
    return module->FindSourceEditor(Path(name));
  }
  // The source editor's view in the edit window nearest the front.
  THostEditView* View(THostSourceEditor* editor) const {
    return Modules().FrontmostView(*editor);
  }
  THostEditView* TopView() const { return Modules().GetTopView(); }

 private:
  std::unique_ptr<HostFixture> FHost;
};
