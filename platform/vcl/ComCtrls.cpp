// Tab controls, page controls, the hot key control, toolbars, status bars and the registration
// of the unit's classes. List views and tree views are in ComCtrlsListView.cpp and
// ComCtrlsTreeView.cpp.
#include "vcl/ComCtrls.h"

#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/QMControlUtils.h"

#include <algorithm>
#include <utility>

namespace {

using QMControlUtils::IsDestroying;
using QMControlUtils::IsLoading;

// Shared by the indexed getters; as it does not return, they can index the vector right after the
// check.
[[noreturn]] void RaiseListIndex(int index) {
  TList::Error(RtlConsts::SListIndexError, index);
}

}  // namespace

// =============================================================================================
// TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* owner)
    : TWinControl(owner), FTabs(new TListControlItems), FCanvas(new TCanvas) {
  // Every change the list reports arrives at TabsChanged by this event, which keeps FTabIndex on
  // the same tab.
  FTabs->OnItemChange = TListControlItems::TChangeEvent(this, &TCustomTabControl::ItemsChanged);
  SetControlStyle(GetControlStyle() + TControlStyle{csAcceptsControls, csDoubleClicks});
  SetBounds(GetLeft(), GetTop(), 289, 193);
  SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() {
  // Detached first, so that freeing the list cannot call back into a control being destroyed.
  FTabs->OnItemChange = nullptr;
  delete FTabs;
  delete FCanvas;
}

void TCustomTabControl::SetTabs(TStrings* tabs) { FTabs->Assign(tabs); }

void TCustomTabControl::SetTabIndex(int index) {
  if (IsLoading(this)) {
    // The tabs of the layout may come after the index.
    FLoadedTabIndex = index;
    return;
  }
  // Any index without a tab means no selection: with three tabs, 3 and -2 both become -1.
  if (index < -1 || index >= FTabs->GetCount()) index = -1;
  FTabIndex = index;
}

void TCustomTabControl::Loaded() {
  inherited::Loaded();
  // The inherited call has to come first: if the control still counted as loading, SetTabIndex
  // would only store the index again. The exchange leaves -1, so a stored index is applied once.
  if (FLoadedTabIndex >= 0) SetTabIndex(std::exchange(FLoadedTabIndex, -1));
}

// 0, also the result of a negative value, means the height follows the font (see RowHeight). The
// children are realigned because the row height moves the top of the display area; the tab width
// does not, so SetTabWidth needs no such step.
void TCustomTabControl::SetTabHeight(int v) {
  FTabHeight = v < 0 ? 0 : v;
  Realign();
}

void TCustomTabControl::SetTabWidth(int v) { FTabWidth = v < 0 ? 0 : v; }

void TCustomTabControl::SetImages(TCustomImageList* images) {
  if (FImages == images) return;
  FImages = images;
  // The list is not owned. The request for a free notification lets Notification clear FImages
  // when the list is destroyed, so no dangling pointer stays behind.
  if (images) images->FreeNotification(this);
}

void TCustomTabControl::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

// A fixed height wins; otherwise the text height plus 6, so text 13 high gives a row of 19.
int TCustomTabControl::RowHeight() const {
  return FTabHeight > 0 ? FTabHeight : TCanvas::TextHeightOf(GetFont()) + 6;
}

// A fixed width applies to every tab; otherwise each tab is its text width plus 12, so text 40
// wide gives 52.
int TCustomTabControl::TabWidthOf(int index) const {
  if (FTabWidth > 0) return FTabWidth;
  return TCanvas::TextWidthOf(GetFont(), FTabs->Get(index)) + 12;
}

// Adds up the widths of the tabs before this one, starting 2 from the left. With a fixed width of
// 50, tab 2 runs from 102 to 152. An index without a tab gives a default rectangle instead of an
// error.
TRect TCustomTabControl::TabRect(int index) const {
  if (index < 0 || index >= FTabs->GetCount()) return {};
  int left = 2;
  for (int i = 0; i < index; ++i) left += TabWidthOf(i);
  return {left, 2, left + TabWidthOf(index), 2 + RowHeight()};
}

// The row test comes first, so a point below the tabs is dismissed without measuring any text. The
// -1 for a miss can go straight to UserSelectTab, which rejects it.
int TCustomTabControl::IndexOfTabAt(int x, int y) const {
  const TPoint p{x, y};
  if (y < 2 || y >= 2 + RowHeight()) return -1;
  for (int i = 0; i < FTabs->GetCount(); ++i)
    if (TabRect(i).Contains(p)) return i;
  return -1;
}

// The area left for children under the tab row. For a client area of 289 by 193 and a row height
// of 20 it is left 4, top 24, right 285, bottom 189.
TRect TCustomTabControl::GetDisplayRect() const {
  TRect r = GetClientRect();
  r.Left += 4;
  r.Top += 2 + RowHeight() + 2;
  r.Right -= 4;
  r.Bottom -= 4;
  // A control smaller than its borders gets an empty rectangle, not one with its sides swapped.
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

// Turns the display area into four margins and takes them off the rectangle passed in, so what the
// base class has already taken off is kept. The right margin, for example, is the client's right
// edge less the display area's, which is normally 4.
void TCustomTabControl::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  const TRect d = GetDisplayRect();
  rect.Left += d.Left;
  rect.Top += d.Top;
  rect.Right -= GetClientRect().Right - d.Right;
  rect.Bottom -= GetClientRect().Bottom - d.Bottom;
}

// The OnChanging handler can refuse by setting allow to false. Without a handler, or while the
// control is being destroyed, the change is allowed.
bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (FOnChanging && !IsDestroying(this)) FOnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (FOnChange && !IsDestroying(this)) FOnChange(this);
}

