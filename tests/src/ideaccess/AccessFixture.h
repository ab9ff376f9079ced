// The fixture of the access layer's tests: the IDE model (for its main form, menus, action lists
// and services) with the fake module list of OTAFakes.h put in front of its services, and a fake
// of the older expert interface.
#pragma once

#include "OTAFakes.h"
#include "host/HostFixture.h"
#include "ota/ToolsAPI.h"

#include <gtest/gtest.h>

#include <memory>

// The text of the assertion of unit QMOTALib that `op` fails, without the unit and line the
// message ends with; "" when it fails none, "<unit>" for an assertion of another unit.
template <class F>
String AssertionOf(F&& op) {
  try {
    op();
  } catch (const EAssertionFailed& e) {
    if (e.UnitName() != "QMOTALib") return "<" + e.UnitName() + ">";
    const String& m = e.Message();
    return m.substr(0, m.rfind(" ("));
  }
  return String();
}

class AccessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FHost = std::make_unique<HostFixture>(QM_IDE_VERSION);
    Fake = new TFakeIDE(FHost->IDE->GetServices());
    FSavedServices = BorlandIDEServices;
    BorlandIDEServices = IntfPtr<IBorlandIDEServices>(Fake.get());
    FSavedTools = ToolServices;
    ToolServices = &Tools;
  }
  void TearDown() override {
    ToolServices = FSavedTools;
    BorlandIDEServices = FSavedServices;
    Fake->Clear();
    Fake.reset();
    FHost.reset();
  }

  TIDEModel& IDE() const { return *FHost->IDE; }

  // One open file with its view in front.
  IntfPtr<TFakeModule> OpenFile(const String& name, const String& text) {
    IntfPtr<TFakeModule> module = Fake->OpenUnit({{name, text}});
    Fake->Front(module, Source(module)->Views.front().get());
    return module;
  }
  // The module's first source editor, as the fake.
  static TFakeSourceEditor* Source(const IntfPtr<TFakeModule>& module, int index = 0) {
    return dynamic_cast<TFakeSourceEditor*>(module->Editors.at(static_cast<std::size_t>(index)).get());
  }
  // The module's source editor of that file name.
  static TFakeSourceEditor* Source(const IntfPtr<TFakeModule>& module, const String& name) {
    for (const IntfPtr<IOTAEditor>& editor : module->Editors)
      if (editor && editor->GetFileName() == name)
        return dynamic_cast<TFakeSourceEditor*>(editor.get());
    return nullptr;
  }
  static TFakeView* View(const IntfPtr<TFakeModule>& module) {
    return Source(module)->Views.front().get();
  }

  IntfPtr<TFakeIDE> Fake;
  TFakeToolServices Tools;

 private:
  std::unique_ptr<HostFixture> FHost;
  IntfPtr<IBorlandIDEServices> FSavedServices;
  TIToolServices* FSavedTools = nullptr;
};
