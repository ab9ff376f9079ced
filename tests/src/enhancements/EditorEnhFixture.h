// The IDE for the code editor enhancement's tests: the core's fixture with the enhancement's
// unit initialized (its switch file held absent, so the switch reads true), settings written
// into its registry section before the experts manager loads them, files opened in a folder of
// the test's own, and the answers a test gives to message boxes and modal forms.
#pragma once

#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModules.h"
#include "core/QMExpert.h"
#include "core/QMExperts.h"
#include "enhancements/EditorEnh/QMEditorEnh.h"
#include "host/HostFixture.h"
#include "ideaccess/QMOTALib.h"
#include "rtl/Registry.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/QMHostHooks.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

class EditorEnhFixture : public CoreFixture {
 protected:
  struct TSetting {
    const char* Name;
    bool Value;
  };

  void SetUp() override {
    CoreFixture::SetUp();
    Files = std::make_unique<TAddinFiles>();
    QMEditorEnh::Initialize();
    Enh = QMEditorEnh::EditorEnh;
    ASSERT_NE(Enh, nullptr);
  }
  void TearDown() override {
    Experts.reset();
    QMEditorEnh::Finalize();
    QMHostHooks::Hooks().MessageBox = nullptr;
    QMHostHooks::Hooks().ModalStep = nullptr;
    Files.reset();
    CoreFixture::TearDown();
  }

  // Writes the settings and starts the experts manager, which loads them.
  void Start(std::initializer_list<TSetting> settings = {}) {
    {
      TRegIniFile ini(QMExpert::GetQMRegPath());
      for (const TSetting& s : settings) ini.WriteBool(QMEditorEnh::RegSection, s.Name, s.Value);
    }
    Experts = IntfPtr<IOTAWizard>(new TQMExperts);
  }

  // Opens a new file of that name (in the test's folder) holding `text`; its module.
  THostModule* Open(const String& name, const String& text = "int a;\r\nint b;\r\nint c;\r\n") {
    return IDE().GetModules().OpenFile(Folder.File(name, text));
  }
  int ModuleCount() const { return IDE().GetModules().GetModuleCount(); }
  TEditWindow* Window() const { return IDE().GetModules().GetFrontWindow(); }
  TTabControl* Tabs() const { return Window()->GetTabControl(); }
  TCustomAction* EditorAction(const char* list, const char* name) const {
    return QMOTALib::FindEditorActionByName(list, name);
  }

  // A left (or other) button press on tab `index` of the front window at message time `time`.
  void Press(int index, Cardinal time, TMouseButton button = mbLeft) {
    const TRect r = Tabs()->TabRect(index);
    Windows::SetMessageTime(time);
    const LPARAM at = MakeLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    const UINT down = button == mbLeft    ? WM_LBUTTONDOWN
                      : button == mbRight ? WM_RBUTTONDOWN
                                          : WM_MBUTTONDOWN;
    Tabs()->Perform(down, 0, at);
  }

  // Answers every message box with `answer`, keeping the texts asked.
  void AnswerBoxes(int answer) {
    QMHostHooks::Hooks().MessageBox = [this, answer](const QMHostHooks::TMessageBoxRequest& r) {
      Asked.push_back(r.Caption + ": " + r.Text);
      return answer;
    };
  }

  TTempFolder Folder;
  std::unique_ptr<TAddinFiles> Files;
  TQMEditorEnhExpert* Enh = nullptr;
  IntfPtr<IOTAWizard> Experts;
  std::vector<String> Asked;
};
