// Unit QFormSuggest: the dialog that proposes a new name for a component and lets the user
// change it before the prefix expert renames the component.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TGroupBox;
class TLabel;
class TREEdit;
class TSpeedButton;

// The name edit takes letters, digits and underscores only. OK takes the edit's text as the new
// name, unless it is no identifier (a digit first, say "1edt": the class library's
// SInvalidName "'%s' is not a valid component name") or the form it is checked against already
// has a component of that name (SNameInUse): then that message is shown, the edit gets the focus
// back and the dialog stays open. An empty name can be confirmed (its callers count it as
// cancelled).
//
// The speed button between the old and the new name carries no command; the model's buttons
// show no picture, so its glyph is left out of the layout.
class TFormSuggest : public TForm {
  QM_CLASS(TFormSuggest, TForm)
 public:
  explicit TFormSuggest(TComponent* owner);

  const String& GetNewName() const noexcept { return FNewName; }
  void SetNewName(const String& name) { FNewName = name; }
  const String& GetPrefix() const noexcept { return FPrefix; }
  void SetPrefix(const String& prefix) { FPrefix = prefix; }
  // Stored and shown at once.
  const String& GetOldName() const noexcept { return FOldName; }
  void SetOldName(const String& name);
  const String& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const String& fileName);
  // The form whose components a confirmed name is checked against; nil (the default): the IDE's
  // current form editor at the moment of the check.
  void SetFormEditor(const IntfPtr<IOTAFormEditor>& formEditor) { FFormEditor = formEditor; }

  // Puts the prefix into lblPrefix and the stored new name into the edit, and selects in the
  // edit what follows the prefix (from the prefix's length to the end of the name).
  void UpdateEdit();

  void ActionConfirmExecute(TObject* sender);

  TGroupBox* gbName = nullptr;
  TLabel* lblFileName = nullptr;
  TLabel* lblOld = nullptr;
  TLabel* lblNew = nullptr;
  TLabel* lblOldName = nullptr;
  TREEdit* edtName = nullptr;
  TSpeedButton* sbArrow = nullptr;
  TLabel* lblPrefix = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;
  TActionList* alSuggest = nullptr;
  TAction* ActionConfirm = nullptr;

 private:
  String FNewName;
  String FOldName;
  String FPrefix;
  String FFileName;
  IntfPtr<IOTAFormEditor> FFormEditor;
};

namespace QFormSuggest {
inline constexpr const char* SNameInUse =
    "Current form already has component named %s, please input the name again";
}  // namespace QFormSuggest
