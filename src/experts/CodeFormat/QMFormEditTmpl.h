// Unit QMFormEditTmpl: the small dialog in which a code format template gets its name,
// description and hot key (the template manager's Add and Edit).
#pragma once

#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TEdit;
class THotKey;
class TLabel;

class TFormEditTemplate : public TForm {
  QM_CLASS(TFormEditTemplate, TForm)
 public:
  // Reads the layout: empty name and description, the hot key Alt+A.
  explicit TFormEditTemplate(TComponent* owner);

  // The name and description: the edits' texts without leading and trailing blanks; setting
  // gives the edit the text as it is.
  String GetTemplateName() const;
  void SetTemplateName(const String& name);
  String GetDescription() const;
  void SetDescription(const String& description);
  // The hot key control's shortcut value.
  TShortCut GetShortCut() const;
  void SetShortCut(TShortCut shortCut);

  // OK is enabled exactly while the trimmed name is not empty.
  void ActionOKUpdate(TObject* sender);
  // OK closes the dialog with mrOk, unless the trimmed name holds a blank: then the message
  // "Name can not have space" is shown and the dialog stays open. (Other white space is not
  // looked for.)
  void ActionOKExecute(TObject* sender);

  TLabel* lblName = nullptr;
  TLabel* lblDescription = nullptr;
  TLabel* lblHotKey = nullptr;
  TEdit* edtName = nullptr;
  TEdit* edtDescription = nullptr;
  THotKey* hkTemplate = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TActionList* alEdit = nullptr;
  TAction* ActionOK = nullptr;
};

namespace QMFormEditTmpl {
inline constexpr const char* SNameHasSpace = "Name can not have space";
}  // namespace QMFormEditTmpl
