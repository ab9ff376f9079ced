// The class library's ComCtrls unit: tab controls and page controls, list views, tree views, the
// hot key control, toolbars and status bars, headless.
//
// Geometry. Nothing is drawn, but hit tests must give the same answer on every machine, so each
// control lays its parts out by fixed rules from the model's text metric (TCanvas, with the
// control's font); each rule is written beside the member that uses it.
//
// Events. Programmatic changes run the events the class library runs for them (a list view's
// OnSelectItem, a tree view's OnChanging and OnChange for a new selection, ...), as the common
// controls send their notifications for changes made by the program too. Nothing runs while the
// control is being destroyed (csDestroying, which a form's destruction sets on everything it
// owns), but OnDeletion: list items and tree nodes that go hear it, also while their form is
// being destroyed (a form that clears its tree in its OnDestroy or destructor frees the nodes'
// data through it). Only when the control itself is freed and OnDeletion's handler belongs to a
// component that is being destroyed does it not run: that is a form freeing its controls after
// its own part is gone.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"

#include <memory>
#include <vector>

class TCustomImageList;
class TMenuItem;
class TPopupMenu;
class TPageControl;
class TTabSheet;
class TListItem;
class TListItems;
class TListColumn;
class TCustomListView;
class TTreeNode;
class TTreeNodes;
class TCustomTreeView;
class TToolBar;
class TToolButton;
class TStatusBar;

// ---------------------------------------------------------------------------------------------
// Tab controls.
QM_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
QM_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
using TTabChangingEvent = TClosure<void(TObject* Sender, bool& AllowChange)>;

// A row of tabs. Tabs holds the tab captions (with objects); TabIndex the selected tab (-1 for
// none; an index out of range selects none). Setting TabIndex runs no event; the user's choice
// of a tab (a left mouse press on it, WM_LBUTTONDOWN) first asks OnChanging, then selects it and
// runs OnChange, and only then runs the mouse-down handling (OnMouseDown sees the new TabIndex),
// as the common control selects a tab before the class library hears the press.
//
// Geometry (whatever TabPosition and MultiLine say, the model lays one row of tabs along the
// top): the row starts at (2, 2) and is TabHeight high, or, when TabHeight is 0, the text height
// of the control's font plus 6 (19 for the default font). Tab i follows tab i - 1 without gap;
// it is TabWidth wide, or, when TabWidth is 0, the width of its caption plus 12. The area for
// the pages (the client area that children are aligned in) is the client rectangle less the
// row and 4 pixels on each side below it: left 4, top 2 + row height + 2, right and bottom -4.
class TCustomTabControl : public TWinControl {
  QM_CLASS(TCustomTabControl, TWinControl)
 public:
  explicit TCustomTabControl(TComponent* owner);
  ~TCustomTabControl() override;

  TStrings* GetTabs() const noexcept { return FTabs; }
  void SetTabs(TStrings* tabs);
  int GetTabIndex() const noexcept { return FTabIndex; }
  virtual void SetTabIndex(int index);
  bool GetMultiLine() const noexcept { return FMultiLine; }
  void SetMultiLine(bool v) noexcept { FMultiLine = v; }
  int GetTabHeight() const noexcept { return FTabHeight; }
  void SetTabHeight(int v);
  int GetTabWidth() const noexcept { return FTabWidth; }
  void SetTabWidth(int v);
  TTabPosition GetTabPosition() const noexcept { return FTabPosition; }
  void SetTabPosition(TTabPosition v) noexcept { FTabPosition = v; }
  TTabStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TTabStyle v) noexcept { FStyle = v; }
  bool GetHotTrack() const noexcept { return FHotTrack; }
  void SetHotTrack(bool v) noexcept { FHotTrack = v; }
  bool GetRaggedRight() const noexcept { return FRaggedRight; }
  void SetRaggedRight(bool v) noexcept { FRaggedRight = v; }
  bool GetScrollOpposite() const noexcept { return FScrollOpposite; }
  void SetScrollOpposite(bool v) noexcept { FScrollOpposite = v; }
  TCustomImageList* GetImages() const noexcept { return FImages; }
  void SetImages(TCustomImageList* images);
  TCanvas* GetCanvas() const noexcept { return FCanvas; }

  // The tab under a client point, or -1 (see the geometry above).
  int IndexOfTabAt(int x, int y) const;
  // Tab `index`'s rectangle; an empty rectangle out of range.
  TRect TabRect(int index) const;
  // The area for the pages (see above).
  TRect GetDisplayRect() const;

  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = e; }
  TTabChangingEvent GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TTabChangingEvent e) { FOnChanging = e; }

  void WndProc(TMessage& message) override;

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  // OnChanging's answer (true without handler).
  virtual bool CanChange();
  virtual void Change();
  // The user picked tab `index` (see above); answers whether the selection moved.
  bool UserSelectTab(int index);
  // Stores the selected tab without further effect (also while loading).
  void StoreTabIndex(int index) noexcept { FTabIndex = index; }
  int RowHeight() const;
  int TabWidthOf(int index) const;
  // What the control does when its tab list changes (a page control keeps its pages in step).
  virtual void TabsChanged(TListControlItems::TChange change, int index);
  TListControlItems* FTabs;

 private:
  void ItemsChanged(TListControlItems::TChange change, int index);
  TCanvas* FCanvas;
  TCustomImageList* FImages = nullptr;
  int FTabIndex = -1;
  int FLoadedTabIndex = -1;  // the layout's TabIndex, applied once its tabs are read
  bool FMultiLine = false;
  int FTabHeight = 0;
  int FTabWidth = 0;
  TTabPosition FTabPosition = tpTop;
  TTabStyle FStyle = tsTabs;
  bool FHotTrack = false;
  bool FRaggedRight = false;
  bool FScrollOpposite = false;
  TNotifyEvent FOnChange;
  TTabChangingEvent FOnChanging;
};

class TTabControl : public TCustomTabControl {
  QM_CLASS(TTabControl, TCustomTabControl)
 public:
  explicit TTabControl(TComponent* owner) : TCustomTabControl(owner) {}
};

// A page of a page control. Setting PageControl (or a page control as Parent, which is what a
// layout does) puts the page at the end of that page control's pages; PageIndex moves it. A
// page is aligned to fill its page control's page area. It shows a tab while TabVisible.
class TTabSheet : public TWinControl {
  QM_CLASS(TTabSheet, TWinControl)
 public:
  explicit TTabSheet(TComponent* owner);
  // Leaves its page control.
  ~TTabSheet() override;

  TPageControl* GetPageControl() const noexcept { return FPageControl; }
  void SetPageControl(TPageControl* pageControl);
  void SetParent(TWinControl* parent) override;
  // The position among the page control's pages (every page, tab shown or not); -1 without one.
  int GetPageIndex() const;
  void SetPageIndex(int index);
  // The position among the tabs shown; -1 when the page shows no tab.
  int GetTabIndex() const;
  bool GetTabVisible() const noexcept { return FTabVisible; }
  void SetTabVisible(bool v);
  int GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int v) noexcept { FImageIndex = v; }
  bool GetHighlighted() const noexcept { return FHighlighted; }
  void SetHighlighted(bool v) noexcept { FHighlighted = v; }

  TNotifyEvent GetOnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent e) { FOnShow = e; }
  TNotifyEvent GetOnHide() const { return FOnHide; }
  void SetOnHide(TNotifyEvent e) { FOnHide = e; }

 protected:
  friend class TPageControl;
  void TextChanged() override;
  void VisibleChanged() override;

 private:
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = -1;
  bool FHighlighted = false;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnHide;
};

