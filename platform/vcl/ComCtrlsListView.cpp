// The list view of the ComCtrls unit: columns, items and the control.
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"

#include "vcl/ImgList.h"
#include "vcl/QMControlUtils.h"

#include <algorithm>
#include <functional>

namespace {

using QMControlUtils::HandlerAlive;
using QMControlUtils::IsDestroying;
using QMControlUtils::IsLoading;

// List-view window styles.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// From here on each constant is a bit of its own that can be combined with the others, while the
// four view constants above are values 0 to 3 sharing the two lowest bits, so a style takes just
// one of those.
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// The width of a row's check box, from the row's left edge.
constexpr int CheckBoxWidth = 16;

// Being noreturn, it lets callers use the index straight after their range test without an else
// branch.
[[noreturn]] void RaiseListIndex(int index) {
  TList::Error(RtlConsts::SListIndexError, index);
}

// Ignores case. In partial mode the caption has to begin with the value, so "ab" matches "Abacus"
// but not "Cab"; the length test comes first so that a shorter caption is rejected before the
// comparison. An empty value matches every caption in partial mode.
bool CaptionMatches(const String& caption, const String& value, bool partial) {
  if (partial)
    return caption.size() >= value.size() &&
           SysUtils::AnsiCompareText(caption.substr(0, value.size()), value) == 0;
  return SysUtils::AnsiCompareText(caption, value) == 0;
}

}  // namespace

// =============================================================================================
// TListColumn, TListColumns

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

// Copies the fields directly instead of calling SetWidth, so the width arrives as it is in the
// source and does not depend on the order in which the limits are copied.
void TListColumn::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TListColumn*>(source)) {
    FCaption = s->FCaption;
    FWidth = s->FWidth;
    FAlignment = s->FAlignment;
    FAutoSize = s->FAutoSize;
    FImageIndex = s->FImageIndex;
    FMinWidth = s->FMinWidth;
    FMaxWidth = s->FMaxWidth;
    FTag = s->FTag;
    return;
  }
  inherited::Assign(source);
}

String TListColumn::GetDisplayName() const {
  return FCaption.empty() ? inherited::GetDisplayName() : FCaption;
}

void TListColumn::SetCaption(const String& caption) { FCaption = caption; }

// A limit of zero or less is switched off. The maximum is applied last and therefore wins if the
// two conflict: with minimum 100 and maximum 50, a width of 70 becomes 100 and then 50.
void TListColumn::SetWidth(int width) {
  if (FMinWidth > 0 && width < FMinWidth) width = FMinWidth;
  if (FMaxWidth > 0 && width > FMaxWidth) width = FMaxWidth;
  FWidth = width;
}

void TListColumn::SetAlignment(TAlignment v) { FAlignment = v; }

TListColumns::TListColumns(TCustomListView* owner)
    : TCollection(TListColumn::StaticClass()), FOwner(owner) {}

TPersistent* TListColumns::GetOwnerPersistent() { return FOwner; }

// =============================================================================================
// TListItem

TListItem::TListItem(TListItems* owner) : FOwner(owner), FSubItems(new TStringList) {}

// FDeleting tells that the list is already letting go of this item, in Clear or in Unlink; without
// the test the item would be unlinked a second time. The sub-items are freed after Unlink, so a
// deletion handler can still read them.
TListItem::~TListItem() {
  if (FOwner && !FDeleting) FOwner->Unlink(this);
  delete FSubItems;
  FSubItems = nullptr;
}

// Caption, check mark, image and data go through their setters, so an item that is already in a
// list asks and informs the control about them and may trigger a sort. The state and overlay
// indexes are copied silently.
void TListItem::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TListItem*>(source)) {
    SetCaption(s->FCaption);
    FSubItems->Assign(s->FSubItems);
    SetChecked(s->FChecked);
    SetImageIndex(s->FImageIndex);
    FStateIndex = s->FStateIndex;
    FOverlayIndex = s->FOverlayIndex;
    SetData(s->FData);
    return;
  }
  inherited::Assign(source);
}

TCustomListView* TListItem::GetListView() const { return FOwner ? FOwner->GetOwner() : nullptr; }

// The position is searched for on each call, not stored, so it stays right after sorts and
// removals but costs a search. An item with an owner that is not in its list yet also gives -1.
int TListItem::GetIndex() const { return FOwner ? FOwner->IndexOf(this) : -1; }

// The destructor takes the item out of its list, so the pointer is invalid once this returns.
void TListItem::Delete() { delete this; }

void TListItem::SetSubItems(TStrings* items) { FSubItems->Assign(items); }

