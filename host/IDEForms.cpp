/*
 * Keeps the pages of an edit window in step with its tab control, and answers the editor control's
 * properties from the view in front. Pages and tabs are parallel lists joined by index, so the
 * methods that change pages change the tabs too and end in UpdateTabs, which renews the captions.
 * A user's choice of a tab runs the other way: the tab handlers hand the selected index to the
 * module list. FSyncing marks changes made by the window itself, so that they are not taken for
 * the user's.
 */
#include "IDEForms.h"

#include "IDEEditors.h"
#include "IDEModel.h"
#include "IDEModules.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"

using namespace SysUtils;

QM_DEFINE_CLASS(TEditWindow)
QM_DEFINE_CLASS(TEditControl, QM_PUBLISHED_READONLY(TEditControl, CaretX, GetCaretX),
                QM_PUBLISHED_READONLY(TEditControl, CaretY, GetCaretY),
                QM_PUBLISHED_READONLY(TEditControl, CharXIndex, GetCharXIndex),
                QM_PUBLISHED_READONLY(TEditControl, LineText, GetLineText),
                QM_PUBLISHED_READONLY(TEditControl, HotlinkText, GetHotlinkText),
                QM_PUBLISHED_READONLY(TEditControl, LineCount, GetLineCount),
                QM_PUBLISHED_READONLY(TEditControl, LinesInWindow, GetLinesInWindow),
                QM_PUBLISHED_READONLY(TEditControl, SearchAfter, GetSearchAfter),
                QM_PUBLISHED_READONLY(TEditControl, SearchBegin, GetSearchBegin),
                QM_PUBLISHED_READONLY(TEditControl, TopLine, GetTopLine))

// ---- The editor control ---------------------------------------------------------------------

THostEditView* TEditControl::GetView() const {
  // The window is found through the owner, since the parent is the tab control. A control with
  // another owner has no view.
  auto* window = dynamic_cast<TEditWindow*>(GetOwner());
  return window ? window->GetFrontView() : nullptr;
}

int TEditControl::GetCaretX() const {
  THostEditView* view = GetView();
  return view ? view->GetCursorPos().Col : 0;
}

int TEditControl::GetCaretY() const {
  THostEditView* view = GetView();
  return view ? view->GetCursorPos().Line : 0;
}

int TEditControl::GetCharXIndex() const {
  THostEditView* view = GetView();
  // Column 1 gives index 0, which is also the answer without a view.
  return view ? view->GetCursorPos().Col - 1 : 0;
}

String TEditControl::GetLineText() const {
  THostEditView* view = GetView();
  if (!view || !view->GetEditor()) return String();
  return view->GetEditor()->GetBuffer().GetLineText(view->GetCursorPos().Line);
}

int TEditControl::GetLineCount() const {
  THostEditView* view = GetView();
  return view && view->GetEditor() ? view->GetEditor()->GetBuffer().GetLineCount() : 0;
}

int TEditControl::GetLinesInWindow() const {
  THostEditView* view = GetView();
  return view ? view->GetViewSize().cy : 0;
}

int TEditControl::GetSearchAfter() const {
  THostEditView* view = GetView();
  return view ? view->SearchAfter : -1;
}

int TEditControl::GetSearchBegin() const {
  THostEditView* view = GetView();
  return view ? view->SearchBegin : -1;
}

int TEditControl::GetTopLine() const {
  THostEditView* view = GetView();
  return view ? view->GetTopPos().Line : 0;
}

// ---- The edit window ------------------------------------------------------------------------

TEditWindow::TEditWindow(TComponent* owner) : TForm(owner) {
  SetBounds(200, 130, 800, 600);
  // The page tabs; the editor sits on them, as in the IDE.
  FTabs = new TTabControl(this);
  FTabs->SetName("TabControl");
  FTabs->SetParent(this);
  FTabs->SetAlign(alClient);
  FTabs->SetOnChange(TNotifyEvent(this, &TEditWindow::TabsChange));
  // Pressing the tab already selected raises no OnChange, so the mouse handler is needed to
  // activate that page as well.
  FTabs->SetOnMouseDown(TMouseEvent(this, &TEditWindow::TabsMouseDown));

  FEditor = new TEditControl(this);
  FEditor->SetName("Editor");
  FEditor->SetParent(FTabs);
  FEditor->SetAlign(alClient);

  FLocalMenu = new TPopupMenu(this);
  FLocalMenu->SetName("EditorLocalMenu");
  FLocalMenu->SetOnPopup(TNotifyEvent(this, &TEditWindow::LocalMenuPopup));
  FEditor->SetPopupMenu(FLocalMenu);
  FTabs->SetPopupMenu(FLocalMenu);

  FIntf = new THostEditWindowIntf(this);
  FIntf->AddRef();
}