// The user's way to change tabs, with events: OnChanging may refuse, then the index is set, then
// OnChange runs and can already read the new index. A press on the selected tab or beside the tabs
// ends before any event.
bool TCustomTabControl::UserSelectTab(int index) {
  if (index < 0 || index >= FTabs->GetCount() || index == FTabIndex) return false;
  if (!CanChange()) return false;
  SetTabIndex(index);
  Change();
  return true;
}

// The target bound in the constructor; it only passes on to TabsChanged, which TPageControl
// replaces.
void TCustomTabControl::ItemsChanged(TListControlItems::TChange change, int index) {
  TabsChanged(change, index);
}

// Keeps the selection on the same tab as the list changes, without events. With tab 1 selected, an
// insertion at 1 moves the selection to 2, and a deletion at 0 moves it to 0; deleting tab 1
// itself leaves none.
void TCustomTabControl::TabsChanged(TListControlItems::TChange change, int index) {
  switch (change) {
    case TListControlItems::icInserted:
      if (FTabIndex >= index && FTabIndex >= 0) ++FTabIndex;
      break;
    case TListControlItems::icDeleted:
      if (FTabIndex == index)
        FTabIndex = -1;
      else if (FTabIndex > index)
        --FTabIndex;
      break;
    case TListControlItems::icCleared:
    case TListControlItems::icMoved:
      // A move does not follow the selected tab: the selection is dropped, as when the list is
      // cleared.
      FTabIndex = -1;
      break;
    case TListControlItems::icReplaced:
      break;
  }
}

void TCustomTabControl::WndProc(TMessage& message) {
  if (message.Msg == WM_LBUTTONDOWN && GetEnabled()) {
    // The common control selects the tab before the class library hears the press.
    UserSelectTab(IndexOfTabAt(LoWordSigned(message.LParam), HiWordSigned(message.LParam)));
  }
  // The base class gets the press whether or not the tab changed, even after OnChanging refused.
  inherited::WndProc(message);
}

// =============================================================================================
// TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
  SetControlStyle(GetControlStyle() + TControlStyle{csAcceptsControls, csNoDesignVisible});
  SetAlign(alClient);
  // Pages start hidden; ChangeActivePage shows the one that becomes active.
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // Takes the page out of FPages while it still exists. If it was the active one, RemovePage also
  // picks a successor.
  if (FPageControl) FPageControl->RemovePage(this);
}

// Membership follows the parent: SetParent does the joining and leaving, so there is one path for
// both.
void TTabSheet::SetPageControl(TPageControl* pageControl) { SetParent(pageControl); }

// Keeps FPageControl in step with the parent. The page leaves the old control before it joins the
// new one, so it is never listed in two. A parent that is not a page control only takes it out,
// and setting the same parent again changes no list.
void TTabSheet::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  auto* pc = dynamic_cast<TPageControl*>(parent);
  if (pc == FPageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  if (pc) pc->InsertPage(this);
}

// A page with FPageControl set is in that control's FPages, so the search finds it; InsertPage and
// RemovePage keep the two in step.
int TTabSheet::GetPageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (FPageControl) FPageControl->MovePage(this, index);
}

// Counts the pages before this one that show a tab, so it can be less than the page index. With
// pages A, B and C where B has no tab, C has page index 2 but tab index 1, and B gives -1.
int TTabSheet::GetTabIndex() const {
  if (!FPageControl || !FTabVisible) return -1;
  int tab = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return tab;
    if (p->FTabVisible) ++tab;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool v) {
  if (FTabVisible == v) return;
  FTabVisible = v;
  // Only the tabs are rebuilt. An active page whose tab is hidden stays active, with tab index -1.
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::TextChanged() {
  inherited::TextChanged();
  // The caption is the text of the tab, so a new one needs the tabs rebuilt.
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::VisibleChanged() {
  inherited::VisibleChanged();
  // Changes during loading or destruction are no user-visible show or hide, so the events stay
  // silent.
  if (IsDestroying(this) || IsLoading(this)) return;
  if (GetVisible()) {
    if (FOnShow) FOnShow(this);
  } else {
    if (FOnHide) FOnHide(this);
  }
}

// =============================================================================================
// TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl() {
  // Cuts the pages' links first, so a page destroyed after this does not call RemovePage on a
  // control that is already going away.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) RaiseListIndex(index);
  return FPages[static_cast<std::size_t>(index)];
}

// Appends the page; it does not become active by joining, even as the first one.
void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->FPageControl = this;
  UpdateTabs();
}

void TPageControl::RemovePage(TTabSheet* page) {
  // The successor is looked up while the page is still in FPages, since the search starts from its
  // position.
  TTabSheet* next = FindNextPage(page, true, true);
  // The search wraps round and ends at the page itself when no other page has a tab; then there is
  // nothing to activate.
  if (next == page) next = nullptr;
  FPages.erase(std::remove(FPages.begin(), FPages.end(), page), FPages.end());
  page->FPageControl = nullptr;
  if (page == FActivePage) {
    // Cleared before the change, so the leaving page no longer counts as active. With no
    // successor, ChangeActivePage(nullptr) then finds nothing to do.
    FActivePage = nullptr;
    if (!IsDestroying(this)) ChangeActivePage(next);
  }
  UpdateTabs();
}

