/*
 * Presents the code editor options as boolean properties that live in a form's check boxes. The
 * layout is registered as a resource when the module loads, and the constructor reads it and ties
 * the controls to the fields; the accessors use those fields untested, so they depend on that
 * step. No second copy of a setting is kept here. The bookmark box alone has logic behind it, as
 * it relies on the IDE's desktop auto-save.
 */
#include "enhancements/EditorEnh/QMEditEnhCfg.h"

#include "core/QMLayouts.h"
#include "ideaccess/QMOTALib.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormEditorCfg, QM_PUBLISHED_METHOD(TFormEditorCfg, FormCreate),
                QM_PUBLISHED_METHOD(TFormEditorCfg, chkPersistBookmarkClick))

namespace {
// The page's layout lies beside it; the code format dialogs' embedding macro puts it into the
// module that defines the page.
QM_EMBED_LAYOUT(qm_layout_QMEditEnhCfg, "enhancements/EditorEnh/QMEditEnhCfg.dfm");

// A namespace-scope object, so the registration is done before a page can be constructed. The name
// has to stay the one the form looks up, its class name in upper case.
const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMEDITORCFG", qm_layout_QMEditEnhCfg,
                 QMLayouts::SizeOf(qm_layout_QMEditEnhCfg, qm_layout_QMEditEnhCfg_end)}});
}  // namespace

TFormEditorCfg::TFormEditorCfg(TComponent* owner) : TForm(owner) {
  // A control added to the page needs its field in this list too; the fields start as null.
  InitInheritedComponent({QM_FIELD(bvlFrame), QM_FIELD(gbMenu), QM_FIELD(ckbSelectAll),
                          QM_FIELD(ckbBreakpoint), QM_FIELD(ckbImpl), QM_FIELD(chkExplore),
                          QM_FIELD(gbOther), QM_FIELD(ckbDblClickClose),
                          QM_FIELD(chkPersistBookmark)});
}

bool TFormEditorCfg::GetBreakpointMenu() const {
  return ckbBreakpoint->GetChecked();
}

void TFormEditorCfg::SetBreakpointMenu(bool value) {
  ckbBreakpoint->SetChecked(value);
}

bool TFormEditorCfg::GetSelectAllMenu() const {
  return ckbSelectAll->GetChecked();
}

void TFormEditorCfg::SetSelectAllMenu(bool value) {
  ckbSelectAll->SetChecked(value);
}

bool TFormEditorCfg::GetDblClickClose() const {
  return ckbDblClickClose->GetChecked();
}

void TFormEditorCfg::SetDblClickClose(bool value) {
  ckbDblClickClose->SetChecked(value);
}

bool TFormEditorCfg::GetExploreFile() const {
  return chkExplore->GetChecked();
}

void TFormEditorCfg::SetExploreFile(bool value) {
  chkExplore->SetChecked(value);
}

bool TFormEditorCfg::GetPersistBookmark() const {
  return chkPersistBookmark->GetChecked();
}

// Filling the page is no click of the user's: the box's handler is held off meanwhile, so that
// opening the dialog asks nothing.
void TFormEditorCfg::SetPersistBookmark(bool value) {
  // Kept so that the same handler can go back on both ways out. If it were lost when SetChecked
  // raises, the user's later clicks would no longer ask about auto-save.
  const TNotifyEvent click = chkPersistBookmark->GetOnClick();
  chkPersistBookmark->SetOnClick(nullptr);
  try {
    chkPersistBookmark->SetChecked(value);
  } catch (...) {
    chkPersistBookmark->SetOnClick(click);
    throw;
  }
  chkPersistBookmark->SetOnClick(click);
}

bool TFormEditorCfg::GetFindImplMenu() const {
  return ckbImpl->GetChecked();
}

void TFormEditorCfg::SetFindImplMenu(bool value) {
  ckbImpl->SetChecked(value);
}

void TFormEditorCfg::FormCreate(TObject*) {
  // Only the user is kept from changing the box; SetFindImplMenu and GetFindImplMenu still work on
  // it.
  ckbImpl->SetEnabled(false);
}

void TFormEditorCfg::chkPersistBookmarkClick(TObject*) {
  // The test for an unchecked box also ends the nested call when the refusal below unchecks it and
  // that fires the click event again.
  if (QMOTALib::IsAutoSaveDesktop() || !chkPersistBookmark->GetChecked()) return;
  // Any answer but IDOK counts as a refusal, including closing the message box, so the box does
  // not stay checked while auto-save is off.
  if (Application->MessageBox(QMEditEnhCfg::SAskAutoSave, QMEditEnhCfg::SAskCaption, MB_OKCANCEL) ==
      IDOK)
    QMOTALib::EnableAutoSaveDesktop();
  else
    chkPersistBookmark->SetChecked(false);
}