// An item outside a list takes the new text silently. Within a list the control may refuse the
// change first, and is told of it afterwards. The control and the list membership are read up
// front, so nothing here touches the item after Change has run a handler that might have freed it.
void TListItem::SetCaption(const String& caption) {
  TCustomListView* lv = GetListView();
  const bool inList = GetIndex() >= 0;
  if (caption == FCaption) return;
  if (lv && inList && !lv->CanChange(this, ctText)) return;
  FCaption = caption;
  if (lv && inList) {
    lv->Change(this, ctText);
    // Comes last because a sort can move this item; true stands for a caption change, as opposed
    // to a data change.
    lv->SortAfterChange(true);
  }
}

void TListItem::SetChecked(bool v) {
  if (v == FChecked) return;
  TCustomListView* lv = GetListView();
  const bool inList = GetIndex() >= 0;
  if (lv && inList && !lv->CanChange(this, ctState)) return;
  FChecked = v;
  if (lv && inList) lv->Change(this, ctState);
}

void TListItem::SetImageIndex(int v) {
  if (v == FImageIndex) return;
  TCustomListView* lv = GetListView();
  const bool inList = GetIndex() >= 0;
  if (lv && inList && !lv->CanChange(this, ctImage)) return;
  FImageIndex = v;
  if (lv && inList) lv->Change(this, ctImage);
}

// Unlike the caption, the data pointer changes without asking or notifying the control; it can
// only cause a sort by data, which is what false selects. The item stores the pointer and does not
// free it.
void TListItem::SetData(void* data) {
  if (data == FData) return;
  FData = data;
  if (TCustomListView* lv = GetListView(); lv && GetIndex() >= 0) lv->SortAfterChange(false);
}

// Outside a list there is no selection to keep consistent, so the flag is simply set. Within one,
// ChangeSelection does the work, including the deselection of other rows and the events.
void TListItem::SetSelected(bool v) {
  if (v == FSelected) return;
  TCustomListView* lv = GetListView();
  if (!lv || GetIndex() < 0) {
    FSelected = v;
    return;
  }
  lv->ChangeSelection(this, v);
}

// At most one row of a list has the focus, so all flags are cleared before this one is set. No
// event is fired, and the selection is left alone.
void TListItem::SetFocused(bool v) {
  if (v == FFocused) return;
  if (v && FOwner)
    for (TListItem* other : FOwner->FItems) other->FFocused = false;
  FFocused = v;
}

// Computed from the scroll position, not clipped to the visible area. With a header of 20, rows of
// 18 and top index 2, the item at index 5 spans 20 + 3 * 18 = 74 to 92. A row above the top index
// gets a position above the first visible row.
TRect TListItem::DisplayRect() const {
  TCustomListView* lv = GetListView();
  if (!lv) return {};
  const int index = GetIndex();
  if (index < 0) return {};
  const int top = lv->HeaderHeight() + (index - lv->GetTopIndex()) * lv->RowHeight();
  int right = 0;
  for (int i = 0; i < lv->GetColumns()->GetCount(); ++i) right += lv->GetColumn(i)->GetWidth();
  if (lv->GetColumns()->GetCount() == 0) right = lv->GetClientWidth();
  return {0, top, right, top + lv->RowHeight()};
}

// Scrolls by the least amount needed. With 10 visible rows and top index 0, index 25 gives a top
// index of 16, so rows 16 to 25 show and the item is the last of them.
void TListItem::MakeVisible(bool partialOk) {
  (void)partialOk;
  TCustomListView* lv = GetListView();
  const int index = GetIndex();
  if (!lv || index < 0) return;
  // With zero rows the last branch would scroll to index + 1, past the item itself; counting at
  // least one row puts the item on top instead.
  const int rows = std::max(1, lv->GetVisibleRowCount());
  if (index < lv->GetTopIndex())
    lv->SetTopIndex(index);
  else if (index >= lv->GetTopIndex() + rows)
    lv->SetTopIndex(index - rows + 1);
}

bool TListItem::EditCaption() {
  TCustomListView* lv = GetListView();
  return lv && GetIndex() >= 0 && lv->StartEdit(this);
}

// Leaves an edit of another item running.
void TListItem::CancelEdit() {
  if (TCustomListView* lv = GetListView(); lv && lv->GetEditItem() == this) lv->EndEdit(true);
}

// =============================================================================================
// TListItems

TListItems::TListItems(TCustomListView* owner) : FOwner(owner) {}

TListItems::~TListItems() { Clear(); }

TPersistent* TListItems::GetOwnerPersistent() { return FOwner; }

TListItem* TListItems::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

TListItem* TListItems::Add() { return TakeIn(new TListItem(this), -1); }