// The index is the position the page ends up at, counted after it was taken out: moving A to 2 in
// A, B, C gives B, C, A. The range is checked before the erase, so a bad index leaves the order
// untouched.
void TPageControl::MovePage(TTabSheet* page, int index) {
  const int from = page->GetPageIndex();
  if (from < 0) return;
  if (index < 0 || index >= GetPageCount()) RaiseListIndex(index);
  FPages.erase(FPages.begin() + from);
  FPages.insert(FPages.begin() + index, page);
  UpdateTabs();
}

// Rebuilds all the tabs from the pages. FUpdatingTabs makes TabsChanged and SetTabIndex ignore
// what happens meanwhile; otherwise the Clear would drop the selection. Each tab carries its page
// as its object, which is how a tab index is turned back into a page when some pages have no tab.
void TPageControl::UpdateTabs() {
  FUpdatingTabs = true;
  try {
    FTabs->BeginUpdate();
    FTabs->Clear();
    for (TTabSheet* p : FPages)
      if (p->FTabVisible) FTabs->AddObject(p->GetCaption(), p);
    FTabs->EndUpdate();
  } catch (...) {
    // The flag must be reset on failure too, or later tab changes would go on being ignored.
    FUpdatingTabs = false;
    throw;
  }
  FUpdatingTabs = false;
  // The list's own events were ignored, so the index is worked out afresh from the active page,
  // which has not changed.
  StoreTabIndex(FActivePage ? FActivePage->GetTabIndex() : -1);
}

void TPageControl::TabsChanged(TListControlItems::TChange change, int index) {
  if (!FUpdatingTabs) inherited::TabsChanged(change, index);
}

// Makes the page the one visible page, or hides them all for nullptr. FActivePage is set before
// any visibility changes, because those can run OnShow and OnHide handlers, which should see the
// new page. Raises neither OnChanging nor OnChange.
void TPageControl::ChangeActivePage(TTabSheet* page) {
  if (FActivePage == page) return;
  FActivePage = page;
  if (page) {
    // The new page is brought up before the others are hidden, so there is a page in view
    // throughout the switch.
    page->BringToFront();
    page->SetVisible(true);
  }
  // One page shows: also a page the program made visible on its own goes out of sight.
  std::vector<TTabSheet*> others = FPages;
  // Walks a copy, since a handler can change FPages during the loop. The tests pass over a page
  // that has left the control, and end the hiding once a handler has made another page active.
  for (TTabSheet* p : others)
    if (p != page && p->FPageControl == this && FActivePage == page) p->SetVisible(false);
  StoreTabIndex(page ? page->GetTabIndex() : -1);
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A page of another control is ignored; nullptr is accepted and leaves no page active.
  if (page && page->FPageControl != this) return;
  ChangeActivePage(page);
}

int TPageControl::GetActivePageIndex() const {
  return FActivePage ? FActivePage->GetPageIndex() : -1;
}

// Counts pages, not tabs, so it also reaches a page whose tab is hidden. An index out of range
// leaves no page active instead of raising an error, unlike GetPage.
void TPageControl::SetActivePageIndex(int index) {
  if (index >= 0 && index < GetPageCount())
    SetActivePage(FPages[static_cast<std::size_t>(index)]);
  else
    SetActivePage(nullptr);
}

// Counts tabs, not pages: the page comes from the tab's object. An index without a tab hides every
// page. Calls during a rebuild are ignored, because the list is then incomplete.
void TPageControl::SetTabIndex(int index) {
  if (FUpdatingTabs) return;
  if (index >= 0 && index < FTabs->GetCount())
    ChangeActivePage(static_cast<TTabSheet*>(FTabs->GetObject(index)));
  else
    ChangeActivePage(nullptr);
}

// Brings the active page in line with the tab index before OnChange runs, so the handler finds the
// new page. If the page is already active, ChangeActivePage returns at once.
void TPageControl::Change() {
  const int tab = GetTabIndex();
  if (tab >= 0 && tab < FTabs->GetCount())
    ChangeActivePage(static_cast<TTabSheet*>(FTabs->GetObject(tab)));
  inherited::Change();
}

// Looks at each page once, going round the ends, and at the current page last; so the current page
// itself can be the result. Returns nullptr when there are no pages or, with checkTabVisible, when
// none shows a tab.
TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward,
                                      bool checkTabVisible) const {
  const int count = GetPageCount();
  if (count == 0) return nullptr;
  int start = static_cast<int>(std::find(FPages.begin(), FPages.end(), current) - FPages.begin());
  // An unknown or null current page starts just outside the end, so the first page looked at is
  // page 0 going forward and the last page going back.
  if (start >= count) start = goForward ? count - 1 : 0;
  int i = start;
  do {
    if (goForward) {
      if (++i == count) i = 0;
    } else {
      // Steps from 0 to the last page before the decrement, so the index does not become negative.
      if (i == 0) i = count;
      --i;
    }
    TTabSheet* p = FPages[static_cast<std::size_t>(i)];
    if (!checkTabVisible || p->FTabVisible) return p;
  } while (i != start);
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* page = FindNextPage(FActivePage, goForward, true);
  // OnChanging is asked only when there really is another page to go to.
  if (!page || page == FActivePage || !CanChange()) return;
  SetActivePage(page);
  // Calls the base version for OnChange alone: SetActivePage has already done what this class's
  // own Change would add.
  inherited::Change();
}

void TPageControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // The pages in page order, then any other child.
  for (TTabSheet* p : FPages)
    if (p->GetOwner() == root) proc(p);
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControl(i);
    // Pages were passed in the loop above and are skipped here, so none is handed over twice. A
    // child with another owner is left out in both loops.
    if (!dynamic_cast<TTabSheet*>(c) && c->GetOwner() == root) proc(c);
  }
}

// =============================================================================================
// THotKey

