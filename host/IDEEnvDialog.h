// The IDE's environment options dialog, class "TCppEnvironmentDialog", which the IDE action
// "ToolsOptionsCommand" shows modally (Tools|Environment Options...).
//
// The model holds the one page an add-in looks into: "Preferences", with the group "Autosave
// options" and its check boxes "cbASEditor" (editor files) and "cbASDesktop" (project
// desktop), which show the environment options "AutoSaveEditors" and "AutoSaveDesktop" when
// the dialog is made. OK writes both back ("-1" checked, "0" unchecked); Cancel writes
// nothing. The check boxes sit inside a page control and a group box, so that an add-in that
// looks for one must search the dialog's windowed controls in depth.
#pragma once

#include "vcl/Forms.h"

class TButton;
class TCheckBox;
class THostEnvironmentOptions;
class TPageControl;

class TCppEnvironmentDialog : public TForm {
  QM_CLASS(TCppEnvironmentDialog, TForm)
 public:
  // Builds the controls from the options; the dialog made by the class information alone
  // (object copying) shows no options and writes none.
  explicit TCppEnvironmentDialog(TComponent* owner, THostEnvironmentOptions* options = nullptr);

  TPageControl* GetPages() const noexcept { return FPages; }
  TCheckBox* GetDesktopBox() const noexcept { return FDesktop; }

 private:
  void OKClick(TObject* sender);
  THostEnvironmentOptions* FOptions;
  TPageControl* FPages = nullptr;
  TCheckBox* FEditors = nullptr;
  TCheckBox* FDesktop = nullptr;
  TButton* FOK = nullptr;
  TButton* FCancel = nullptr;
};