// A page control: tabs over pages, one page shown (ActivePage). Its tabs are the captions of
// the pages whose TabVisible is true, in page order.
//
// ActivePage: setting it shows that page and hides every other page, and selects its tab; it runs
// no event (the user's choice of a tab, and SelectNextPage, ask OnChanging and run OnChange). A
// page of another page control is refused (nothing changes). ActivePageIndex: the active page's
// PageIndex, -1 without one; setting an index outside 0..PageCount-1 leaves no page active, as
// the class library does. Pages[i]: EListError "List index out of bounds (%d)" out of range.
// Freeing the active page makes the next page (by tab order, wrapping) active, or none.
class TPageControl : public TCustomTabControl {
  QM_CLASS(TPageControl, TCustomTabControl)
 public:
  explicit TPageControl(TComponent* owner);
  // Forgets its pages (their window parent frees them afterwards).
  ~TPageControl() override;

  int GetPageCount() const noexcept { return static_cast<int>(FPages.size()); }
  TTabSheet* GetPage(int index) const;
  TTabSheet* GetActivePage() const noexcept { return FActivePage; }
  void SetActivePage(TTabSheet* page);
  int GetActivePageIndex() const;
  void SetActivePageIndex(int index);
  void SetTabIndex(int index) override;

  // The page after (or before) `current` whose tab shows, wrapping around; with `checkTabVisible`
  // false any page. Null when there is none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // Makes the next (or previous) page with a tab active, asking OnChanging and running
  // OnChange, as the user's Ctrl+Tab does.
  void SelectNextPage(bool goForward);

 protected:
  friend class TTabSheet;
  void Change() override;
  void TabsChanged(TListControlItems::TChange change, int index) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int index);
  void UpdateTabs();
  void ChangeActivePage(TTabSheet* page);
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
  bool FUpdatingTabs = false;
};

// ---------------------------------------------------------------------------------------------
// List views.
QM_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
QM_ENUM(TSortType, stNone, stData, stText, stBoth)
QM_ENUM(TItemChange, ctText, ctImage, ctState)
QM_ENUM(TListArrangement, arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault,
        arSnapToGrid)

using TLVSelectItemEvent = TClosure<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVChangeEvent = TClosure<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent =
    TClosure<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVCompareEvent =
    TClosure<void(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data, int& Compare)>;
using TLVDeletedEvent = TClosure<void(TObject* Sender, TListItem* Item)>;
using TLVColumnClickEvent = TClosure<void(TObject* Sender, TListColumn* Column)>;
using TLVEditingEvent = TClosure<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TClosure<void(TObject* Sender, TListItem* Item, String& S)>;
// CustomSort's comparison: the two items (as TListItem pointers) and the caller's data.
using TLVCompare = int (*)(NativeInt item1, NativeInt item2, NativeInt data);

class TListColumn : public TCollectionItem {
  QM_CLASS(TListColumn, TCollectionItem)
 public:
  explicit TListColumn(TCollection* collection = nullptr);

  void Assign(TPersistent* source) override;
  String GetDisplayName() const override;

  const String& GetCaption() const noexcept { return FCaption; }
  void SetCaption(const String& caption);
  int GetWidth() const noexcept { return FWidth; }
  void SetWidth(int width);
  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v);
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) noexcept { FAutoSize = v; }
  int GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int v) noexcept { FImageIndex = v; }
  int GetMinWidth() const noexcept { return FMinWidth; }
  void SetMinWidth(int v) noexcept { FMinWidth = v; }
  int GetMaxWidth() const noexcept { return FMaxWidth; }
  void SetMaxWidth(int v) noexcept { FMaxWidth = v; }
  NativeInt GetTag() const noexcept { return FTag; }
  void SetTag(NativeInt v) noexcept { FTag = v; }

 private:
  String FCaption;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
  int FImageIndex = -1;
  int FMinWidth = 0;
  int FMaxWidth = 0;
  NativeInt FTag = 0;
};

class TListColumns : public TCollection {
  QM_CLASS(TListColumns, TCollection)
 public:
  explicit TListColumns(TCustomListView* owner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* GetItem(int index) const {
    return static_cast<TListColumn*>(TCollection::GetItem(index));
  }
  TCustomListView* GetOwner() const noexcept { return FOwner; }
  TPersistent* GetOwnerPersistent() override;

 private:
  TCustomListView* FOwner;
};

// One row of a list view: its caption, sub-items (the report columns after the first), check
// box, images and data (not owned). Freeing it takes it out of its list view (OnDeletion runs
// first).
class TListItem : public TPersistent {
  QM_CLASS(TListItem, TPersistent)
 public:
  explicit TListItem(TListItems* owner);
  ~TListItem() override;

  void Assign(TPersistent* source) override;

  TListItems* GetOwner() const noexcept { return FOwner; }
  TCustomListView* GetListView() const;
  int GetIndex() const;
  // Frees the item (as the class library's Delete).
  void Delete();

  const String& GetCaption() const noexcept { return FCaption; }
  // Runs OnChanging/OnChange (ctText); keeps a list sorted by text in order.
  void SetCaption(const String& caption);
  TStrings* GetSubItems() const noexcept { return FSubItems; }
  void SetSubItems(TStrings* items);
  // The check box (shown while the list view has Checkboxes): OnChanging/OnChange (ctState).
  bool GetChecked() const noexcept { return FChecked; }
  void SetChecked(bool v);
  int GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int v);
  int GetStateIndex() const noexcept { return FStateIndex; }
  void SetStateIndex(int v) noexcept { FStateIndex = v; }
  int GetOverlayIndex() const noexcept { return FOverlayIndex; }
  void SetOverlayIndex(int v) noexcept { FOverlayIndex = v; }
  void* GetData() const noexcept { return FData; }
  // Keeps a list sorted by data in order.
  void SetData(void* data);
  // Selecting runs OnChanging/OnChange (ctState) and OnSelectItem; in a single-selection list
  // the item selected before is deselected first (with its own events).
  bool GetSelected() const noexcept { return FSelected; }
  void SetSelected(bool v);
  bool GetFocused() const noexcept { return FFocused; }
  void SetFocused(bool v);
  bool GetCut() const noexcept { return FCut; }
  void SetCut(bool v) noexcept { FCut = v; }
  bool GetDropTarget() const noexcept { return FDropTarget; }
  void SetDropTarget(bool v) noexcept { FDropTarget = v; }
  // The row's rectangle in report rows (see TCustomListView).
  TRect DisplayRect() const;
  void MakeVisible(bool partialOk);
  // Starts editing the caption in place (see TCustomListView::IsEditing).
  bool EditCaption();
  void CancelEdit();

 private:
  friend class TListItems;
  friend class TCustomListView;
  TListItems* FOwner;
  String FCaption;
  TStringList* FSubItems;
  bool FChecked = false;
  int FImageIndex = -1;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  void* FData = nullptr;
  bool FSelected = false;
  bool FFocused = false;
  bool FCut = false;
  bool FDropTarget = false;
  bool FDeleting = false;
};

// The rows of a list view, in display order.
class TListItems : public TPersistent {
  QM_CLASS(TListItems, TPersistent)
 public:
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;