// An index equal to the count is accepted and appends; anything beyond raises the list index
// error, unlike TakeIn, which would append.
TListItem* TListItems::Insert(int index) {
  if (index < 0 || index > GetCount()) RaiseListIndex(index);
  return TakeIn(new TListItem(this), index);
}

// An item that is already in the list is returned as it is: it keeps its place, the index is
// ignored and no insert event fires.
TListItem* TListItems::AddItem(TListItem* item, int index) {
  if (!item) return nullptr;
  if (IndexOf(item) >= 0) return item;
  return TakeIn(item, index);
}

// The common end of Add, Insert and AddItem. The owner is set and the item is in the list before
// the control is told, so an insert handler can already ask the item for its index. An index out
// of range, such as the -1 from Add, appends.
TListItem* TListItems::TakeIn(TListItem* item, int index) {
  item->FOwner = this;
  if (index < 0 || index > GetCount()) index = GetCount();
  FItems.insert(FItems.begin() + index, item);
  if (FOwner) FOwner->InsertItem(item);
  return item;
}

// Deleting the object is enough: its destructor calls Unlink, which reports the deletion and
// closes the gap in the list.
void TListItems::Delete(int index) { delete GetItem(index); }

void TListItems::Clear() {
  // With a deletion handler the rows go one by one, front first, each reported while the rows
  // after it are still in the list. Without one nobody can look at the list in between, so all
  // go in one pass: clearing costs linear time, not a shift of the rest per row.
  if (FOwner && !FOwner->GetOnDeletion()) {
    // The list is emptied before the first item is freed, so anything that looks at it during the
    // loop finds no rows instead of freed pointers.
    std::vector<TListItem*> items;
    items.swap(FItems);
    for (TListItem* item : items) {
      // Keeps the item's destructor from calling Unlink, as the item is no longer in the list.
      item->FDeleting = true;
      // Must come before the delete, so that an edit in progress lets go of the item while the
      // pointer is still valid.
      FOwner->ItemsRemoved(item);
      delete item;
    }
    FOwner->ItemsRemoved(nullptr);
    return;
  }
  while (!FItems.empty()) delete FItems.front();
}

// Searched from the end: the item a fill has just added, and whose caption it sets next, is the
// last one, so filling a list costs no search through the rows before it.
int TListItems::IndexOf(const TListItem* item) const noexcept {
  // The reverse distance is counted from the front: of 5 items, a match on the last gives 5 - 1 =
  // 4, and one on the first gives 1 - 1 = 0.
  auto it = std::find(FItems.rbegin(), FItems.rend(), item);
  return it == FItems.rend() ? -1 : static_cast<int>(FItems.rend() - it) - 1;
}

void TListItems::BeginUpdate() {
  if (FOwner) FOwner->BeginUpdate();
}

void TListItems::EndUpdate() {
  if (FOwner) FOwner->EndUpdate();
}