THotKey::THotKey(TComponent* owner) : TWinControl(owner) {
  SetBounds(GetLeft(), GetTop(), 121, 25);
  SetTabStop(true);
}

namespace {
// The kind of a combination, indexed by Shift (1), Ctrl (2) and Alt (4).
constexpr THKInvalidKey CombinationKind[8] = {hcNone,      hcShift,    hcCtrl,    hcShiftCtrl,
                                              hcAlt,       hcShiftAlt, hcCtrlAlt, hcShiftCtrlAlt};
}  // namespace

// Turns a key press into a shortcut. The held modifiers form an index: Ctrl alone is 2 and gives
// hcCtrl. If that kind is in FInvalidKeys, FModifiers replaces the held modifiers and is not added
// to them: with hcCtrl invalid and FModifiers holding hkAlt, Ctrl+A becomes Alt+A.
void THotKey::KeyCombination(Word key, TShiftState shift) {
  bool hasShift = shift.Contains(ssShift);
  bool hasCtrl = shift.Contains(ssCtrl);
  bool hasAlt = shift.Contains(ssAlt);
  const int kind = (hasShift ? 1 : 0) | (hasCtrl ? 2 : 0) | (hasAlt ? 4 : 0);
  if (FInvalidKeys.Contains(CombinationKind[kind])) {
    hasShift = FModifiers.Contains(hkShift);
    hasCtrl = FModifiers.Contains(hkCtrl);
    hasAlt = FModifiers.Contains(hkAlt);
  }
  // The low byte holds the key code, the modifiers are added as flag bits; HKM_SETHOTKEY and
  // HKM_GETHOTKEY rely on the same layout.
  TShortCut value = static_cast<TShortCut>(key & 0xFF);
  if (hasShift) value |= Menus::scShift;
  if (hasCtrl) value |= Menus::scCtrl;
  if (hasAlt) value |= Menus::scAlt;
  FHotKey = value;
  // Runs for each combination typed, even when it equals the former one.
  if (FOnChange && !IsDestroying(this)) FOnChange(this);
}