  TCustomListView* GetOwner() const noexcept { return FOwner; }
  TPersistent* GetOwnerPersistent() override;
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  // Item[i]; EListError "List index out of bounds (%d)" out of range.
  TListItem* GetItem(int index) const;
  TListItem* operator[](int index) const { return GetItem(index); }
  // A new empty item at the end (OnInsert runs).
  TListItem* Add();
  // A new item before position `index` (0..Count); EListError otherwise.
  TListItem* Insert(int index);
  // Takes `item` (made for this list, not yet in it) in at `index` (-1: the end).
  TListItem* AddItem(TListItem* item, int index = -1);
  void Delete(int index);
  // Frees every item (OnDeletion for each).
  void Clear();
  int IndexOf(const TListItem* item) const noexcept;
  void BeginUpdate();
  void EndUpdate();
  void Assign(TPersistent* source) override;

 private:
  friend class TListItem;
  friend class TCustomListView;
  void Unlink(TListItem* item);
  // Puts an item that is not in the list yet in at `index` (-1: the end).
  TListItem* TakeIn(TListItem* item, int index);
  TCustomListView* FOwner;
  std::vector<TListItem*> FItems;
};

// A list view. The model knows the report layout only: whatever ViewStyle says, rows are laid
// out as in report style.
//
// Geometry: a header row (while ShowColumnHeaders) of the font's text height plus 6 pixels,
// then one row per item from TopIndex on, each RowHeight high: the font's text height plus 4
// (17 for the default font), or the small images' height plus 1 when that is more. A row is hit
// anywhere across the columns' total width (the client width when there are no columns) that
// lies inside the client area; while Checkboxes, its first 16 pixels are its check box.
//
// The user: a left press (WM_LBUTTONDOWN) on a row selects it (on its check box: toggles the
// check box), on no row deselects everything, before the mouse-down handling; a double click
// selects the row and then runs OnDblClick; Up and Down move the selection, Space toggles the
// selected row's check box.
//
// Sorting: with SortType stText or stBoth the rows are kept in caption order whenever a caption
// changes (stData, stBoth: when data changes); AlphaSort and CustomSort sort at once. The order
// is OnCompare's when assigned, else the captions' (ignoring case first, then lower case
// first); equal rows keep their order. A sort that raises leaves the order as it was.
// Between BeginUpdate and the EndUpdate that ends the outermost update, changes do not sort:
// the rows stand in the order they were added, and that EndUpdate sorts once when a change
// called for it. The sort being stable, rows added in the update end in the order that sorting
// after each change gives them.
class TCustomListView : public TWinControl {
  QM_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;

  TListItems* GetItems() const noexcept { return FItems; }
  void SetItems(TListItems* items);
  TListColumns* GetColumns() const noexcept { return FColumns; }
  void SetColumns(TListColumns* columns);
  TListColumn* GetColumn(int index) const { return FColumns->GetItem(index); }

  // The first selected item, or null. Setting selects the item (others stay selected in a
  // multi-selection list); null deselects every item.
  TListItem* GetSelected() const;
  void SetSelected(TListItem* item);
  int GetSelCount() const;
  // The selected item's index, -1 without; setting selects that item, an index out of range
  // deselects every item.
  int GetItemIndex() const;
  void SetItemIndex(int index);
  TListItem* GetItemFocused() const;
  void SetItemFocused(TListItem* item);
  // Deselects every item (with their events).
  void ClearSelection();
  void SelectAll();
  // The next item after `start` (from the first when null) whose state includes the search:
  // selected ones with `selected`, else focused ones. Null when there is none.
  TListItem* GetNextItem(TListItem* start, bool selected) const;

  TViewStyle GetViewStyle() const noexcept { return FViewStyle; }
  void SetViewStyle(TViewStyle v) noexcept { FViewStyle = v; }
  bool GetCheckboxes() const noexcept { return FCheckboxes; }
  void SetCheckboxes(bool v) noexcept { FCheckboxes = v; }
  bool GetRowSelect() const noexcept { return FRowSelect; }
  void SetRowSelect(bool v) noexcept { FRowSelect = v; }
  bool GetReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) noexcept { FReadOnly = v; }
  bool GetHideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool v) noexcept { FHideSelection = v; }
  bool GetMultiSelect() const noexcept { return FMultiSelect; }
  // Turning multi-selection off keeps the first selected item only.
  void SetMultiSelect(bool v);
  bool GetGridLines() const noexcept { return FGridLines; }
  void SetGridLines(bool v) noexcept { FGridLines = v; }
  bool GetShowColumnHeaders() const noexcept { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool v) noexcept { FShowColumnHeaders = v; }
  bool GetColumnClick() const noexcept { return FColumnClick; }
  void SetColumnClick(bool v) noexcept { FColumnClick = v; }
  bool GetHotTrack() const noexcept { return FHotTrack; }
  void SetHotTrack(bool v) noexcept { FHotTrack = v; }
  TBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v) noexcept { FBorderStyle = v; }
  TSortType GetSortType() const noexcept { return FSortType; }
  // A type other than stNone sorts at once.
  void SetSortType(TSortType v);
  TCustomImageList* GetSmallImages() const noexcept { return FSmallImages; }
  void SetSmallImages(TCustomImageList* images);
  TCustomImageList* GetLargeImages() const noexcept { return FLargeImages; }
  void SetLargeImages(TCustomImageList* images);
  TCustomImageList* GetStateImages() const noexcept { return FStateImages; }
  void SetStateImages(TCustomImageList* images);
  TCanvas* GetCanvas() const noexcept { return FCanvas; }

  // The first row shown (scrolling); clamped to the rows there are.
  int GetTopIndex() const noexcept { return FTopIndex; }
  void SetTopIndex(int index);
  TListItem* GetTopItem() const;
  int RowHeight() const;
  int HeaderHeight() const;
  // The rows that fit in the client area below the header.
  int GetVisibleRowCount() const;
  // The item whose row holds the client point, or null (see the geometry).
  TListItem* GetItemAt(int x, int y) const;

  // The first item from `startIndex` (after it unless `inclusive`) whose caption equals `value`
  // ignoring case (with `partial`: begins with it), going round to the first item with `wrap`.
  // Null when none matches.
  TListItem* FindCaption(int startIndex, const String& value, bool partial, bool inclusive,
                         bool wrap) const;
  // The same search for an item's data.
  TListItem* FindData(int startIndex, void* value, bool inclusive, bool wrap) const;
  // Sorts by the list view's order (see above); answers true.
  bool AlphaSort();
  // Sorts with `compare` (null: the list view's order) given `data`; answers true.
  bool CustomSort(TLVCompare compare, NativeInt data);

  // In-place editing of a caption: StartEdit asks OnEditing (refused while ReadOnly); while
  // editing, EditText is the text of the edit; EndEdit without cancel runs OnEdited (which may
  // change the text) and gives the item the text. Deleting the item cancels the edit.
  bool IsEditing() const noexcept { return FEditItem != nullptr; }
  TListItem* GetEditItem() const noexcept { return FEditItem; }
  const String& GetEditText() const noexcept { return FEditText; }
  void SetEditText(const String& text) { FEditText = text; }
  void EndEdit(bool cancel);

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const noexcept { return FUpdateCount; }

  TLVSelectItemEvent GetOnSelectItem() const { return FOnSelectItem; }
  void SetOnSelectItem(TLVSelectItemEvent e) { FOnSelectItem = e; }
  TLVChangeEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TLVChangeEvent e) { FOnChange = e; }
  TLVChangingEvent GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TLVChangingEvent e) { FOnChanging = e; }
  TLVCompareEvent GetOnCompare() const { return FOnCompare; }
  void SetOnCompare(TLVCompareEvent e) { FOnCompare = e; }
  TLVDeletedEvent GetOnDeletion() const { return FOnDeletion; }
  void SetOnDeletion(TLVDeletedEvent e) { FOnDeletion = e; }
  TLVDeletedEvent GetOnInsert() const { return FOnInsert; }
  void SetOnInsert(TLVDeletedEvent e) { FOnInsert = e; }
  TLVColumnClickEvent GetOnColumnClick() const { return FOnColumnClick; }
  void SetOnColumnClick(TLVColumnClickEvent e) { FOnColumnClick = e; }
  TLVEditingEvent GetOnEditing() const { return FOnEditing; }
  void SetOnEditing(TLVEditingEvent e) { FOnEditing = e; }
  TLVEditedEvent GetOnEdited() const { return FOnEdited; }
  void SetOnEdited(TLVEditedEvent e) { FOnEdited = e; }

  void WndProc(TMessage& message) override;

 protected:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumns;
  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual bool CanChange(TListItem* item, TItemChange change);
  virtual void Change(TListItem* item, TItemChange change);
  virtual void DoSelectItem(TListItem* item, bool selected);
  virtual void Delete(TListItem* item);
  virtual void InsertItem(TListItem* item);
  virtual bool CanEdit(TListItem* item);
  virtual void ColClick(TListColumn* column);
  // The order of two items: OnCompare's, or the captions'.
  int CompareItems(TListItem* a, TListItem* b, int data);
  // Keeps a sorted list in order after a change of `what` (ctText: caption, else data).
  void SortAfterChange(bool caption);
  bool StartEdit(TListItem* item);

 private:
  bool Firing() const;
  TListItem* ItemAtRow(int row) const;
  void ChangeSelection(TListItem* item, bool selected);
  void ItemsRemoved(TListItem* item);
  TListItems* FItems;
  TListColumns* FColumns;
  TCanvas* FCanvas;
  TViewStyle FViewStyle = vsIcon;
  bool FCheckboxes = false;
  bool FRowSelect = false;
  bool FReadOnly = false;
  bool FHideSelection = true;
  bool FMultiSelect = false;
  bool FGridLines = false;
  bool FShowColumnHeaders = true;
  bool FColumnClick = true;
  bool FHotTrack = false;
  TBorderStyle FBorderStyle = bsSingle;
  TSortType FSortType = stNone;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  int FTopIndex = 0;
  int FUpdateCount = 0;
  bool FSortPending = false;  // a change inside the update called for a sort
  bool FFreeing = false;  // the destructor runs
  TListItem* FEditItem = nullptr;
  String FEditText;
  TLVSelectItemEvent FOnSelectItem;
  TLVChangeEvent FOnChange;
  TLVChangingEvent FOnChanging;
  TLVCompareEvent FOnCompare;
  TLVDeletedEvent FOnDeletion;
  TLVDeletedEvent FOnInsert;
  TLVColumnClickEvent FOnColumnClick;
  TLVEditingEvent FOnEditing;
  TLVEditedEvent FOnEdited;
};

