// The script commands around the form designer and the clipboard (pick, print clipboard), and
// the dialog steps' reach into a form embedded in the dialog.
#include "Script.h"

#include "AddinLoader.h"
#include "HostFixture.h"
#include "IDEDesigner.h"
#include "IDEModules.h"
#include "ScriptForms.h"

#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace {
// Runs script text against a model IDE and keeps what it prints. The runner lives as long as the
// test, so consecutive Run calls work on the same IDE, and their output piles up in Out and Err.
class ScriptDesignerTest : public testing::Test {
 protected:
  ScriptDesignerTest()
      : Loader(*Host.IDE, Host.Home.Path()),
        Runner(*Host.IDE, Loader, QM_TEST_ADDIN_C6, Out, Err) {}
  // Shutdown runs in the destructor's body, while the loader, the streams and the host all still
  // exist.
  ~ScriptDesignerTest() override { Runner.Shutdown(); }

  int Run(const String& script) {
    std::istringstream in(script);
    return Runner.Run(in, "test.qms", false);
  }
  // Needs a current module with a form editor, as both are used without a check. The names come in
  // selection order.
  std::vector<String> Selection() const {
    std::vector<String> names;
    THostModule* module = Host.Modules().GetCurrentModule();
    for (TComponent* c : module->GetFormEditor()->GetSelection()) names.push_back(c->GetName());
    return names;
  }

  // Members are built in this order and destroyed in reverse. Loader takes a reference to the
  // host's IDE, and Runner refers to the four above it, so it must stay last.
  HostFixture Host;
  TAddinLoader Loader;
  std::ostringstream Out;
  std::ostringstream Err;
  TScriptRunner Runner;
};

TEST_F(ScriptDesignerTest, PickSelectsInTheDesignerInFront) {
  // Without a designer the message goes to Out and the run still returns 0, whereas an unknown
  // component further down goes to Err and returns 1.
  EXPECT_EQ(Run("pick Button1\n"), 0);
  EXPECT_NE(Out.str().find("error: No form designer is in front"), String::npos) << Out.str();

  Host.OpenUnit();
  ASSERT_EQ(Run("open Unit1.dfm\npick button1 Form1\n"), 0) << Err.str();
  // Typed as button1, reported as Button1: the lookup ignores case, and the form itself can be
  // picked too.
  EXPECT_EQ(Selection(), (std::vector<String>{"Button1", "Form1"}));
  ASSERT_EQ(Run("pick\n"), 0) << Err.str();
  EXPECT_TRUE(Selection().empty());
  EXPECT_EQ(Run("pick Missing\n"), 1);
  EXPECT_NE(Err.str().find("the form has no component \"Missing\""), String::npos) << Err.str();
}

TEST_F(ScriptDesignerTest, PrintClipboardShowsLineBreaks) {
  // Backslashes are doubled, so a backslash followed by an n in the text can't be mistaken for a
  // printed line break.
  struct TCase {
    const char* Text;
    const char* Printed;
  };
  const TCase cases[] = {
      {"", "clipboard \"\""},
      {"A\r\nB\r\n", "clipboard \"A\\r\\nB\\r\\n\""},
      {"a\\b\nc", "clipboard \"a\\\\b\\nc\""},
  };
  for (const TCase& c : cases) {
    Clipbrd::Clipboard()->SetAsText(c.Text);
    // Drops the output of the previous case, which could otherwise satisfy the search.
    Out.str("");
    ASSERT_EQ(Run("print clipboard\n"), 0) << Err.str();
    EXPECT_NE(Out.str().find(String(c.Printed) + "\n"), String::npos) << Out.str();
  }
  Clipbrd::Clipboard()->Clear();
  Out.str("");
  ASSERT_EQ(Run("print clipboard\n"), 0) << Err.str();
  EXPECT_NE(Out.str().find("(no text)"), String::npos) << Out.str();
}

// A settings page owned by a tab sheet of the dialog is reached by the steps like the dialog's
// own controls; the dialog's own component of a name comes first.
TEST_F(ScriptDesignerTest, StepsFindTheControlsOfAnEmbeddedForm) {
  auto dialog = std::make_unique<TForm>(Application);
  dialog->SetName("Dialog");
  auto* pages = new TPageControl(dialog.get());
  pages->SetParent(dialog.get());
  auto* sheet = new TTabSheet(pages);
  sheet->SetPageControl(pages);
  // The page has the sheet as owner but gets no parent, so the search must follow ownership:
  // dialog, pages, sheet, page, then cbInner.
  auto* page = new TForm(sheet);
  auto* inner = new TCheckBox(page);
  inner->SetName("cbInner");
  auto* own = new TCheckBox(dialog.get());
  own->SetName("cbOwn");
  // Names need to be unique only within one owner, so page may hold a second cbOwn.
  auto* shadow = new TCheckBox(page);
  shadow->SetName("cbOwn");

  EXPECT_EQ(ScriptForms::FindComponent(dialog.get(), "CBINNER"), inner);
  EXPECT_EQ(ScriptForms::FindComponent(dialog.get(), "cbOwn"), own);
  EXPECT_EQ(ScriptForms::FindComponent(dialog.get(), "Dialog"), dialog.get());
  EXPECT_EQ(ScriptForms::FindComponent(dialog.get(), "cbNone"), nullptr);
  EXPECT_EQ(ScriptForms::FindComponent(dialog.get(), ""), nullptr);
}
}  // namespace