void THotKey::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A true result means the key has been dealt with, so no combination is made from it.
      if (DoKeyDown(message)) return;
      const Word key = static_cast<Word>(message.WParam);
      // A modifier key pressed alone makes no combination; it counts once another key is pressed
      // with it.
      if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && GetEnabled())
        KeyCombination(key, Controls::KeyDataToShiftState(message.LParam));
      message.Result = 0;
      // Returning here keeps the key from the base class's handling.
      return;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
      // The control types nothing: the key press made the combination.
      DoKeyPress(message);
      message.Result = 0;
      return;
    // The message carries the key code in the low byte and the HOTKEYF flags in the next one:
    // 0x0241 is Ctrl+A. Setting the value this way does not run OnChange.
    case HKM_SETHOTKEY: {
      const Byte vk = static_cast<Byte>(message.WParam & 0xFF);
      const Byte flags = static_cast<Byte>((message.WParam >> 8) & 0xFF);
      TShortCut value = vk;
      if (flags & HOTKEYF_SHIFT) value |= Menus::scShift;
      if (flags & HOTKEYF_CONTROL) value |= Menus::scCtrl;
      if (flags & HOTKEYF_ALT) value |= Menus::scAlt;
      FHotKey = value;
      message.Result = 0;
      return;
    }
    // The reverse of HKM_SETHOTKEY. HOTKEYF_EXT is not kept by the shortcut, so it does not come
    // back.
    case HKM_GETHOTKEY: {
      Byte flags = 0;
      if (FHotKey & Menus::scShift) flags |= HOTKEYF_SHIFT;
      if (FHotKey & Menus::scCtrl) flags |= HOTKEYF_CONTROL;
      if (FHotKey & Menus::scAlt) flags |= HOTKEYF_ALT;
      message.Result = static_cast<LRESULT>((FHotKey & 0xFF) | (flags << 8));
      return;
    }
    case HKM_SETRULES: {
      THKInvalidKeys invalid;
      // Bit i stands for the THKInvalidKey with value i, so this depends on the order of that
      // enum: a WParam of 5 sets the values 0 and 2.
      for (int i = 0; i < 8; ++i)
        if (message.WParam & (WPARAM{1} << i)) invalid << static_cast<THKInvalidKey>(i);
      THKModifiers modifiers;
      const LPARAM m = message.LParam & 0xFF;
      if (m & HOTKEYF_SHIFT) modifiers << hkShift;
      if (m & HOTKEYF_CONTROL) modifiers << hkCtrl;
      if (m & HOTKEYF_ALT) modifiers << hkAlt;
      if (m & HOTKEYF_EXT) modifiers << hkExt;
      // Both sets are replaced as a whole; the present hot key is not checked against the new
      // rules.
      FInvalidKeys = invalid;
      FModifiers = modifiers;
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

void THotKey::CreateParams(TCreateParams& params) {
  // The base class fills the parameters first; the class name is then replaced by the system's hot
  // key control, and the styles are added to the ones already there.
  inherited::CreateParams(params);
  params.WinClassName = "msctls_hotkey32";
  params.Style |= WS_TABSTOP;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

// =============================================================================================
// TSizeConstraints

void TSizeConstraints::Assign(TPersistent* source) {
  // Copies from another TSizeConstraints and returns; any other source, null included, is left to
  // the base class.
  if (auto* s = dynamic_cast<TSizeConstraints*>(source)) {
    FMaxHeight = s->FMaxHeight;
    FMaxWidth = s->FMaxWidth;
    FMinHeight = s->FMinHeight;
    FMinWidth = s->FMinWidth;
    return;
  }
  inherited::Assign(source);
}

// =============================================================================================
// TToolButton and its action link

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetBounds(GetLeft(), GetTop(), 23, 22);
}

TToolButton::~TToolButton() {
  // The toolbar's destructor clears this link, so the call is made only while the bar can still
  // take it.
  if (FToolBar) FToolBar->RemoveButton(this);
}

// Works like TTabSheet::SetParent: the button leaves the old bar before it joins the new one, and
// a parent that is no toolbar only takes it out.
void TToolButton::SetParent(TWinControl* parent) {
  inherited::SetParent(parent);
  auto* bar = dynamic_cast<TToolBar*>(parent);
  if (bar == FToolBar) return;
  if (FToolBar) FToolBar->RemoveButton(this);
  if (bar) bar->InsertButton(this);
}

// A linked button is in the bar's FButtons, so the search finds it; without a bar the index is -1.
int TToolButton::GetIndex() const {
  if (!FToolBar) return -1;
  const auto& b = FToolBar->FButtons;
  return static_cast<int>(std::find(b.begin(), b.end(), this) - b.begin());
}

void TToolButton::SetStyle(TToolButtonStyle v) {
  if (FStyle == v) return;
  FStyle = v;
  // A separator or divider starts 8 wide. During loading this is skipped, so that it does not
  // overwrite a width the layout gives.
  if ((v == tbsSeparator || v == tbsDivider) && !IsLoading(this))
    SetBounds(GetLeft(), GetTop(), 8, GetHeight());
  // RepositionButtons takes the width of separators from the button and that of other styles from
  // the bar, so a new style can shift the buttons after it.
  if (FToolBar) FToolBar->RepositionButtons();
}

// Raises the neighbours of a button that went down, outward in both directions until a button that
// is no grouped check button. With check buttons 0 and 1, a separator at 2 and check buttons 3 and
// 4, pressing 1 raises 0 and leaves 3 and 4 alone. FDown is written directly, so this does not
// call itself through SetDown.
void TToolButton::UpdateGroup() {
  if (!FToolBar || !FGrouped || !FDown || FStyle != tbsCheck) return;
  // A group is a run of neighbouring grouped check buttons.
  const auto& b = FToolBar->FButtons;
  const int index = GetIndex();
  auto inGroup = [&](int i) {
    return i >= 0 && i < static_cast<int>(b.size()) && b[static_cast<std::size_t>(i)]->FGrouped &&
           b[static_cast<std::size_t>(i)]->FStyle == tbsCheck;
  };
  for (int i = index - 1; inGroup(i); --i) b[static_cast<std::size_t>(i)]->FDown = false;
  for (int i = index + 1; inGroup(i); ++i) b[static_cast<std::size_t>(i)]->FDown = false;
}

// The program may raise the last down button of a group; FAllowAllUp is tested only for the user's
// click in WndProc.
void TToolButton::SetDown(bool v) {
  if (FDown == v) return;
  FDown = v;
  UpdateGroup();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
  if (FDropdownMenu == menu) return;
  FDropdownMenu = menu;
  // The menu is not owned; the notification lets Notification clear the pointer when it is
  // destroyed.
  if (menu) menu->FreeNotification(this);
}

void TToolButton::SetMenuItem(TMenuItem* item) {
  if (FMenuItem == item) return;
  FMenuItem = item;
  if (item) {
    item->FreeNotification(this);
    // Caption, enabled, down and image are taken over once, when the item is set. During loading
    // the button's own streamed values stand. Setting nullptr keeps what was copied before.
    if (!IsLoading(this)) {
      SetCaption(item->GetCaption());
      SetEnabled(item->GetEnabled());
      SetDown(item->GetChecked());
      SetImageIndex(item->GetImageIndex());
    }
  }
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FDropdownMenu) FDropdownMenu = nullptr;
  if (component == FMenuItem) FMenuItem = nullptr;
}

void TToolButton::TextChanged() {
  inherited::TextChanged();
  // Without captions shown, the text has no effect on the width.
  if (FToolBar && FToolBar->FShowCaptions) FToolBar->RepositionButtons();
}

void TToolButton::VisibleChanged() {
  inherited::VisibleChanged();
  // Hidden buttons take no room in the row, so the ones after them move.
  if (FToolBar) FToolBar->RepositionButtons();
}

void TToolButton::Click() {
  if (FStyle == tbsSeparator || FStyle == tbsDivider) return;
  // The menu item's click stands in only when the button has neither an action nor an OnClick of
  // its own; separators and dividers do not click at all.
  if (FMenuItem && !GetAction() && !GetOnClick()) {
    FMenuItem->Click();
    return;
  }
  inherited::Click();
}

void TToolButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on a disabled button also clears the flag, so the release after it does nothing.
      FPressed = GetEnabled();
      break;
    case WM_LBUTTONUP:
      if (FPressed) {
        FPressed = false;
        const TPoint p{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
        if (FStyle == tbsCheck && GetClientRect().Contains(p)) {
          // An ungrouped check button toggles. A grouped one goes down when it is up, and goes up
          // again only with FAllowAllUp, so a click does not otherwise leave its group without a
          // down button.
          if (!FGrouped)
            SetDown(!FDown);
          else if (!FDown)
            SetDown(true);
          else if (FAllowAllUp)
            SetDown(false);
        }
      }
      break;
    default:
      break;
  }
  // Follows the change of Down, so what the base class runs for the release sees the new state.
  inherited::WndProc(message);
}

TControlActionLink* TToolButton::CreateActionLink() { return new TToolButtonActionLink(this); }

