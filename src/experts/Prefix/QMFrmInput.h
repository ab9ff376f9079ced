// Unit QMFrmInput: the small dialog in which the user gives the prefix of a component class
// that has none, while a component of that class is being renamed.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TLabel;
class TREEdit;

// The prefix edit takes letters, digits and underscores only; OK is enabled exactly while its
// text can begin a component name (its Valid): a letter or an underscore, then letters, digits
// and underscores. A prefix such as "9x" would make every name built from it one the designer
// refuses. The edit has the focus when the dialog opens.
class TFormInput : public TForm {
  QM_CLASS(TFormInput, TForm)
 public:
  explicit TFormInput(TComponent* owner);

  // The prompt shown above the edit (also kept in a field).
  const String& GetPrompt() const noexcept { return FPrompt; }
  void SetPrompt(const String& prompt);
  // The edit's text.
  String GetPrefix() const;
  // False once the user ticked "Do not show this dialog again".
  bool GetShowAgain() const;

  void ActionConfirmUpdate(TObject* sender);
  void ActionConfirmExecute(TObject* sender);

  TLabel* lblPrompt = nullptr;
  TLabel* lblPrefix = nullptr;
  TREEdit* reePrefix = nullptr;
  TCheckBox* chkNoPrompt = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TActionList* alInput = nullptr;
  TAction* ActionConfirm = nullptr;

 private:
  String FPrompt;
};
