/*
 * Asks whether the batch rename covers one form or the whole project, and hands the answer to the
 * caller through GetRange once the dialog has closed with mrOk.
 */
#include "experts/Prefix/QFormPrefix.h"

#include "core/QMExpert.h"
#include "core/QMLayouts.h"
#include "ideaccess/QMOTALib.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormPrefix, QM_PUBLISHED_METHOD(TFormPrefix, btnHelpClick))

namespace {
QM_EMBED_LAYOUT(qm_layout_QFormPrefix, "experts/Prefix/QFormPrefix.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMPREFIX", qm_layout_QFormPrefix,
                                                 QMLayouts::SizeOf(qm_layout_QFormPrefix,
                                                                   qm_layout_QFormPrefix_end)}});
}  // namespace

TFormPrefix::TFormPrefix(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(gbRange), QM_FIELD(rbAll), QM_FIELD(rbCurrent), QM_FIELD(btnOK),
                          QM_FIELD(btnCancel), QM_FIELD(btnHelp)});
  // This must follow InitInheritedComponent, which sets rbCurrent. The test is made once, so a
  // change of the current file while the dialog exists does not alter the choice.
  rbCurrent->SetEnabled(QMOTALib::IsForm(QMOTALib::GetCurrentFile()));
}

TPrefixRange TFormPrefix::GetRange() const {
  return rbCurrent->GetChecked() ? prCurrent : prAll;
}

void TFormPrefix::btnHelpClick(TObject*) {
  QMExpert::QMHelpContext(QFormPrefix::HelpContext);
}