void TToolButton::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // With checkDefaults, only values still at their defaults are taken from the action: a button
  // that is down, or one with an image index other than -1, keeps its own.
  if (!checkDefaults || !GetDown()) SetDown(action->GetChecked());
  if (!checkDefaults || GetImageIndex() == -1) SetImageIndex(action->GetImageIndex());
}

TToolButton* TToolButtonActionLink::Button() const { return dynamic_cast<TToolButton*>(FClient); }

bool TToolButtonActionLink::IsCheckedLinked() {
  TCustomAction* action = CustomAction();
  TToolButton* b = Button();
  // Linked only while the button still agrees with the action; once the program sets Down
  // differently, later changes of Checked pass it by.
  return inherited::IsCheckedLinked() && action && b && b->GetDown() == action->GetChecked();
}

bool TToolButtonActionLink::IsImageIndexLinked() {
  TCustomAction* action = CustomAction();
  TToolButton* b = Button();
  return inherited::IsImageIndexLinked() && action && b &&
         b->GetImageIndex() == action->GetImageIndex();
}

void TToolButtonActionLink::SetChecked(bool value) {
  // The link test reads the action's present Checked, so a new value gets through only while the
  // action still reports the old one.
  if (TToolButton* b = Button(); b && IsCheckedLinked()) b->SetDown(value);
}

void TToolButtonActionLink::SetImageIndex(int value) {
  // The same rule for the image: a button given an index of its own is left alone.
  if (TToolButton* b = Button(); b && IsImageIndexLinked()) b->SetImageIndex(value);
}

// =============================================================================================
// TToolBar

TToolBar::TToolBar(TComponent* owner)
    : TWinControl(owner), FConstraints(new TSizeConstraints(this)) {
  SetControlStyle(GetControlStyle() + TControlStyle{csAcceptsControls});
  SetAlign(alTop);
  SetBounds(GetLeft(), GetTop(), 150, 29);
}

TToolBar::~TToolBar() {
  // The links go first, so a button destroyed later does not call RemoveButton on this bar.
  for (TToolButton* b : FButtons) b->FToolBar = nullptr;
  FButtons.clear();
  delete FConstraints;
  FConstraints = nullptr;
}

TToolButton* TToolBar::GetButton(int index) const {
  if (index < 0 || index >= GetButtonCount()) RaiseListIndex(index);
  return FButtons[static_cast<std::size_t>(index)];
}

// New buttons go to the end of the row; the list order, not the position on screen, decides the
// layout.
void TToolBar::InsertButton(TToolButton* button) {
  FButtons.push_back(button);
  button->FToolBar = this;
  RepositionButtons();
}

void TToolBar::RemoveButton(TToolButton* button) {
  FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), button), FButtons.end());
  button->FToolBar = nullptr;
  // The row closes up over the gap, except in a bar that is being destroyed.
  if (!IsDestroying(this)) RepositionButtons();
}

// Lays the visible buttons out in one row from FIndent. With no indent and a button width of 23, a
// button, an 8 wide separator and a second button start at 0, 23 and 31. The flag stops a nested
// call, should changing a button's bounds lead back here.
void TToolBar::RepositionButtons() {
  if (FRepositioning || IsDestroying(this)) return;
  FRepositioning = true;
  try {
    int x = FIndent;
    for (TToolButton* b : FButtons) {
      if (!b->GetVisible()) continue;
      int w = FButtonWidth;
      if (b->FStyle == tbsSeparator || b->FStyle == tbsDivider) {
        w = b->GetWidth();
      } else if (FShowCaptions) {
        // Captions can widen a button but not narrow it: at a button width of 23, text 30 wide
        // gives 38, while text 10 wide stays at 23.
        w = std::max(w, TCanvas::TextWidthOf(b->GetFont(), b->GetCaption()) + 8);
      }
      b->SetBounds(x, 0, w, FButtonHeight);
      x += w;
    }
  } catch (...) {
    // Left set after a failure, the flag would block every later layout.
    FRepositioning = false;
    throw;
  }
  FRepositioning = false;
}

void TToolBar::SetButtonWidth(int v) {
  // Zero or a negative width brings back the default of 23.
  FButtonWidth = v > 0 ? v : 23;
  RepositionButtons();
}

void TToolBar::SetButtonHeight(int v) {
  // As for the width, with a default of 22.
  FButtonHeight = v > 0 ? v : 22;
  RepositionButtons();
}

void TToolBar::SetShowCaptions(bool v) {
  if (FShowCaptions == v) return;
  FShowCaptions = v;
  RepositionButtons();
}

void TToolBar::SetIndent(int v) {
  FIndent = v < 0 ? 0 : v;
  RepositionButtons();
}

void TToolBar::SetImages(TCustomImageList* images) {
  if (FImages == images) return;
  FImages = images;
  // The bar does not own its image lists; each of the three setters asks to be told of the list's
  // end, and Notification clears the pointer.
  if (images) images->FreeNotification(this);
}

void TToolBar::SetHotImages(TCustomImageList* images) {
  if (FHotImages == images) return;
  FHotImages = images;
  if (images) images->FreeNotification(this);
}

void TToolBar::SetDisabledImages(TCustomImageList* images) {
  if (FDisabledImages == images) return;
  FDisabledImages = images;
  if (images) images->FreeNotification(this);
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  // Tested one by one without else, because the same list may serve as more than one of the three.
  if (component == FImages) FImages = nullptr;
  if (component == FHotImages) FHotImages = nullptr;
  if (component == FDisabledImages) FDisabledImages = nullptr;
}