class TListView : public TCustomListView {
  QM_CLASS(TListView, TCustomListView)
 public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

// ---------------------------------------------------------------------------------------------
// Tree views.
QM_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)
QM_ENUM(TAddMode, taAddFirst, taAdd, taInsert)
QM_ENUM(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent,
        htOnLabel, htOnRight, htOnStateIcon, htToLeft, htToRight)
using THitTests = Set<THitTest>;

using TTVChangedEvent = TClosure<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVEditingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TClosure<void(TObject* Sender, TTreeNode* Node, String& S)>;
using TTVExpandingEvent = TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent =
    TClosure<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TClosure<void(TObject* Sender, TTreeNode* Node)>;
using TTVCompareEvent =
    TClosure<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data, int& Compare)>;
// CustomSort's comparison: the two nodes (as TTreeNode pointers) and the caller's data.
using TTVCompare = int (*)(NativeInt node1, NativeInt node2, NativeInt data);

// A node of a tree view: its text, data (not owned), images, its children in order. Freeing it
// (delete, Delete) frees its children first, each hearing OnDeletion before it goes (children
// before their parent).
class TTreeNode : public TPersistent {
  QM_CLASS(TTreeNode, TPersistent)
 public:
  explicit TTreeNode(TTreeNodes* owner);
  ~TTreeNode() override;

  // Copies text, data, images and, recursively, the children of another node.
  void Assign(TPersistent* source) override;

  TTreeNodes* GetOwner() const noexcept { return FOwner; }
  TCustomTreeView* GetTreeView() const;
  TTreeNode* GetParent() const noexcept { return FParent; }
  // 0 for a top-level node.
  int GetLevel() const;
  int GetCount() const noexcept { return static_cast<int>(FChildren.size()); }
  // Item[i]: child i; EListError "List index out of bounds (%d)" out of range.
  TTreeNode* GetItem(int index) const;
  TTreeNode* operator[](int index) const { return GetItem(index); }
  // The position among its siblings.
  int GetIndex() const;
  // The position among all nodes of the tree in display order, every node counted.
  int GetAbsoluteIndex() const;
  int IndexOf(const TTreeNode* child) const noexcept;
  TTreeNode* GetFirstChild() const;
  TTreeNode* GetLastChild() const;
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in display order, every node counted (children before the next sibling).
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  // The same among the nodes shown (every parent expanded).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  // True when `node` is this node's parent, grandparent, ...; false for null and for itself.
  bool HasAsParent(const TTreeNode* node) const;

  const String& GetText() const noexcept { return FText; }
  // Keeps a tree sorted by text in order.
  void SetText(const String& text);
  void* GetData() const noexcept { return FData; }
  // Keeps a tree sorted by data in order.
  void SetData(void* data);
  int GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int v) noexcept { FImageIndex = v; }
  int GetSelectedIndex() const noexcept { return FSelectedIndex; }
  void SetSelectedIndex(int v) noexcept { FSelectedIndex = v; }
  int GetStateIndex() const noexcept { return FStateIndex; }
  void SetStateIndex(int v) noexcept { FStateIndex = v; }
  int GetOverlayIndex() const noexcept { return FOverlayIndex; }
  void SetOverlayIndex(int v) noexcept { FOverlayIndex = v; }
  // A node has children, or says so (HasChildren set, to show its button before they exist).
  bool GetHasChildren() const noexcept { return !FChildren.empty() || FHasChildren; }
  void SetHasChildren(bool v) noexcept { FHasChildren = v; }

  bool GetExpanded() const noexcept { return FExpanded; }
  void SetExpanded(bool v);
  // Expanding a node that has children asks OnExpanding, then runs OnExpanded; with `recurse`
  // every node below too. Collapsing asks OnCollapsing, runs OnCollapsed, and moves a
  // selection from below the node to the node.
  void Expand(bool recurse);
  void Collapse(bool recurse);
  // Every parent is expanded.
  bool IsVisible() const;
  // Expands every parent.
  void MakeVisible();

  bool GetSelected() const;
  void SetSelected(bool v);
  bool GetFocused() const { return GetSelected(); }
  void SetFocused(bool v) { SetSelected(v); }
  bool GetDropTarget() const;
  void SetDropTarget(bool v);
  bool GetCut() const noexcept { return FCut; }
  void SetCut(bool v) noexcept { FCut = v; }
  bool GetDeleting() const noexcept { return FDeleting; }

  // Moves the node, with everything below it, relative to `destination`:
  //   naAdd           as the last sibling of destination (top level when null)
  //   naAddFirst      as the first sibling of destination (top level when null)
  //   naAddChild      as the last child of destination (top level when null)
  //   naAddChildFirst as the first child of destination (top level when null)
  //   naInsert        just before destination (the end of the top level when null)
  // Moving a node onto itself or below itself, or to a node of another tree, does nothing. In a
  // sorted tree the node takes its place by the tree's order among its new siblings. The node
  // keeps its identity, data and selection; OnChanging and OnChange do not run.
  void MoveTo(TTreeNode* destination, TNodeAttachMode mode);
  // Frees the node and everything below it.
  void Delete();
  void DeleteChildren();
  // Starts editing the text in place (see TCustomTreeView::IsEditing); false when refused.
  bool EditText();
  void EndEdit(bool cancel);
  // The node's row (see TCustomTreeView); with `textOnly` the part that shows its text. Empty
  // when the node is not shown.
  TRect DisplayRect(bool textOnly) const;
  // Sorts the children by the tree's order (see TCustomTreeView), and theirs with `recurse`.
  bool AlphaSort(bool recurse = false);
  bool CustomSort(TTVCompare compare, NativeInt data, bool recurse = false);

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  String FText;
  void* FData = nullptr;
  int FImageIndex = 0;
  int FSelectedIndex = 0;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  bool FHasChildren = false;
  bool FExpanded = false;
  bool FCut = false;
  bool FDeleting = false;
};

