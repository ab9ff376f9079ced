/*
 * Shows a proposed component name and hands back the one the user confirms. The caller stores the
 * names and the prefix first and calls UpdateEdit last, because the new name and the prefix reach
 * the controls only there. ActionConfirmExecute then checks the edit's text and closes the dialog
 * with mrOk.
 */
#include "experts/Prefix/QFormSuggest.h"

#include "core/QMLayouts.h"
#include "core/REEdit.h"
#include "ideaccess/QMOTALib.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <algorithm>

QM_DEFINE_CLASS(TFormSuggest, QM_PUBLISHED_METHOD(TFormSuggest, ActionConfirmExecute))

namespace {
QM_EMBED_LAYOUT(qm_layout_QFormSuggest, "experts/Prefix/QFormSuggest.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMSUGGEST", qm_layout_QFormSuggest,
                                                 QMLayouts::SizeOf(qm_layout_QFormSuggest,
                                                                   qm_layout_QFormSuggest_end)}});
}  // namespace

TFormSuggest::TFormSuggest(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(gbName), QM_FIELD(lblFileName), QM_FIELD(lblOld),
                          QM_FIELD(lblNew), QM_FIELD(lblOldName), QM_FIELD(edtName),
                          QM_FIELD(sbArrow), QM_FIELD(lblPrefix), QM_FIELD(btnOk),
                          QM_FIELD(btnCancel), QM_FIELD(alSuggest), QM_FIELD(ActionConfirm)});
}

void TFormSuggest::SetOldName(const String& name) {
  FOldName = name;
  lblOldName->SetCaption(name);
}

void TFormSuggest::SetFileName(const String& fileName) {
  FFileName = fileName;
  lblFileName->SetCaption(fileName);
}

// With prefix "btn" and new name "btnSave" the selection starts at 3 and is 4 long, so typing
// replaces "Save" and keeps the prefix. A name shorter than the prefix would give a negative
// length, hence the lower bound of 0.
void TFormSuggest::UpdateEdit() {
  lblPrefix->SetCaption(FPrefix);
  edtName->SetText(FNewName);
  edtName->SetSelStart(static_cast<int>(FPrefix.size()));
  edtName->SetSelLength(
      std::max(0, static_cast<int>(FNewName.size()) - static_cast<int>(FPrefix.size())));
}

void TFormSuggest::ActionConfirmExecute(TObject*) {
  const String name = edtName->GetText();
  IntfPtr<IOTAFormEditor> form = FFormEditor ? FFormEditor : QMOTALib::GetCurrentFormEditor();
  const char* refusal = nullptr;
  // An empty name skips both tests; the form is searched only for a valid identifier.
  if (!name.empty() && !IsValidIdent(name))
    refusal = RtlConsts::SInvalidName;
  else if (!name.empty() && form && form->FindComponent(name))
    refusal = QFormSuggest::SNameInUse;
  if (refusal) {
    Dialogs::ShowMessage(SysUtils::Format(refusal, {name}));
    edtName->SetFocus();
    return;
  }
  // Reached only past both tests, so a refused text leaves the stored name as it was.
  FNewName = name;
  SetModalResult(mrOk);
}