void TToolBar::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // The buttons in button order, then any other child.
  for (TToolButton* b : FButtons)
    if (b->GetOwner() == root) proc(b);
  for (int i = 0; i < GetControlCount(); ++i) {
    TControl* c = GetControl(i);
    // Buttons have been passed above in button order, which the control order need not match; they
    // are skipped here so that none appears twice.
    if (!dynamic_cast<TToolButton*>(c) && c->GetOwner() == root) proc(c);
  }
}

// =============================================================================================
// TStatusBar

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::Assign(TPersistent* source) {
  // Copies the panel's own fields and returns; a source of another type goes to the base class.
  if (auto* s = dynamic_cast<TStatusPanel*>(source)) {
    FText = s->FText;
    FWidth = s->FWidth;
    FAlignment = s->FAlignment;
    FBevel = s->FBevel;
    FStyle = s->FStyle;
    return;
  }
  inherited::Assign(source);
}

String TStatusPanel::GetDisplayName() const {
  // A panel without text falls back on the name the base class gives.
  return FText.empty() ? inherited::GetDisplayName() : FText;
}

TStatusPanels::TStatusPanels(TStatusBar* owner)
    : TCollection(TStatusPanel::StaticClass()), FOwner(owner) {}

// Names the status bar as the owner of the collection.
TPersistent* TStatusPanels::GetOwnerPersistent() { return FOwner; }

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), FPanels(new TStatusPanels(this)), FCanvas(new TCanvas) {
  SetAlign(alBottom);
  SetBounds(GetLeft(), GetTop(), 150, 19);
}

TStatusBar::~TStatusBar() {
  // The bar owns its panels and its canvas, both made in the constructor.
  delete FPanels;
  delete FCanvas;
}

// Copies into the bar's own collection, so the caller keeps the one passed in.
void TStatusBar::SetPanels(TStatusPanels* panels) { FPanels->Assign(panels); }

// =============================================================================================
// Published properties and registration

QM_DEFINE_CLASS(TCustomTabControl)
QM_DEFINE_CLASS(TTabControl,
                QM_PUBLISHED(TTabControl, HotTrack, GetHotTrack, SetHotTrack),
                QM_PUBLISHED(TTabControl, Images, GetImages, SetImages),
                QM_PUBLISHED(TTabControl, MultiLine, GetMultiLine, SetMultiLine),
                QM_PUBLISHED(TTabControl, RaggedRight, GetRaggedRight, SetRaggedRight),
                QM_PUBLISHED(TTabControl, ScrollOpposite, GetScrollOpposite, SetScrollOpposite),
                QM_PUBLISHED(TTabControl, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TTabControl, TabHeight, GetTabHeight, SetTabHeight),
                QM_PUBLISHED(TTabControl, TabPosition, GetTabPosition, SetTabPosition),
                QM_PUBLISHED(TTabControl, Tabs, GetTabs, SetTabs),
                QM_PUBLISHED(TTabControl, TabIndex, GetTabIndex, SetTabIndex),
                QM_PUBLISHED(TTabControl, TabWidth, GetTabWidth, SetTabWidth),
                QM_PUBLISHED(TTabControl, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TTabControl, OnChanging, GetOnChanging, SetOnChanging))
QM_DEFINE_CLASS(TTabSheet,
                QM_PUBLISHED(TTabSheet, Highlighted, GetHighlighted, SetHighlighted),
                QM_PUBLISHED(TTabSheet, ImageIndex, GetImageIndex, SetImageIndex),
                QM_PUBLISHED(TTabSheet, PageIndex, GetPageIndex, SetPageIndex),
                QM_PUBLISHED(TTabSheet, TabVisible, GetTabVisible, SetTabVisible),
                QM_PUBLISHED(TTabSheet, OnHide, GetOnHide, SetOnHide),
                QM_PUBLISHED(TTabSheet, OnShow, GetOnShow, SetOnShow))
QM_DEFINE_CLASS(TPageControl,
                QM_PUBLISHED(TPageControl, ActivePage, GetActivePage, SetActivePage),
                QM_PUBLISHED(TPageControl, HotTrack, GetHotTrack, SetHotTrack),
                QM_PUBLISHED(TPageControl, Images, GetImages, SetImages),
                QM_PUBLISHED(TPageControl, MultiLine, GetMultiLine, SetMultiLine),
                QM_PUBLISHED(TPageControl, RaggedRight, GetRaggedRight, SetRaggedRight),
                QM_PUBLISHED(TPageControl, ScrollOpposite, GetScrollOpposite, SetScrollOpposite),
                QM_PUBLISHED(TPageControl, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TPageControl, TabHeight, GetTabHeight, SetTabHeight),
                QM_PUBLISHED(TPageControl, TabPosition, GetTabPosition, SetTabPosition),
                QM_PUBLISHED(TPageControl, TabWidth, GetTabWidth, SetTabWidth),
                QM_PUBLISHED(TPageControl, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TPageControl, OnChanging, GetOnChanging, SetOnChanging))
