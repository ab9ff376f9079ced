/*
 * Carries a template's name, description and hot key between its caller and a modal form. The
 * caller fills the controls through the setters, shows the form and reads the getters after mrOk.
 * Both OK handlers judge the name through the same trimming getter the caller reads, so what was
 * checked is what gets stored.
 */
#include "experts/CodeFormat/QMFormEditTmpl.h"

#include "core/QMLayouts.h"
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormEditTemplate, QM_PUBLISHED_METHOD(TFormEditTemplate, ActionOKUpdate),
                QM_PUBLISHED_METHOD(TFormEditTemplate, ActionOKExecute))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFormEditTmpl, "experts/CodeFormat/QMFormEditTmpl.dfm");

const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMEDITTEMPLATE", qm_layout_QMFormEditTmpl,
                 QMLayouts::SizeOf(qm_layout_QMFormEditTmpl, qm_layout_QMFormEditTmpl_end)}});
}  // namespace

TFormEditTemplate::TFormEditTemplate(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(lblName), QM_FIELD(lblDescription), QM_FIELD(lblHotKey),
                          QM_FIELD(edtName), QM_FIELD(edtDescription), QM_FIELD(hkTemplate),
                          QM_FIELD(btnOK), QM_FIELD(btnCancel), QM_FIELD(alEdit),
                          QM_FIELD(ActionOK)});
}

String TFormEditTemplate::GetTemplateName() const {
  return SysUtils::Trim(edtName->GetText());
}

void TFormEditTemplate::SetTemplateName(const String& name) {
  edtName->SetText(name);
}

String TFormEditTemplate::GetDescription() const {
  return SysUtils::Trim(edtDescription->GetText());
}

void TFormEditTemplate::SetDescription(const String& description) {
  edtDescription->SetText(description);
}

TShortCut TFormEditTemplate::GetShortCut() const {
  return hkTemplate->GetHotKey();
}

void TFormEditTemplate::SetShortCut(TShortCut shortCut) {
  hkTemplate->SetHotKey(shortCut);
}

void TFormEditTemplate::ActionOKUpdate(TObject*) {
  // A name of blanks only trims to nothing and leaves OK disabled.
  ActionOK->SetEnabled(!GetTemplateName().empty());
}

void TFormEditTemplate::ActionOKExecute(TObject*) {
  // Only inner blanks are left to find here: " ab " trims to "ab" and passes, "a b" is refused.
  if (GetTemplateName().find(' ') != String::npos) {
    Dialogs::ShowMessage(QMFormEditTmpl::SNameHasSpace);
    return;
  }
  // Setting the modal result is what ends ShowModal in the caller.
  SetModalResult(mrOk);
}