// The nodes of a tree view. Nodes are made through these members (never on their own) and
// belong to the tree until freed.
class TTreeNodes : public TPersistent {
  QM_CLASS(TTreeNodes, TPersistent)
 public:
  explicit TTreeNodes(TCustomTreeView* owner);
  ~TTreeNodes() override;

  TCustomTreeView* GetOwner() const noexcept { return FOwner; }
  TPersistent* GetOwnerPersistent() override;
  // Every node, at every level.
  int GetCount() const noexcept { return FCount; }
  // Item[i]: the node of absolute index i; EListError "List index out of bounds (%d)" out of
  // range.
  TTreeNode* GetItem(int index) const;
  TTreeNode* operator[](int index) const { return GetItem(index); }
  TTreeNode* GetFirstNode() const;
  // The top-level nodes.
  int GetRootCount() const noexcept { return static_cast<int>(FRoots.size()); }
  TTreeNode* GetRoot(int index) const;

  // New nodes. Add: the last sibling of `sibling` (top level when null); AddFirst: its first
  // sibling; AddChild: the last child of `parent` (top level when null); AddChildFirst: its
  // first child; Insert: just before `sibling` (the end of the top level when null). In a
  // sorted tree a new node takes its place by the tree's order among its siblings instead.
  TTreeNode* Add(TTreeNode* sibling, const String& s);
  TTreeNode* AddObject(TTreeNode* sibling, const String& s, void* data);
  TTreeNode* AddFirst(TTreeNode* sibling, const String& s);
  TTreeNode* AddObjectFirst(TTreeNode* sibling, const String& s, void* data);
  TTreeNode* AddChild(TTreeNode* parent, const String& s);
  TTreeNode* AddChildObject(TTreeNode* parent, const String& s, void* data);
  TTreeNode* AddChildFirst(TTreeNode* parent, const String& s);
  TTreeNode* AddChildObjectFirst(TTreeNode* parent, const String& s, void* data);
  TTreeNode* Insert(TTreeNode* sibling, const String& s);
  TTreeNode* InsertObject(TTreeNode* sibling, const String& s, void* data);

  // Frees `node` and everything below it.
  void Delete(TTreeNode* node);
  // Frees every node.
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  // Copies the nodes of another tree (text, data, images, structure).
  void Assign(TPersistent* source) override;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  // Where a node goes: under `parent` (null: the top level) at `index` (-1: the end).
  TTreeNode* AddNode(TTreeNode* parent, int index, const String& s, void* data);
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* parent);
  void Link(TTreeNode* node, TTreeNode* parent, int index);
  void Unlink(TTreeNode* node);
  // Frees `node` (its children first); `freeIt` false when called from its own destructor.
  void FreeNode(TTreeNode* node, bool freeIt);
  void FreeSubtree(TTreeNode* node, bool freeIt);
  TCustomTreeView* FOwner;
  std::vector<TTreeNode*> FRoots;
  int FCount = 0;
};

// A tree view.
//
// Selection: Selected (null for none). A new selection, by the program or the user, asks
// OnChanging (which may refuse it), makes the node visible (expands its parents) and runs
// OnChange. Freeing the selected node (or one above it) selects its next sibling, else its
// previous one, else its parent (none when there is none) and runs OnChange.
//
// Geometry: one row per node shown (every parent expanded), in display order from TopItem on,
// each ItemHeight high (16 unless set); a row is hit anywhere across the client width. The text
// of a node at level L starts at Indent * (L + 1) (Indent * L without ShowRoot), after the
// image list's width plus 3 when Images is set; it is as wide as its text plus 4.
//
// Sorting: with SortType other than stNone the nodes are kept in the tree's order: a new node
// takes its place among its siblings, a changed text (stText, stBoth) or data (stData, stBoth)
// moves its node. The order is OnCompare's when assigned, else the texts' (ignoring case
// first, then lower case first); equal nodes keep their order. A sort that raises leaves the
// order as it was.
//
// In-place editing: StartEdit (TTreeNode::EditText) asks OnEditing (refused while ReadOnly);
// while editing, EditText is the text of the edit; EndEdit without cancel runs OnEdited (which
// may change the text) and gives the node the text. Freeing the node cancels the edit.
//
// The user: a left press (WM_LBUTTONDOWN) on a row selects its node (a right press too, with
// RightClickSelect), before the mouse-down handling; a double click on a node with children
// toggles its expansion, then runs OnDblClick. Up and Down move the selection among the rows,
// Right expands, Left collapses, F2 starts editing the selected node.
//
// Drag and drop: while a drag is over the tree, DropTarget is the node under the mouse when
// the tree accepts the drop (none when it refuses or the drag leaves); a drop clears it. A drag
// from the tree that the mouse ends runs OnEndDrag also when its drag object is the
// application's own (a TDragObject that is no control drag object), so that the handler that
// made the object can free it.
class TCustomTreeView : public TWinControl {
  QM_CLASS(TCustomTreeView, TWinControl)
 public:
  explicit TCustomTreeView(TComponent* owner);
  ~TCustomTreeView() override;

  TTreeNodes* GetItems() const noexcept { return FItems; }
  void SetItems(TTreeNodes* items);
  TTreeNode* GetSelected() const noexcept { return FSelected; }
  void SetSelected(TTreeNode* node);
  TTreeNode* GetDropTarget() const noexcept { return FDropTarget; }
  void SetDropTarget(TTreeNode* node) noexcept { FDropTarget = node; }
  // The first row shown (scrolling); setting makes the node's parents expanded.
  TTreeNode* GetTopItem() const;
  void SetTopItem(TTreeNode* node);