QM_DEFINE_CLASS(THotKey,
                QM_PUBLISHED(THotKey, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(THotKey, HotKey, GetHotKey, SetHotKey),
                QM_PUBLISHED(THotKey, InvalidKeys, GetInvalidKeys, SetInvalidKeys),
                QM_PUBLISHED(THotKey, Modifiers, GetModifiers, SetModifiers),
                QM_PUBLISHED(THotKey, OnChange, GetOnChange, SetOnChange))
QM_DEFINE_CLASS(TSizeConstraints,
                QM_PUBLISHED(TSizeConstraints, MaxHeight, GetMaxHeight, SetMaxHeight),
                QM_PUBLISHED(TSizeConstraints, MaxWidth, GetMaxWidth, SetMaxWidth),
                QM_PUBLISHED(TSizeConstraints, MinHeight, GetMinHeight, SetMinHeight),
                QM_PUBLISHED(TSizeConstraints, MinWidth, GetMinWidth, SetMinWidth))
QM_DEFINE_CLASS(TDragDockObject)
QM_DEFINE_CLASS(TToolButton,
                QM_PUBLISHED(TToolButton, AllowAllUp, GetAllowAllUp, SetAllowAllUp),
                QM_PUBLISHED(TToolButton, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(TToolButton, Down, GetDown, SetDown),
                QM_PUBLISHED(TToolButton, DropdownMenu, GetDropdownMenu, SetDropdownMenu),
                QM_PUBLISHED(TToolButton, Grouped, GetGrouped, SetGrouped),
                QM_PUBLISHED(TToolButton, ImageIndex, GetImageIndex, SetImageIndex),
                QM_PUBLISHED(TToolButton, Indeterminate, GetIndeterminate, SetIndeterminate),
                QM_PUBLISHED(TToolButton, Marked, GetMarked, SetMarked),
                QM_PUBLISHED(TToolButton, MenuItem, GetMenuItem, SetMenuItem),
                QM_PUBLISHED(TToolButton, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TToolButton, Wrap, GetWrap, SetWrap))
QM_DEFINE_CLASS(TToolButtonActionLink)
QM_DEFINE_CLASS(TToolBar,
                QM_PUBLISHED(TToolBar, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(TToolBar, ButtonHeight, GetButtonHeight, SetButtonHeight),
                QM_PUBLISHED(TToolBar, ButtonWidth, GetButtonWidth, SetButtonWidth),
                QM_PUBLISHED(TToolBar, Constraints, GetConstraints, SetConstraints),
                QM_PUBLISHED(TToolBar, DisabledImages, GetDisabledImages, SetDisabledImages),
                QM_PUBLISHED(TToolBar, DockSite, GetDockSite, SetDockSite),
                QM_PUBLISHED(TToolBar, EdgeBorders, GetEdgeBorders, SetEdgeBorders),
                QM_PUBLISHED(TToolBar, EdgeInner, GetEdgeInner, SetEdgeInner),
                QM_PUBLISHED(TToolBar, EdgeOuter, GetEdgeOuter, SetEdgeOuter),
                QM_PUBLISHED(TToolBar, Flat, GetFlat, SetFlat),
                QM_PUBLISHED(TToolBar, HotImages, GetHotImages, SetHotImages),
                QM_PUBLISHED(TToolBar, Images, GetImages, SetImages),
                QM_PUBLISHED(TToolBar, Indent, GetIndent, SetIndent),
                QM_PUBLISHED(TToolBar, List, GetList, SetList),
                QM_PUBLISHED(TToolBar, ShowCaptions, GetShowCaptions, SetShowCaptions),
                QM_PUBLISHED(TToolBar, Transparent, GetTransparent, SetTransparent),
                QM_PUBLISHED(TToolBar, Wrapable, GetWrapable, SetWrapable),
                QM_PUBLISHED(TToolBar, OnEndDock, GetOnEndDock, SetOnEndDock),
                QM_PUBLISHED(TToolBar, OnGetSiteInfo, GetOnGetSiteInfo, SetOnGetSiteInfo),
                QM_PUBLISHED(TToolBar, OnStartDock, GetOnStartDock, SetOnStartDock))
QM_DEFINE_CLASS(TStatusPanel,
                QM_PUBLISHED(TStatusPanel, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TStatusPanel, Bevel, GetBevel, SetBevel),
                QM_PUBLISHED(TStatusPanel, Style, GetStyle, SetStyle),
                QM_PUBLISHED(TStatusPanel, Text, GetText, SetText),
                QM_PUBLISHED(TStatusPanel, Width, GetWidth, SetWidth))
QM_DEFINE_CLASS(TStatusPanels)
QM_DEFINE_CLASS(TStatusBar,
                QM_PUBLISHED(TStatusBar, AutoHint, GetAutoHint, SetAutoHint),
                QM_PUBLISHED(TStatusBar, Panels, GetPanels, SetPanels),
                QM_PUBLISHED(TStatusBar, SimplePanel, GetSimplePanel, SetSimplePanel),
                QM_PUBLISHED(TStatusBar, SimpleText, GetSimpleText, SetSimpleText),
                QM_PUBLISHED(TStatusBar, SizeGrip, GetSizeGrip, SetSizeGrip),
                QM_PUBLISHED(TStatusBar, OnDrawPanel, GetOnDrawPanel, SetOnDrawPanel))

namespace ComCtrls {
// Includes the list and tree view classes, whose code is in files of their own. A new control has
// to be added to this list to be registered; helpers such as TToolButtonActionLink and
// TStatusPanels are not in it.
void RegisterClasses() {
  Classes::RegisterClasses(
      {TTabControl::StaticClass(), TPageControl::StaticClass(), TTabSheet::StaticClass(),
       TListView::StaticClass(), TListColumn::StaticClass(), TTreeView::StaticClass(),
       THotKey::StaticClass(), TToolBar::StaticClass(), TToolButton::StaticClass(),
       TStatusBar::StaticClass(), TStatusPanel::StaticClass(), TCustomTabControl::StaticClass(),
       TCustomListView::StaticClass(), TCustomTreeView::StaticClass()});
}
}  // namespace ComCtrls

namespace {
// Registration when the platform library loads: it touches only function-local statics (the
// class registry, the class information), so the order of static initialisation across files
// does not matter.
[[maybe_unused]] const bool Registered = (ComCtrls::RegisterClasses(), true);
}  // namespace
