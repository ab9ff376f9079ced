/*
 * Asks for the prefix of one component class and whether to go on asking for such prefixes. The
 * caller sets the prompt, shows the dialog and then reads GetPrefix and GetShowAgain; the second
 * answer counts after a cancel too, as QMPrefix::InputPrefixDefine uses it.
 */
#include "experts/Prefix/QMFrmInput.h"

#include "core/QMLayouts.h"
#include "core/REEdit.h"
#include "vcl/ActnList.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormInput, QM_PUBLISHED_METHOD(TFormInput, ActionConfirmUpdate),
                QM_PUBLISHED_METHOD(TFormInput, ActionConfirmExecute))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFrmInput, "experts/Prefix/QMFrmInput.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMINPUT", qm_layout_QMFrmInput,
                                                 QMLayouts::SizeOf(qm_layout_QMFrmInput,
                                                                   qm_layout_QMFrmInput_end)}});
}  // namespace

TFormInput::TFormInput(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(lblPrompt), QM_FIELD(lblPrefix), QM_FIELD(reePrefix),
                          QM_FIELD(chkNoPrompt), QM_FIELD(btnOK), QM_FIELD(btnCancel),
                          QM_FIELD(alInput), QM_FIELD(ActionConfirm)});
}

void TFormInput::SetPrompt(const String& prompt) {
  FPrompt = prompt;
  lblPrompt->SetCaption(prompt);
}

String TFormInput::GetPrefix() const {
  return reePrefix->GetText();
}

bool TFormInput::GetShowAgain() const {
  // The check box asks the negative question, so its state is inverted.
  return !chkNoPrompt->GetChecked();
}

void TFormInput::ActionConfirmUpdate(TObject*) {
  // This is the only check of the text: ActionConfirmExecute closes the dialog without looking at
  // it again.
  ActionConfirm->SetEnabled(reePrefix->GetValid());
}

void TFormInput::ActionConfirmExecute(TObject*) {
  SetModalResult(mrOk);
}
