/*
 * Builds the main window settings page from an embedded layout and carries three check box states
 * between it and the enhancement. The build decides once, at compile time, which of the two menu
 * boxes is greyed; the accessors ignore that and work on both.
 */
#include "enhancements/MainWindow/QMFormMainEnh.h"

#include "core/QMBuild.h"
#include "core/QMLayouts.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormMainEnh, QM_PUBLISHED_METHOD(TFormMainEnh, FormCreate))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFormMainEnh, "enhancements/MainWindow/QMFormMainEnh.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMMAINENH", qm_layout_QMFormMainEnh,
                                                 QMLayouts::SizeOf(qm_layout_QMFormMainEnh,
                                                                   qm_layout_QMFormMainEnh_end)}});
}  // namespace

TFormMainEnh::TFormMainEnh(TComponent* owner) : TForm(owner) {
  InitInheritedComponent(
      {QM_FIELD(bvlFrame), QM_FIELD(ckbToolbar), QM_FIELD(chkNewMenu), QM_FIELD(chkMoveMenu)});
}

void TFormMainEnh::FormCreate(TObject*) {
  // The test matches the choice LoadSettings makes in the enhancement: the IsIDE5 build installs
  // the new menu item, the other one moves the New submenu's items.
  if constexpr (QMBuild::IsIDE5)
    chkMoveMenu->SetEnabled(false);
  else
    chkNewMenu->SetEnabled(false);
}

bool TFormMainEnh::GetInstallToolbar() const {
  return ckbToolbar->GetChecked();
}

void TFormMainEnh::SetInstallToolbar(bool value) {
  ckbToolbar->SetChecked(value);
}

bool TFormMainEnh::GetInstallNewMenu() const {
  return chkNewMenu->GetChecked();
}

void TFormMainEnh::SetInstallNewMenu(bool value) {
  chkNewMenu->SetChecked(value);
}

bool TFormMainEnh::GetMoveNewMenu() const {
  return chkMoveMenu->GetChecked();
}

void TFormMainEnh::SetMoveNewMenu(bool value) {
  chkMoveMenu->SetChecked(value);
}