  TCustomImageList* GetImages() const noexcept { return FImages; }
  void SetImages(TCustomImageList* images);
  TCustomImageList* GetStateImages() const noexcept { return FStateImages; }
  void SetStateImages(TCustomImageList* images);
  int GetIndent() const noexcept { return FIndent; }
  void SetIndent(int v) noexcept { FIndent = v < 0 ? 0 : v; }
  int GetItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(int v) noexcept { FItemHeight = v > 0 ? v : 16; }
  bool GetReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool v) noexcept { FReadOnly = v; }
  bool GetHideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool v) noexcept { FHideSelection = v; }
  bool GetShowButtons() const noexcept { return FShowButtons; }
  void SetShowButtons(bool v) noexcept { FShowButtons = v; }
  bool GetShowLines() const noexcept { return FShowLines; }
  void SetShowLines(bool v) noexcept { FShowLines = v; }
  bool GetShowRoot() const noexcept { return FShowRoot; }
  void SetShowRoot(bool v) noexcept { FShowRoot = v; }
  bool GetRowSelect() const noexcept { return FRowSelect; }
  void SetRowSelect(bool v) noexcept { FRowSelect = v; }
  bool GetRightClickSelect() const noexcept { return FRightClickSelect; }
  void SetRightClickSelect(bool v) noexcept { FRightClickSelect = v; }
  bool GetAutoExpand() const noexcept { return FAutoExpand; }
  void SetAutoExpand(bool v) noexcept { FAutoExpand = v; }
  bool GetHotTrack() const noexcept { return FHotTrack; }
  void SetHotTrack(bool v) noexcept { FHotTrack = v; }
  bool GetToolTips() const noexcept { return FToolTips; }
  void SetToolTips(bool v) noexcept { FToolTips = v; }
  TBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v) noexcept { FBorderStyle = v; }
  TSortType GetSortType() const noexcept { return FSortType; }
  // A type other than stNone sorts the whole tree at once.
  void SetSortType(TSortType v);
  TCanvas* GetCanvas() const noexcept { return FCanvas; }

  // The node whose row holds the client point, or null (see the geometry).
  TTreeNode* GetNodeAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y) const;
  // Sorts every level (the top level only without `recurse`) by the tree's order.
  bool AlphaSort(bool recurse = true);
  bool CustomSort(TTVCompare compare, NativeInt data, bool recurse = true);
  void FullExpand();
  void FullCollapse();

  bool IsEditing() const noexcept { return FEditNode != nullptr; }
  TTreeNode* GetEditNode() const noexcept { return FEditNode; }
  const String& GetEditText() const noexcept { return FEditText; }
  void SetEditText(const String& text) { FEditText = text; }
  void EndEdit(bool cancel);

  TTVChangedEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TTVChangedEvent e) { FOnChange = e; }
  TTVChangingEvent GetOnChanging() const { return FOnChanging; }
  void SetOnChanging(TTVChangingEvent e) { FOnChanging = e; }
  TTVEditingEvent GetOnEditing() const { return FOnEditing; }
  void SetOnEditing(TTVEditingEvent e) { FOnEditing = e; }
  TTVEditedEvent GetOnEdited() const { return FOnEdited; }
  void SetOnEdited(TTVEditedEvent e) { FOnEdited = e; }
  TTVExpandingEvent GetOnExpanding() const { return FOnExpanding; }
  void SetOnExpanding(TTVExpandingEvent e) { FOnExpanding = e; }
  TTVExpandedEvent GetOnExpanded() const { return FOnExpanded; }
  void SetOnExpanded(TTVExpandedEvent e) { FOnExpanded = e; }
  TTVCollapsingEvent GetOnCollapsing() const { return FOnCollapsing; }
  void SetOnCollapsing(TTVCollapsingEvent e) { FOnCollapsing = e; }
  TTVExpandedEvent GetOnCollapsed() const { return FOnCollapsed; }
  void SetOnCollapsed(TTVExpandedEvent e) { FOnCollapsed = e; }
  TTVCompareEvent GetOnCompare() const { return FOnCompare; }
  void SetOnCompare(TTVCompareEvent e) { FOnCompare = e; }
  TTVExpandedEvent GetOnDeletion() const { return FOnDeletion; }
  void SetOnDeletion(TTVExpandedEvent e) { FOnDeletion = e; }
  TTVExpandedEvent GetOnGetImageIndex() const { return FOnGetImageIndex; }
  void SetOnGetImageIndex(TTVExpandedEvent e) { FOnGetImageIndex = e; }
  TTVExpandedEvent GetOnGetSelectedIndex() const { return FOnGetSelectedIndex; }
  void SetOnGetSelectedIndex(TTVExpandedEvent e) { FOnGetSelectedIndex = e; }

  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;
  void WndProc(TMessage& message) override;

 protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual bool CanChange(TTreeNode* node);
  virtual void Change(TTreeNode* node);
  virtual bool CanExpand(TTreeNode* node);
  virtual void Expand(TTreeNode* node);
  virtual bool CanCollapse(TTreeNode* node);
  virtual void Collapse(TTreeNode* node);
  virtual bool CanEdit(TTreeNode* node);
  virtual void Delete(TTreeNode* node);
  // The order of two nodes: OnCompare's, or the texts'.
  int CompareNodes(TTreeNode* a, TTreeNode* b, int data);
  bool StartEdit(TTreeNode* node);

 private:
  bool Firing() const;
  std::vector<TTreeNode*> VisibleNodes() const;
  int TextLeft(const TTreeNode* node) const;
  // Sorts `siblings` (in place, only when the sort succeeds); with `recurse` their children.
  void SortLevel(std::vector<TTreeNode*>& siblings, TTVCompare compare, NativeInt data,
                 bool recurse);
  // Where `node` belongs among `siblings` (which do not hold it) by the tree's order.
  int SortedPosition(const std::vector<TTreeNode*>& siblings, TTreeNode* node);
  void KeepSorted(TTreeNode* node);
  void NodeRemoving(TTreeNode* node);
  void UserSelect(TTreeNode* node);
  TTreeNodes* FItems;
  TCanvas* FCanvas;
  TTreeNode* FSelected = nullptr;
  TTreeNode* FDropTarget = nullptr;
  TTreeNode* FTopItem = nullptr;
  TTreeNode* FEditNode = nullptr;
  String FEditText;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  int FIndent = 19;
  int FItemHeight = 16;
  bool FReadOnly = false;
  bool FHideSelection = true;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FRowSelect = false;
  bool FRightClickSelect = false;
  bool FAutoExpand = false;
  bool FHotTrack = false;
  bool FToolTips = true;
  TBorderStyle FBorderStyle = bsSingle;
  TSortType FSortType = stNone;
  int FUpdateCount = 0;
  int FMoving = 0;  // MoveTo in progress: no OnChanging/OnChange
  bool FFreeing = false;  // the destructor runs
  TTVChangedEvent FOnChange;
  TTVChangingEvent FOnChanging;
  TTVEditingEvent FOnEditing;
  TTVEditedEvent FOnEdited;
  TTVExpandingEvent FOnExpanding;
  TTVExpandedEvent FOnExpanded;
  TTVCollapsingEvent FOnCollapsing;
  TTVExpandedEvent FOnCollapsed;
  TTVCompareEvent FOnCompare;
  TTVExpandedEvent FOnDeletion;
  TTVExpandedEvent FOnGetImageIndex;
  TTVExpandedEvent FOnGetSelectedIndex;
};

class TTreeView : public TCustomTreeView {
  QM_CLASS(TTreeView, TCustomTreeView)
 public:
  explicit TTreeView(TComponent* owner) : TCustomTreeView(owner) {}
};

// ---------------------------------------------------------------------------------------------
// The hot key control.
QM_ENUM(THKModifier, hkShift, hkCtrl, hkAlt, hkExt)
using THKModifiers = Set<THKModifier>;
QM_ENUM(THKInvalidKey, hcNone, hcShift, hcCtrl, hcAlt, hcShiftCtrl, hcShiftAlt, hcCtrlAlt,
        hcShiftCtrlAlt)