void TListItems::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TListItems*>(source)) {
    // Clear would otherwise free the very rows that are to be copied.
    if (s == this) return;
    // Holds back sorting while the rows are filled, so that each caption or data change does not
    // sort the list anew; EndUpdate then sorts once. The catch branch keeps the update count
    // balanced if copying fails.
    BeginUpdate();
    try {
      Clear();
      for (TListItem* item : s->FItems) Add()->Assign(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  inherited::Assign(source);
}

// Called from the item's destructor. The deletion is reported while the item is still in the list,
// so a handler can read its index; then it is erased. An item that was not in the list is skipped
// without an event.
void TListItems::Unlink(TListItem* item) {
  if (IndexOf(item) < 0) return;
  item->FDeleting = true;
  if (FOwner) FOwner->Delete(item);
  // The handler may have changed the list: look the item up again.
  const int index = IndexOf(item);
  if (index >= 0) FItems.erase(FItems.begin() + index);
  // Has to follow the erase, because the top index is limited by the number of rows left: with 5
  // rows and top index 4, removing one row leaves 4 and moves the top index to 3.
  if (FOwner) FOwner->ItemsRemoved(item);
}

// =============================================================================================
// TCustomListView

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      FItems(new TListItems(this)),
      FColumns(new TListColumns(this)),
      FCanvas(new TCanvas) {
  SetBounds(GetLeft(), GetTop(), 250, 150);
  SetTabStop(true);
}

// The flags are set first so that Firing turns false and the teardown raises no events except
// OnDeletion, which has its own test. FItems keeps its value until the delete returns, since the
// items call back into the control and it reads the row count from there.
TCustomListView::~TCustomListView() {
  FFreeing = true;
  Destroying();
  FEditItem = nullptr;
  delete FItems;
  FItems = nullptr;
  delete FColumns;
  FColumns = nullptr;
  delete FCanvas;
  FCanvas = nullptr;
}

// Guards the events other than OnDeletion: handlers must not be run on a control that is being
// destroyed.
bool TCustomListView::Firing() const { return !IsDestroying(this); }

// Copies the rows from the given list; the control keeps its own list object and does not take
// over the argument.
void TCustomListView::SetItems(TListItems* items) { FItems->Assign(items); }

void TCustomListView::SetColumns(TListColumns* columns) { FColumns->Assign(columns); }

// With several rows selected this is the one with the lowest index, not the one selected last.
TListItem* TCustomListView::GetSelected() const {
  for (TListItem* item : FItems->FItems)
    if (item->FSelected) return item;
  return nullptr;
}

// With multiple selection on, selecting an item this way adds it to the selection; the other rows
// stay selected.
void TCustomListView::SetSelected(TListItem* item) {
  if (item)
    item->SetSelected(true);
  else
    ClearSelection();
}

int TCustomListView::GetSelCount() const {
  return static_cast<int>(std::count_if(FItems->FItems.begin(), FItems->FItems.end(),
                                        [](const TListItem* i) { return i->FSelected; }));
}

int TCustomListView::GetItemIndex() const {
  TListItem* item = GetSelected();
  return item ? item->GetIndex() : -1;
}

// An index out of range, -1 included, clears the selection and raises no error.
void TCustomListView::SetItemIndex(int index) {
  if (index >= 0 && index < FItems->GetCount())
    FItems->GetItem(index)->SetSelected(true);
  else
    ClearSelection();
}

TListItem* TCustomListView::GetItemFocused() const {
  for (TListItem* item : FItems->FItems)
    if (item->FFocused) return item;
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item) {
  if (item) {
    item->SetFocused(true);
  } else {
    for (TListItem* i : FItems->FItems) i->FFocused = false;
  }
}

// Works on a copy of the selected rows, because the handlers run by ChangeSelection may add or
// delete items. IndexOf compares just the pointer, so it can be asked about an item that has been
// freed meanwhile.
void TCustomListView::ClearSelection() {
  std::vector<TListItem*> selected;
  for (TListItem* item : FItems->FItems)
    if (item->FSelected) selected.push_back(item);
  for (TListItem* item : selected)
    if (FItems->IndexOf(item) >= 0) ChangeSelection(item, false);
}

void TCustomListView::SelectAll() {
  if (!FMultiSelect) return;
  std::vector<TListItem*> items = FItems->FItems;
  for (TListItem* item : items)
    if (FItems->IndexOf(item) >= 0 && !item->FSelected) ChangeSelection(item, true);
}

// The search begins after the start item, so passing each result back in walks through the
// matches. With a null start, or one that is not in the list, it begins at the first row. With
// selected false it looks for the focused row.
TListItem* TCustomListView::GetNextItem(TListItem* start, bool selected) const {
  int i = start ? FItems->IndexOf(start) + 1 : 0;
  for (; i < FItems->GetCount(); ++i) {
    TListItem* item = FItems->FItems[static_cast<std::size_t>(i)];
    if (selected ? item->FSelected : item->FFocused) return item;
  }
  return nullptr;
}

// The path for selection changes of rows in the list. In single selection the other rows are
// deselected first, so handlers see the old row go before the new one comes. The recursive calls
// pass false and so skip that block, which keeps the recursion one level deep.
void TCustomListView::ChangeSelection(TListItem* item, bool selected) {
  if (item->FSelected == selected) return;
  if (selected && !FMultiSelect) {
    std::vector<TListItem*> others;
    for (TListItem* other : FItems->FItems)
      if (other != item && other->FSelected) others.push_back(other);
    for (TListItem* other : others)
      if (FItems->IndexOf(other) >= 0) ChangeSelection(other, false);
    // A handler may have freed the item meanwhile.
    if (FItems->IndexOf(item) < 0) return;
  }
  // A refusal here leaves the item as it was, but rows deselected above stay deselected.
  if (!CanChange(item, ctState)) return;
  item->FSelected = selected;
  Change(item, ctState);
  // Change may have run a handler that freed the item, so membership is checked again before the
  // item is handed out.
  if (FItems->IndexOf(item) >= 0) DoSelectItem(item, selected);
}

// Switching to single selection keeps the first selected row and tries to deselect the rest. The
// window is recreated because the mode is part of the window style built in CreateParams.
void TCustomListView::SetMultiSelect(bool v) {
  if (FMultiSelect == v) return;
  FMultiSelect = v;
  if (!v) {
    TListItem* first = GetSelected();
    std::vector<TListItem*> others;
    for (TListItem* item : FItems->FItems)
      if (item != first && item->FSelected) others.push_back(item);
    for (TListItem* item : others)
      if (FItems->IndexOf(item) >= 0) ChangeSelection(item, false);
  }
  RecreateWnd();
}

// Switching to stNone keeps the present order. During loading no sort is started here.
void TCustomListView::SetSortType(TSortType v) {
  if (FSortType == v) return;
  FSortType = v;
  if (v != stNone && !IsLoading(this)) AlphaSort();
}

// FreeNotification makes the image list tell this control when it is destroyed, so that
// Notification can drop the pointer; the other two image setters rely on the same arrangement.
void TCustomListView::SetSmallImages(TCustomImageList* images) {
  if (FSmallImages == images) return;
  FSmallImages = images;
  if (images) images->FreeNotification(this);
}

void TCustomListView::SetLargeImages(TCustomImageList* images) {
  if (FLargeImages == images) return;
  FLargeImages = images;
  if (images) images->FreeNotification(this);
}

void TCustomListView::SetStateImages(TCustomImageList* images) {
  if (FStateImages == images) return;
  FStateImages = images;
  if (images) images->FreeNotification(this);
}

// Three separate tests and no else, because the same image list may serve in more than one role.
void TCustomListView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSmallImages) FSmallImages = nullptr;
  if (component == FLargeImages) FLargeImages = nullptr;
  if (component == FStateImages) FStateImages = nullptr;
}

