/*
 * Lets the user change two autosave options of the environment. The constructor builds the
 * controls in code and reads the options once into the check boxes; from then on the boxes hold
 * the state, and OKClick alone carries it back. Reading and writing share one pair of texts, so
 * what OK stores shows the same way the next time.
 */
#include "IDEEnvDialog.h"

#include "IDEProjects.h"

#include "vcl/ComCtrls.h"
#include "vcl/StdCtrls.h"

QM_DEFINE_CLASS(TCppEnvironmentDialog)

namespace {
// Reading compares with exactly this text, so another value such as "1" shows as unchecked, and OK
// then stores "0" for it.
constexpr const char* OptionChecked = "-1";
constexpr const char* OptionUnchecked = "0";
}  // namespace

TCppEnvironmentDialog::TCppEnvironmentDialog(TComponent* owner, THostEnvironmentOptions* options)
    : TForm(owner), FOptions(options) {
  SetName("CppEnvironmentDialog");
  SetCaption("Environment Options");
  SetBorderStyle(bsDialog);
  SetBounds(200, 150, 480, 400);

  FPages = new TPageControl(this);
  FPages->SetName("PageControl1");
  FPages->SetParent(this);
  FPages->SetBounds(4, 4, 472, 340);
  auto* preferences = new TTabSheet(this);
  preferences->SetName("Preferences");
  preferences->SetCaption("Preferences");
  preferences->SetPageControl(FPages);
  auto* group = new TGroupBox(this);
  group->SetName("gbAutoSave");
  group->SetCaption("Autosave options");
  group->SetParent(preferences);
  group->SetBounds(8, 8, 220, 64);
  FEditors = new TCheckBox(this);
  FEditors->SetName("cbASEditor");
  FEditors->SetCaption("Editor files");
  FEditors->SetParent(group);
  FEditors->SetBounds(8, 16, 200, 17);
  FDesktop = new TCheckBox(this);
  FDesktop->SetName("cbASDesktop");
  FDesktop->SetCaption("Project desktop");
  FDesktop->SetParent(group);
  FDesktop->SetBounds(8, 38, 200, 17);
  if (FOptions) {
    FEditors->SetChecked(FOptions->GetText("AutoSaveEditors") == OptionChecked);
    FDesktop->SetChecked(FOptions->GetText("AutoSaveDesktop") == OptionChecked);
  }

  FOK = new TButton(this);
  FOK->SetName("OKButton");
  FOK->SetCaption("OK");
  FOK->SetParent(this);
  FOK->SetBounds(312, 356, 75, 25);
  FOK->SetOnClick(TNotifyEvent(this, &TCppEnvironmentDialog::OKClick));
  FCancel = new TButton(this);
  FCancel->SetName("CancelButton");
  FCancel->SetCaption("Cancel");
  FCancel->SetParent(this);
  FCancel->SetBounds(396, 356, 75, 25);
  // The button carries its result itself and has no click handler, so Cancel does not reach the
  // options.
  FCancel->SetModalResult(mrCancel);
}

void TCppEnvironmentDialog::OKClick(TObject*) {
  if (FOptions) {
    FOptions->SetOptionValue(
        "AutoSaveEditors",
        Variant(String(FEditors->GetChecked() ? OptionChecked : OptionUnchecked)));
    FOptions->SetOptionValue(
        "AutoSaveDesktop",
        Variant(String(FDesktop->GetChecked() ? OptionChecked : OptionUnchecked)));
  }
  // Set after both writes: an exception from one of them leaves the result unset and the dialog
  // open.
  SetModalResult(mrOk);
}
