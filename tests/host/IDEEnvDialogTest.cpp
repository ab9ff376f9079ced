// The IDE model's additions for the code editor's add-ins: the environment options dialog that
// "ToolsOptionsCommand" shows, the select-all handler that any action may run, closing an edit
// window, and the script's reach into forms embedded in a dialog.
#include "IDEEnvDialog.h"

#include "HostFixture.h"
#include "IDEForms.h"
#include "IDEProjects.h"
#include "IDEServices.h"
#include "ScriptForms.h"

#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {

// The dialog shows the options and writes them back on OK only; it is the active form while
// it is shown, with its check box inside a page and a group.
TEST(IDEEnvDialog, ToolsOptionsShowsTheDialogAndOKWritesTheOptions) {
  struct TCase {
    const char* Before;
    bool Check;
    const char* Button;
    const char* After;
  };
  constexpr TCase Cases[] = {
      {"0", true, "OKButton", "-1"},
      {"-1", false, "OKButton", "0"},
      {"0", true, "CancelButton", "0"},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(std::string(c.Before) + " " + c.Button);
    HostFixture host;
    THostEnvironmentOptions& options = host.IDE->GetServicesObject().GetEnvironment();
    options.SetOptionValue("AutoSaveDesktop", Variant(String(c.Before)));
    bool shownChecked = false;
    String active;
    QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
      active = Screen->GetActiveForm() ? Screen->GetActiveForm()->ClassName() : String();
      auto* box = dynamic_cast<TCheckBox*>(ScriptForms::FindComponent(form, "cbASDesktop"));
      EXPECT_NE(box, nullptr);
      EXPECT_TRUE(dynamic_cast<TGroupBox*>(box->GetParent()));
      shownChecked = box->GetChecked();
      box->SetChecked(c.Check);
      dynamic_cast<TButton*>(form->FindComponent(c.Button))->Click();
      return false;
    };
    host.IDE->FindAction("ToolsOptionsCommand")->Execute();
    QMHostHooks::Hooks().ModalStep = nullptr;
    EXPECT_EQ(active, "TCppEnvironmentDialog");
    EXPECT_EQ(shownChecked, String(c.Before) == "-1");
    EXPECT_EQ(options.GetText("AutoSaveDesktop"), c.After);
    EXPECT_EQ(host.Printed.front(), "ide: ToolsOptionsCommand");
  }
}

// The IDE's select-all handler selects all whichever action runs it.
TEST(IDEEnvDialog, SelectAllRunsForAnyAction) {
  HostFixture host;
  host.Open("Unit1.cpp", "a\r\nb\r\n");
  TAction other(nullptr);
  other.SetName("OtherSelectAll");
  other.SetOnExecute(host.IDE->FindAction("EditSelectAllCommand")->GetOnExecute());
  other.Execute();
  THostSourceEditor* editor = host.TopView()->GetEditor();
  EXPECT_TRUE(editor->GetBlockVisible());
  EXPECT_EQ(editor->GetBlockText(), "a\r\nb\r\n");
  EXPECT_EQ(host.Printed.back(), "ide: OtherSelectAll");
}

// Closing an edit window closes the modules shown nowhere else and frees the window.
TEST(IDEEnvDialog, CloseEditWindow) {
  HostFixture host;
  host.Open("A.cpp", "a");
  TIDEModules& modules = host.Modules();
  TEditWindow* second = modules.NewEditWindow();
  host.Open("B.cpp", "b");
  ASSERT_EQ(second->GetPageCount(), 2);
  EXPECT_TRUE(modules.CloseEditWindow(second));
  EXPECT_EQ(modules.GetEditWindowCount(), 1);
  ASSERT_EQ(modules.GetModuleCount(), 1);
  EXPECT_EQ(modules.GetModule(0)->GetFileName(), host.Home / "A.cpp");
  EXPECT_FALSE(modules.CloseEditWindow(second));
}

TEST(IDEEnvDialog, ScriptStepsFindComponentsOfEmbeddedForms) {
  HostFixture host;
  TForm dialog(nullptr);
  auto* sheet = new TTabSheet(&dialog);
  auto* page = new TForm(sheet);
  auto* box = new TCheckBox(page);
  box->SetName("Inner");
  auto* own = new TCheckBox(&dialog);
  own->SetName("Own");
  EXPECT_EQ(ScriptForms::FindComponent(&dialog, "Own"), own);
  EXPECT_EQ(ScriptForms::FindComponent(&dialog, "inner"), box);
  EXPECT_EQ(ScriptForms::FindComponent(&dialog, "Missing"), nullptr);
}

}  // namespace