// The inner max keeps the upper bound at 0 for an empty list; std::clamp needs a lower bound that
// is not above the upper one.
void TCustomListView::SetTopIndex(int index) {
  FTopIndex = std::clamp(index, 0, std::max(0, FItems->GetCount() - 1));
}

TListItem* TCustomListView::GetTopItem() const { return ItemAtRow(FTopIndex); }

// The taller of text and small image decides: a text height of 13 gives 17, and an image 32 high
// raises that to 33.
int TCustomListView::RowHeight() const {
  int h = TCanvas::TextHeightOf(GetFont()) + 4;
  if (FSmallImages && FSmallImages->GetHeight() + 1 > h) h = FSmallImages->GetHeight() + 1;
  return h;
}

int TCustomListView::HeaderHeight() const {
  return FShowColumnHeaders ? TCanvas::TextHeightOf(GetFont()) + 6 : 0;
}

// Counts whole rows: a client height of 150 with a header of 20 and rows of 17 gives 130 / 17 = 7,
// and the strip left below is not counted.
int TCustomListView::GetVisibleRowCount() const {
  return std::max(0, (GetClientHeight() - HeaderHeight()) / RowHeight());
}

TListItem* TCustomListView::ItemAtRow(int row) const {
  if (row < 0 || row >= FItems->GetCount()) return nullptr;
  return FItems->FItems[static_cast<std::size_t>(row)];
}

// Points on the header or to the right of the last column hit nothing; without columns the whole
// client width counts. With a header of 20, rows of 17 and top index 3, y = 60 lies 40 / 17 = 2
// rows down, which is row 5.
TListItem* TCustomListView::GetItemAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= GetClientWidth() || y >= GetClientHeight()) return nullptr;
  int width = 0;
  for (int i = 0; i < FColumns->GetCount(); ++i) width += FColumns->GetItem(i)->GetWidth();
  if (FColumns->GetCount() == 0) width = GetClientWidth();
  if (x >= width) return nullptr;
  const int top = HeaderHeight();
  if (y < top) return nullptr;
  return ItemAtRow(FTopIndex + (y - top) / RowHeight());
}

// With 5 rows and a start of 2, the search looks at rows 3 and 4, and with wrap then at 0, 1 and
// 2. Inclusive moves it back by one: rows 2, 3 and 4, then 0 and 1. No row is looked at twice. A
// start of -1 searches from the first row.
TListItem* TCustomListView::FindCaption(int startIndex, const String& value, bool partial,
                                        bool inclusive, bool wrap) const {
  const int count = FItems->GetCount();
  // The search starts after `from`, as the common control's item search does.
  const int from = inclusive ? startIndex - 1 : startIndex;
  for (int i = std::max(from + 1, 0); i < count; ++i)
    if (CaptionMatches(FItems->FItems[static_cast<std::size_t>(i)]->FCaption, value, partial))
      return FItems->FItems[static_cast<std::size_t>(i)];
  if (wrap)
    for (int i = 0; i <= from && i < count; ++i)
      if (CaptionMatches(FItems->FItems[static_cast<std::size_t>(i)]->FCaption, value, partial))
        return FItems->FItems[static_cast<std::size_t>(i)];
  return nullptr;
}