using THKInvalidKeys = Set<THKInvalidKey>;

inline constexpr UINT HKM_SETHOTKEY = WM_USER + 1;
inline constexpr UINT HKM_GETHOTKEY = WM_USER + 2;
inline constexpr UINT HKM_SETRULES = WM_USER + 3;
inline constexpr Byte HOTKEYF_SHIFT = 0x01;
inline constexpr Byte HOTKEYF_CONTROL = 0x02;
inline constexpr Byte HOTKEYF_ALT = 0x04;
inline constexpr Byte HOTKEYF_EXT = 0x08;

// A hot key control: the user presses a key combination, the control shows it as HotKey (a
// 16-bit shortcut, Menus.h).
//
// The user: a key press (WM_KEYDOWN or WM_SYSKEYDOWN) of any key but Shift, Ctrl and Alt
// themselves makes the combination of that key and the modifiers held (Shift and Ctrl from the
// keyboard state, Alt from the key data, as key messages carry them). When the kind of that
// combination (no modifier: hcNone, Shift alone: hcShift, ...) is one of InvalidKeys, the
// modifiers are replaced by Modifiers, as the common control's rules do; then HotKey becomes the
// combination and OnChange runs. Setting HotKey from the program stores it as given (no rule
// applies) and runs no event. The defaults: InvalidKeys [hcNone, hcShift], Modifiers [hkAlt],
// HotKey Alt+A (32833).
class THotKey : public TWinControl {
  QM_CLASS(THotKey, TWinControl)
 public:
  explicit THotKey(TComponent* owner);

  TShortCut GetHotKey() const noexcept { return FHotKey; }
  void SetHotKey(TShortCut value) noexcept { FHotKey = value; }
  THKInvalidKeys GetInvalidKeys() const noexcept { return FInvalidKeys; }
  void SetInvalidKeys(THKInvalidKeys v) noexcept { FInvalidKeys = v; }
  THKModifiers GetModifiers() const noexcept { return FModifiers; }
  void SetModifiers(THKModifiers v) noexcept { FModifiers = v; }
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) noexcept { FAutoSize = v; }

  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = e; }

  void WndProc(TMessage& message) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  // The user's combination (see above).
  void KeyCombination(Word key, TShiftState shift);

 private:
  TShortCut FHotKey = 0x8041;
  THKInvalidKeys FInvalidKeys{hcNone, hcShift};
  THKModifiers FModifiers{hkAlt};
  bool FAutoSize = true;
  TNotifyEvent FOnChange;
};

// ---------------------------------------------------------------------------------------------
// Toolbars.
QM_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)
QM_ENUM(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom)
using TEdgeBorders = Set<TEdgeBorder>;
QM_ENUM(TEdgeStyle, esNone, esRaised, esLowered)

// The size limits of a control (0: none).
class TSizeConstraints : public TPersistent {
  QM_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* control = nullptr) : FControl(control) {}
  void Assign(TPersistent* source) override;
  TPersistent* GetOwnerPersistent() override { return FControl; }
  int GetMaxHeight() const noexcept { return FMaxHeight; }
  void SetMaxHeight(int v) noexcept { FMaxHeight = v < 0 ? 0 : v; }
  int GetMaxWidth() const noexcept { return FMaxWidth; }
  void SetMaxWidth(int v) noexcept { FMaxWidth = v < 0 ? 0 : v; }
  int GetMinHeight() const noexcept { return FMinHeight; }
  void SetMinHeight(int v) noexcept { FMinHeight = v < 0 ? 0 : v; }
  int GetMinWidth() const noexcept { return FMinWidth; }
  void SetMinWidth(int v) noexcept { FMinWidth = v < 0 ? 0 : v; }

 private:
  TControl* FControl;
  int FMaxHeight = 0;
  int FMaxWidth = 0;
  int FMinHeight = 0;
  int FMinWidth = 0;
};

// The drag object of a docking drag (what OnStartDock hands over).
class TDragDockObject : public TBaseDragControlObject {
  QM_CLASS(TDragDockObject, TBaseDragControlObject)
 public:
  using TBaseDragControlObject::TBaseDragControlObject;
};

using TGetSiteInfoEvent = TClosure<void(TObject* Sender, TControl* DockClient,
                                        TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
using TStartDockEvent = TClosure<void(TObject* Sender, TDragDockObject*& DragObject)>;

// A button of a toolbar. Its Parent (a toolbar) lists it among its Buttons, in the order the
// buttons were put there. Bound to an action it shows the action's caption, hint, enabled,
// visible, checked (as Down) and image index, follows later changes and runs the action.
//
// The user's click (the mouse button released over it) on a tbsCheck button first toggles Down
// (a Grouped button goes down and puts the other buttons of its group up; one that is down goes
// up only with AllowAllUp), then runs Click; a separator or divider does nothing.
class TToolButton : public TGraphicControl {
  QM_CLASS(TToolButton, TGraphicControl)
 public:
  explicit TToolButton(TComponent* owner);
  // Leaves its toolbar.
  ~TToolButton() override;

  void SetParent(TWinControl* parent) override;
  TToolBar* GetToolBar() const noexcept { return FToolBar; }
  // The position among the toolbar's buttons; -1 without toolbar.
  int GetIndex() const;

  TToolButtonStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TToolButtonStyle v);
  int GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int v) noexcept { FImageIndex = v; }
  bool GetDown() const noexcept { return FDown; }
  void SetDown(bool v);
  bool GetAllowAllUp() const noexcept { return FAllowAllUp; }
  void SetAllowAllUp(bool v) noexcept { FAllowAllUp = v; }
  bool GetGrouped() const noexcept { return FGrouped; }
  void SetGrouped(bool v) noexcept { FGrouped = v; }
  bool GetIndeterminate() const noexcept { return FIndeterminate; }
  void SetIndeterminate(bool v) noexcept { FIndeterminate = v; }
  bool GetMarked() const noexcept { return FMarked; }
  void SetMarked(bool v) noexcept { FMarked = v; }
  bool GetWrap() const noexcept { return FWrap; }
  void SetWrap(bool v) noexcept { FWrap = v; }
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) noexcept { FAutoSize = v; }
  TPopupMenu* GetDropdownMenu() const noexcept { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* menu);
  TMenuItem* GetMenuItem() const noexcept { return FMenuItem; }
  void SetMenuItem(TMenuItem* item);

  void Click() override;
  void WndProc(TMessage& message) override;

 protected:
  friend class TToolBar;
  friend class TToolButtonActionLink;
  TControlActionLink* CreateActionLink() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;
  void Notification(TComponent* component, TOperation operation) override;
  void TextChanged() override;
  void VisibleChanged() override;

 private:
  void UpdateGroup();
  TToolBar* FToolBar = nullptr;
  TToolButtonStyle FStyle = tbsButton;
  int FImageIndex = -1;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FGrouped = false;
  bool FIndeterminate = false;
  bool FMarked = false;
  bool FWrap = false;
  bool FAutoSize = false;
  bool FPressed = false;
  TPopupMenu* FDropdownMenu = nullptr;
  TMenuItem* FMenuItem = nullptr;
};

// Links a tool button's Down to its action's Checked and its ImageIndex to the action's.
class TToolButtonActionLink : public TControlActionLink {
  QM_CLASS(TToolButtonActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool value) override;
  void SetImageIndex(int value) override;