TEditWindow::~TEditWindow() {
  // An add-in's reference can keep this object alive after the window, so it is detached before
  // the window gives up its own reference.
  FIntf->Detach();
  FIntf->Release();
}

const TEditWindow::TPage& TEditWindow::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FPages[static_cast<std::size_t>(index)];
}

int TEditWindow::IndexOfModule(const THostModule* module) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (FPages[static_cast<std::size_t>(i)].Module == module) return i;
  return -1;
}

int TEditWindow::GetFrontPage() const {
  if (FPages.empty()) return -1;
  const int index = FTabs->GetTabIndex();
  // The selected index counts only if it names a page; tabs and pages differ for a moment while
  // one is added or removed.
  return index >= 0 && index < GetPageCount() ? index : -1;
}

THostEditView* TEditWindow::GetFrontView() const {
  const int index = GetFrontPage();
  if (index < 0) return nullptr;
  THostSourceEditor* shown = FPages[static_cast<std::size_t>(index)].Shown;
  return shown ? shown->ViewIn(this) : nullptr;
}

namespace {
String TabCaption(const TEditWindow::TPage& page) {
  // The shown source editor names the tab; the module's file name stands in only when no editor is
  // shown.
  if (page.Shown) return ExtractFileName(page.Shown->GetFileName());
  return page.Module ? ExtractFileName(page.Module->GetFileName()) : String();
}
}  // namespace

void TEditWindow::AddPage(THostModule* module, THostSourceEditor* shown) {
  FPages.push_back({module, shown});
  // Changing the tabs may raise OnChange; with the flag set TabsChange ignores it, so no page is
  // activated in the middle of the change.
  FSyncing = true;
  FTabs->GetTabs()->Add(TabCaption(FPages.back()));
  FSyncing = false;
  UpdateTabs();
}

void TEditWindow::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  // Read in the old numbering, before the erase. With four pages: front 3, removing 1 gives 2, the
  // same page; front 2, removing 2 gives 1; front 1, removing 3 stays 1.
  const int front = GetFrontPage();
  FPages.erase(FPages.begin() + index);
  FSyncing = true;
  FTabs->GetTabs()->Delete(index);
  // The page before the one that went comes to the front (the first when it was the first).
  int next = front > index ? front - 1 : front == index ? std::max(index - 1, 0) : front;
  // Removing the sole page gives 0 above, which no longer names a tab; -1 selects none.
  if (FPages.empty()) next = -1;
  FTabs->SetTabIndex(next);
  FSyncing = false;
  UpdateTabs();
}

void TEditWindow::SetShown(int index, THostSourceEditor* shown) {
  if (index < 0 || index >= GetPageCount()) return;
  FPages[static_cast<std::size_t>(index)].Shown = shown;
  UpdateTabs();
}

void TEditWindow::SelectPage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  FSyncing = true;
  FTabs->SetTabIndex(index);
  FSyncing = false;
  UpdateTabs();
}

// Leaves FSyncing off whatever it was before, so callers finish their own guarded changes first
// and call this last.
void TEditWindow::UpdateTabs() {
  FSyncing = true;
  for (int i = 0; i < GetPageCount(); ++i) {
    const String caption = TabCaption(FPages[static_cast<std::size_t>(i)]);
    if (FTabs->GetTabs()->Get(i) != caption) FTabs->GetTabs()->Put(i, caption);
  }
  FSyncing = false;
  const int front = GetFrontPage();
  SetCaption(front >= 0 ? TabCaption(FPages[static_cast<std::size_t>(front)]) : String());
}

void TEditWindow::TabsChange(TObject*) {
  if (!FSyncing) ActivateSelected();
}

void TEditWindow::TabsMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  // A press beside the tabs gives a negative index and is passed over.
  if (FTabs->IndexOfTabAt(x, y) >= 0) ActivateSelected();
}

void TEditWindow::ActivateSelected() {
  const int index = FTabs->GetTabIndex();
  if (FIDE && index >= 0 && index < GetPageCount()) FIDE->ActivatePage(this, index);
}

void TEditWindow::LocalMenuPopup(TObject*) {
  if (FIDE) FIDE->GetIDE().BuildEditorMenu(FLocalMenu);
}