// Uses the same range and wrap rules as FindCaption, but compares the pointers themselves, not
// what they point to.
TListItem* TCustomListView::FindData(int startIndex, void* value, bool inclusive,
                                     bool wrap) const {
  const int count = FItems->GetCount();
  const int from = inclusive ? startIndex - 1 : startIndex;
  for (int i = std::max(from + 1, 0); i < count; ++i)
    if (FItems->FItems[static_cast<std::size_t>(i)]->FData == value)
      return FItems->FItems[static_cast<std::size_t>(i)];
  if (wrap)
    for (int i = 0; i <= from && i < count; ++i)
      if (FItems->FItems[static_cast<std::size_t>(i)]->FData == value)
        return FItems->FItems[static_cast<std::size_t>(i)];
  return nullptr;
}

// A handler that leaves the result untouched reports the rows as equal. The fallback compares
// captions with case and ignores the data argument.
int TCustomListView::CompareItems(TListItem* a, TListItem* b, int data) {
  if (FOnCompare && Firing()) {
    int result = 0;
    FOnCompare(this, a, b, data, result);
    return result;
  }
  return SysUtils::AnsiCompareStr(a->FCaption, b->FCaption);
}

// Sorts a copy, so handlers called while comparing see the list in its old, complete order. A
// given compare function receives the item pointers as integers; without one, CompareItems
// decides.
bool TCustomListView::CustomSort(TLVCompare compare, NativeInt data) {
  std::vector<TListItem*> items = FItems->FItems;
  QMControlUtils::StableSort(items, [&](TListItem* a, TListItem* b) {
    const int r = compare ? compare(reinterpret_cast<NativeInt>(a), reinterpret_cast<NativeInt>(b), data)
                          : CompareItems(a, b, static_cast<int>(data));
    return r < 0;
  });
  // Only the order changes: the same items, unless a handler changed the list meanwhile
  // (compared as sorted sets of pointers, so a large list is checked in n log n).
  if (items.size() == FItems->FItems.size()) {
    std::vector<TListItem*> sorted = items;
    std::vector<TListItem*> current = FItems->FItems;
    // std::less orders unrelated pointers reliably, which the plain < operator does not guarantee.
    std::sort(sorted.begin(), sorted.end(), std::less<TListItem*>());
    std::sort(current.begin(), current.end(), std::less<TListItem*>());
    // If the rows differ, the sorted copy is dropped, as it could bring back freed items or lose
    // new ones; the list then stays as the handler left it.
    if (sorted == current) FItems->FItems = std::move(items);
  }
  return true;
}

bool TCustomListView::AlphaSort() { return CustomSort(nullptr, 0); }

// A caption change matters for stText and stBoth, a data change for stData and stBoth; other cases
// return at once. Within an update the sort is just noted, so many changes end in a single sort.
void TCustomListView::SortAfterChange(bool caption) {
  const bool byText = FSortType == stText || FSortType == stBoth;
  const bool byData = FSortType == stData || FSortType == stBoth;
  if (!(caption && byText) && !(!caption && byData)) return;
  if (FUpdateCount > 0) {
    FSortPending = true;
    return;
  }
  AlphaSort();
}

// Without a handler, or while the control is being destroyed, a change is allowed.
bool TCustomListView::CanChange(TListItem* item, TItemChange change) {
  bool allow = true;
  if (FOnChanging && Firing()) FOnChanging(this, item, change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* item, TItemChange change) {
  if (FOnChange && Firing()) FOnChange(this, item, change);
}

void TCustomListView::DoSelectItem(TListItem* item, bool selected) {
  if (FOnSelectItem && Firing()) FOnSelectItem(this, item, selected);
}

// Reports the deletion and does not remove anything; Unlink does that. This event can still fire
// while the control is being freed, as long as HandlerAlive accepts the handler, so it does not
// use Firing.
void TCustomListView::Delete(TListItem* item) {
  if (FOnDeletion && (!FFreeing || HandlerAlive(FOnDeletion))) FOnDeletion(this, item);
}

void TCustomListView::InsertItem(TListItem* item) {
  if (FOnInsert && Firing()) FOnInsert(this, item);
}

// Called after rows have left the list, to drop an edit of the removed item and pull the top index
// back into range. Clear also passes null, which just leaves the index correction.
void TCustomListView::ItemsRemoved(TListItem* item) {
  if (FEditItem == item) FEditItem = nullptr;
  if (FItems && FTopIndex >= FItems->GetCount()) FTopIndex = std::max(0, FItems->GetCount() - 1);
}

bool TCustomListView::CanEdit(TListItem* item) {
  if (FReadOnly) return false;
  bool allow = true;
  if (FOnEditing && Firing()) FOnEditing(this, item, allow);
  return allow;
}

// An edit already running is cancelled first. CanEdit has to be asked before IndexOf, because its
// handler may remove the item.
bool TCustomListView::StartEdit(TListItem* item) {
  if (FEditItem) EndEdit(true);
  if (!CanEdit(item) || FItems->IndexOf(item) < 0) return false;
  FEditItem = item;
  FEditText = item->FCaption;
  return true;
}

// The edit item is cleared before any handler runs, so a nested call returns at once. The text as
// it stands after the handler becomes the caption, through SetCaption, which can still be refused
// and may sort the list.
void TCustomListView::EndEdit(bool cancel) {
  TListItem* item = FEditItem;
  if (!item) return;
  FEditItem = nullptr;
  if (cancel || !Firing()) return;
  String s = FEditText;
  if (FOnEdited) FOnEdited(this, item, s);
  if (FItems->IndexOf(item) >= 0) item->SetCaption(s);
}

void TCustomListView::ColClick(TListColumn* column) {
  if (FOnColumnClick && Firing()) FOnColumnClick(this, column);
}

// Updates nest, and the sort runs when the outermost one ends. A surplus call does not push the
// count below zero. The pending flag is cleared before sorting, so an update ended by a compare
// handler does not start the same sort again.
void TCustomListView::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0 || !FSortPending) return;
  FSortPending = false;
  AlphaSort();
}

