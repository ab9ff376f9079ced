// Unit QFormPrefix: the range dialog of the prefix expert's batch command: every form of the
// current project, or the current form alone.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

class TButton;
class TGroupBox;
class TRadioButton;

QM_ENUM(TPrefixRange, prAll, prCurrent)

// "All Forms In Project" is checked when the dialog opens; "Current Form" can be chosen only
// when the IDE's current file was a form file (".dfm") when the dialog was created.
class TFormPrefix : public TForm {
  QM_CLASS(TFormPrefix, TForm)
 public:
  explicit TFormPrefix(TComponent* owner);

  // prCurrent while "Current Form" is checked, else prAll.
  TPrefixRange GetRange() const;

  // Opens the help at the range dialog's context.
  void btnHelpClick(TObject* sender);

  TGroupBox* gbRange = nullptr;
  TRadioButton* rbAll = nullptr;
  TRadioButton* rbCurrent = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnHelp = nullptr;
};

namespace QFormPrefix {
inline constexpr int HelpContext = 8;
}  // namespace QFormPrefix
