/*
 * Builds the settings page from an embedded layout and passes its three values between the
 * controls and the enhancement, which fills the page through the setters and reads it back on
 * saving.
 */
#include "enhancements/FormDesigner/QMFrmFormEnh.h"

#include "core/QMLayouts.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormEnhCfg)

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFrmFormEnh, "enhancements/FormDesigner/QMFrmFormEnh.dfm");

// Being a static object, the registration runs when the library loads, so the layout can be found
// before the first page is constructed.
const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMENHCFG", qm_layout_QMFrmFormEnh,
                                                 QMLayouts::SizeOf(qm_layout_QMFrmFormEnh,
                                                                   qm_layout_QMFrmFormEnh_end)}});
}  // namespace

TFormEnhCfg::TFormEnhCfg(TComponent* owner) : TForm(owner) {
  // The list ties each control of the layout to its member pointer; the accessors below
  // dereference these without a null test.
  InitInheritedComponent({QM_FIELD(Bevel1), QM_FIELD(gbCopyComp), QM_FIELD(ckbCompName),
                          QM_FIELD(lblHotKey), QM_FIELD(hkCopyCompName), QM_FIELD(chkFastAlign)});
}

bool TFormEnhCfg::GetCopyCompName() const {
  return ckbCompName->GetChecked();
}

void TFormEnhCfg::SetCopyCompName(bool value) {
  ckbCompName->SetChecked(value);
}

TShortCut TFormEnhCfg::GetCopyShortCut() const {
  return hkCopyCompName->GetHotKey();
}

void TFormEnhCfg::SetCopyShortCut(TShortCut value) {
  hkCopyCompName->SetHotKey(value);
}

bool TFormEnhCfg::GetFastAlign() const {
  return chkFastAlign->GetChecked();
}

void TFormEnhCfg::SetFastAlign(bool value) {
  chkFastAlign->SetChecked(value);
}