 private:
  TToolButton* Button() const;
};

// A toolbar: a row of tool buttons.
//
// Layout (whenever a button comes, goes, shows, hides or changes): the visible buttons in order
// from Indent, left to right, top 0, without wrapping; a button is ButtonWidth wide (23), or,
// while ShowCaptions, the width of its caption plus 8 when that is more, and ButtonHeight high
// (22); a separator or divider keeps its own width (8 when made).
class TToolBar : public TWinControl {
  QM_CLASS(TToolBar, TWinControl)
 public:
  explicit TToolBar(TComponent* owner);
  // Forgets its buttons (their window parent frees them afterwards).
  ~TToolBar() override;

  int GetButtonCount() const noexcept { return static_cast<int>(FButtons.size()); }
  // Buttons[i]; EListError "List index out of bounds (%d)" out of range.
  TToolButton* GetButton(int index) const;
  int GetButtonWidth() const noexcept { return FButtonWidth; }
  void SetButtonWidth(int v);
  int GetButtonHeight() const noexcept { return FButtonHeight; }
  void SetButtonHeight(int v);
  TCustomImageList* GetImages() const noexcept { return FImages; }
  void SetImages(TCustomImageList* images);
  TCustomImageList* GetHotImages() const noexcept { return FHotImages; }
  void SetHotImages(TCustomImageList* images);
  TCustomImageList* GetDisabledImages() const noexcept { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* images);
  bool GetShowCaptions() const noexcept { return FShowCaptions; }
  void SetShowCaptions(bool v);
  bool GetFlat() const noexcept { return FFlat; }
  void SetFlat(bool v) noexcept { FFlat = v; }
  bool GetList() const noexcept { return FList; }
  void SetList(bool v) noexcept { FList = v; }
  bool GetWrapable() const noexcept { return FWrapable; }
  void SetWrapable(bool v) noexcept { FWrapable = v; }
  bool GetTransparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) noexcept { FTransparent = v; }
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v) noexcept { FAutoSize = v; }
  int GetIndent() const noexcept { return FIndent; }
  void SetIndent(int v);
  TEdgeBorders GetEdgeBorders() const noexcept { return FEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders v) noexcept { FEdgeBorders = v; }
  TEdgeStyle GetEdgeInner() const noexcept { return FEdgeInner; }
  void SetEdgeInner(TEdgeStyle v) noexcept { FEdgeInner = v; }
  TEdgeStyle GetEdgeOuter() const noexcept { return FEdgeOuter; }
  void SetEdgeOuter(TEdgeStyle v) noexcept { FEdgeOuter = v; }

  // Docking (the model stores what the IDE's toolbars carry; nothing docks).
  TSizeConstraints* GetConstraints() const noexcept { return FConstraints; }
  void SetConstraints(TSizeConstraints* c) { FConstraints->Assign(c); }
  bool GetDockSite() const noexcept { return FDockSite; }
  void SetDockSite(bool v) noexcept { FDockSite = v; }
  TGetSiteInfoEvent GetOnGetSiteInfo() const { return FOnGetSiteInfo; }
  void SetOnGetSiteInfo(TGetSiteInfoEvent e) { FOnGetSiteInfo = e; }
  TStartDockEvent GetOnStartDock() const { return FOnStartDock; }
  void SetOnStartDock(TStartDockEvent e) { FOnStartDock = e; }
  TEndDragEvent GetOnEndDock() const { return FOnEndDock; }
  void SetOnEndDock(TEndDragEvent e) { FOnEndDock = e; }

 protected:
  friend class TToolButton;
  void Notification(TComponent* component, TOperation operation) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 private:
  void InsertButton(TToolButton* button);
  void RemoveButton(TToolButton* button);
  void RepositionButtons();
  std::vector<TToolButton*> FButtons;
  int FButtonWidth = 23;
  int FButtonHeight = 22;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  bool FShowCaptions = false;
  bool FFlat = false;
  bool FList = false;
  bool FWrapable = true;
  bool FTransparent = false;
  bool FAutoSize = false;
  int FIndent = 0;
  TEdgeBorders FEdgeBorders{ebTop};
  TEdgeStyle FEdgeInner = esRaised;
  TEdgeStyle FEdgeOuter = esLowered;
  TSizeConstraints* FConstraints;
  bool FDockSite = false;
  bool FRepositioning = false;
  TGetSiteInfoEvent FOnGetSiteInfo;
  TStartDockEvent FOnStartDock;
  TEndDragEvent FOnEndDock;
};

// ---------------------------------------------------------------------------------------------
// Status bars.
QM_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
QM_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel : public TCollectionItem {
  QM_CLASS(TStatusPanel, TCollectionItem)
 public:
  explicit TStatusPanel(TCollection* collection = nullptr);
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override;

  const String& GetText() const noexcept { return FText; }
  void SetText(const String& text) { FText = text; }
  int GetWidth() const noexcept { return FWidth; }
  void SetWidth(int v) noexcept { FWidth = v; }
  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v) noexcept { FAlignment = v; }
  TStatusPanelBevel GetBevel() const noexcept { return FBevel; }
  void SetBevel(TStatusPanelBevel v) noexcept { FBevel = v; }
  TStatusPanelStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TStatusPanelStyle v) noexcept { FStyle = v; }

 private:
  String FText;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TCollection {
  QM_CLASS(TStatusPanels, TCollection)
 public:
  explicit TStatusPanels(TStatusBar* owner);
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
  TStatusPanel* GetItem(int index) const {
    return static_cast<TStatusPanel*>(TCollection::GetItem(index));
  }
  TStatusBar* GetOwner() const noexcept { return FOwner; }
  TPersistent* GetOwnerPersistent() override;

 private:
  TStatusBar* FOwner;
};

using TDrawPanelEvent =
    TClosure<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// A status bar (aligned to the bottom when made): panels, or one simple text while SimplePanel.
// AutoHint is kept as set; the model shows no hints.
class TStatusBar : public TWinControl {
  QM_CLASS(TStatusBar, TWinControl)
 public:
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;

  TStatusPanels* GetPanels() const noexcept { return FPanels; }
  void SetPanels(TStatusPanels* panels);
  bool GetSimplePanel() const noexcept { return FSimplePanel; }
  void SetSimplePanel(bool v) noexcept { FSimplePanel = v; }
  const String& GetSimpleText() const noexcept { return FSimpleText; }
  void SetSimpleText(const String& text) { FSimpleText = text; }
  bool GetSizeGrip() const noexcept { return FSizeGrip; }
  void SetSizeGrip(bool v) noexcept { FSizeGrip = v; }
  bool GetAutoHint() const noexcept { return FAutoHint; }
  void SetAutoHint(bool v) noexcept { FAutoHint = v; }
  TCanvas* GetCanvas() const noexcept { return FCanvas; }

  TDrawPanelEvent GetOnDrawPanel() const { return FOnDrawPanel; }
  void SetOnDrawPanel(TDrawPanelEvent e) { FOnDrawPanel = e; }

 private:
  TStatusPanels* FPanels;
  TCanvas* FCanvas;
  bool FSimplePanel = false;
  String FSimpleText;
  bool FSizeGrip = true;
  bool FAutoHint = false;
  TDrawPanelEvent FOnDrawPanel;
};

namespace ComCtrls {
// Registers the unit's classes with the component stream reader (done once when the platform
// library loads; calling it again does no harm).
void RegisterClasses();
}  // namespace ComCtrls