void TCustomListView::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!GetEnabled()) break;
      const int x = LoWordSigned(message.LParam), y = HiWordSigned(message.LParam);
      // Walks the columns from the left: with widths 50 and 80, x = 60 falls into the second,
      // which covers 50 to 129. A double-click on the header is left out here and finds no item
      // further down.
      if (message.Msg == WM_LBUTTONDOWN && FShowColumnHeaders && FColumnClick && y >= 0 &&
          y < HeaderHeight()) {
        int left = 0;
        for (int i = 0; i < FColumns->GetCount(); ++i) {
          TListColumn* column = FColumns->GetItem(i);
          if (x >= left && x < left + column->GetWidth()) {
            ColClick(column);
            break;
          }
          left += column->GetWidth();
        }
        break;
      }
      TListItem* item = GetItemAt(x, y);
      const bool ctrl = (message.WParam & MK_CONTROL) != 0;
      if (!item) {
        // A click beside the rows clears the selection, but with Ctrl held in multiple selection
        // it is kept.
        if (message.Msg == WM_LBUTTONDOWN && !(FMultiSelect && ctrl)) ClearSelection();
      } else if (message.Msg == WM_LBUTTONDOWN && FCheckboxes && x < CheckBoxWidth) {
        // A click on the check box toggles it without changing selection or focus.
        item->SetChecked(!item->FChecked);
      } else if (FMultiSelect && ctrl) {
        ChangeSelection(item, !item->FSelected);
        if (FItems->IndexOf(item) >= 0) item->SetFocused(true);
      } else {
        // In single selection ChangeSelection deselects the others itself; in multiple selection
        // it does not, so a plain click has to do it here.
        if (FMultiSelect) {
          std::vector<TListItem*> others;
          for (TListItem* other : FItems->FItems)
            if (other != item && other->FSelected) others.push_back(other);
          for (TListItem* other : others)
            if (FItems->IndexOf(other) >= 0) ChangeSelection(other, false);
        }
        if (FItems->IndexOf(item) >= 0) ChangeSelection(item, true);
        if (FItems->IndexOf(item) >= 0) item->SetFocused(true);
      }
      break;
    }
    case WM_KEYDOWN: {
      // Runs before the row count and current row are read, since a key handler may change the
      // list.
      if (DoKeyDown(message)) return;
      const Word key = static_cast<Word>(message.WParam);
      const int count = FItems->GetCount();
      TListItem* current = GetItemFocused();
      if (!current) current = GetSelected();
      // With no current row the index is -1, so both arrows lead to row 0: Up gives max(0, -2) and
      // Down min(count - 1, 0). At either end of the list the arrows stay on the row.
      const int index = current ? current->GetIndex() : -1;
      if ((key == VK_UP || key == VK_DOWN) && count > 0) {
        const int next = key == VK_UP ? std::max(0, index - 1) : std::min(count - 1, index + 1);
        TListItem* item = FItems->GetItem(next);
        // This deselects the target row too if it was selected, so it is selected again next.
        if (FMultiSelect) ClearSelection();
        if (FItems->IndexOf(item) >= 0) ChangeSelection(item, true);
        if (FItems->IndexOf(item) >= 0) {
          item->SetFocused(true);
          item->MakeVisible(false);
        }
      } else if (key == VK_SPACE && FCheckboxes && current) {
        current->SetChecked(!current->FChecked);
      } else if (key == VK_F2 && current) {
        current->EditCaption();
      }
      // Key messages end here and do not reach the inherited handler, whereas mouse messages go on
      // to it after their own handling.
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

// The style is built from the fields at the time the window is created, so a later change of one
// of them reaches an existing window style only when the window is recreated, as SetMultiSelect
// does.
void TCustomListView::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "SysListView32";
  params.Style |= WS_TABSTOP;
  switch (FViewStyle) {
    case vsIcon:
      params.Style |= LVS_ICON;
      break;
    case vsSmallIcon:
      params.Style |= LVS_SMALLICON;
      break;
    case vsList:
      params.Style |= LVS_LIST;
      break;
    case vsReport:
      params.Style |= LVS_REPORT;
      break;
  }
  // These four styles express the opposite of their properties, hence the negations: a bit is set
  // when the property is false.
  if (!FMultiSelect) params.Style |= LVS_SINGLESEL;
  if (!FHideSelection) params.Style |= LVS_SHOWSELALWAYS;
  if (!FReadOnly) params.Style |= LVS_EDITLABELS;
  if (!FShowColumnHeaders) params.Style |= LVS_NOCOLUMNHEADER;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// =============================================================================================

QM_DEFINE_CLASS(TListColumn,
                QM_PUBLISHED(TListColumn, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TListColumn, AutoSize, GetAutoSize, SetAutoSize),
                QM_PUBLISHED(TListColumn, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TListColumn, ImageIndex, GetImageIndex, SetImageIndex),
                QM_PUBLISHED(TListColumn, MaxWidth, GetMaxWidth, SetMaxWidth),
                QM_PUBLISHED(TListColumn, MinWidth, GetMinWidth, SetMinWidth),
                QM_PUBLISHED(TListColumn, Tag, GetTag, SetTag),
                QM_PUBLISHED(TListColumn, Width, GetWidth, SetWidth))
QM_DEFINE_CLASS(TListColumns)
QM_DEFINE_CLASS(TListItem)
QM_DEFINE_CLASS(TListItems)
QM_DEFINE_CLASS(TCustomListView)
QM_DEFINE_CLASS(TListView,
                QM_PUBLISHED(TListView, BorderStyle, GetBorderStyle, SetBorderStyle),
                QM_PUBLISHED(TListView, Checkboxes, GetCheckboxes, SetCheckboxes),
                QM_PUBLISHED(TListView, Columns, GetColumns, SetColumns),
                QM_PUBLISHED(TListView, ColumnClick, GetColumnClick, SetColumnClick),
                QM_PUBLISHED(TListView, GridLines, GetGridLines, SetGridLines),
                QM_PUBLISHED(TListView, HideSelection, GetHideSelection, SetHideSelection),
                QM_PUBLISHED(TListView, HotTrack, GetHotTrack, SetHotTrack),
                QM_PUBLISHED(TListView, LargeImages, GetLargeImages, SetLargeImages),
                QM_PUBLISHED(TListView, MultiSelect, GetMultiSelect, SetMultiSelect),
                QM_PUBLISHED(TListView, ReadOnly, GetReadOnly, SetReadOnly),
                QM_PUBLISHED(TListView, RowSelect, GetRowSelect, SetRowSelect),
                QM_PUBLISHED(TListView, ShowColumnHeaders, GetShowColumnHeaders,
                             SetShowColumnHeaders),
                QM_PUBLISHED(TListView, SmallImages, GetSmallImages, SetSmallImages),
                QM_PUBLISHED(TListView, SortType, GetSortType, SetSortType),
                QM_PUBLISHED(TListView, StateImages, GetStateImages, SetStateImages),
                QM_PUBLISHED(TListView, ViewStyle, GetViewStyle, SetViewStyle),
                QM_PUBLISHED(TListView, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TListView, OnChanging, GetOnChanging, SetOnChanging),
                QM_PUBLISHED(TListView, OnColumnClick, GetOnColumnClick, SetOnColumnClick),
                QM_PUBLISHED(TListView, OnCompare, GetOnCompare, SetOnCompare),
                QM_PUBLISHED(TListView, OnDeletion, GetOnDeletion, SetOnDeletion),
                QM_PUBLISHED(TListView, OnEdited, GetOnEdited, SetOnEdited),
                QM_PUBLISHED(TListView, OnEditing, GetOnEditing, SetOnEditing),
                QM_PUBLISHED(TListView, OnInsert, GetOnInsert, SetOnInsert),
                QM_PUBLISHED(TListView, OnSelectItem, GetOnSelectItem, SetOnSelectItem))
