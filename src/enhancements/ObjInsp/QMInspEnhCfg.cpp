/*
 * Builds the settings page from an embedded form layout and exposes its two check boxes as plain
 * booleans. The page neither reads nor writes the registry: the enhancement sets the boxes after
 * construction and reads them back when it saves.
 */
#include "enhancements/ObjInsp/QMInspEnhCfg.h"

#include "core/QMLayouts.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormInspCfg)

namespace {
QM_EMBED_LAYOUT(qm_layout_QMInspEnhCfg, "enhancements/ObjInsp/QMInspEnhCfg.dfm");

// A static object, so the layout is registered before a page is constructed.
const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMINSPCFG", qm_layout_QMInspEnhCfg,
                                                 QMLayouts::SizeOf(qm_layout_QMInspEnhCfg,
                                                                   qm_layout_QMInspEnhCfg_end)}});
}  // namespace

TFormInspCfg::TFormInspCfg(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(Bevel1), QM_FIELD(ckbEditMenu), QM_FIELD(ckbUndoMenu)});
}

bool TFormInspCfg::GetAddEditMenu() const {
  return ckbEditMenu->GetChecked();
}

void TFormInspCfg::SetAddEditMenu(bool value) {
  ckbEditMenu->SetChecked(value);
}

bool TFormInspCfg::GetAddUndoMenu() const {
  return ckbUndoMenu->GetChecked();
}

void TFormInspCfg::SetAddUndoMenu(bool value) {
  ckbUndoMenu->SetChecked(value);
}
