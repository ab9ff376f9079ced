// The class library's Menus unit: menu items, main and popup menus, the popup list window, and
// the shortcut conversions.
//
// A menu item keeps its children in order; it belongs to its owner like any component and is a
// child of at most one parent item. Freeing an item takes it out of its parent and frees its
// children; freeing a parent frees its children. So an item owned by one component (an action)
// and inserted under another item is freed exactly once, whichever goes first.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

#include <vector>

class TMenu;
class TMenuItem;
class TCustomImageList;

QM_EXCEPTION(EMenuError, Exception)

namespace Menus {
inline constexpr const char* SMenuIndexError = "Menu index out of range";
inline constexpr const char* SMenuReinserted = "Menu inserted twice";
inline constexpr const char* SMenuNotFound = "Sub-menu is not in menu";

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

// The caption of a separator item.
inline constexpr const char* cLineCaption = "-";
// The accelerator mark of captions.
inline constexpr char cHotkeyPrefix = '&';
}  // namespace Menus

// ---------------------------------------------------------------------------------------------
// The link of a menu item to its action: the item shows the action's caption, shortcut,
// enabled, checked, visible, image index, hint, help context and runs its execute handler.
class TMenuActionLink : public TActionLink {
  QM_CLASS(TMenuActionLink, TActionLink)
 public:
  using TActionLink::TActionLink;
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsAutoCheckLinked() override;
  bool IsGroupIndexLinked() override;
  void SetCaption(const String& value) override;
  void SetChecked(bool value) override;
  void SetEnabled(bool value) override;
  void SetHelpContext(int value) override;
  void SetHint(const String& value) override;
  void SetImageIndex(int value) override;
  void SetShortCut(TShortCut value) override;
  void SetVisible(bool value) override;
  void SetAutoCheck(bool value) override;
  void SetGroupIndex(int value) override;

 protected:
  bool IsOnExecuteLinked() override;
  void SetOnExecute(const TNotifyEvent& value) override;

 private:
  TMenuItem* Item() const;
};

// ---------------------------------------------------------------------------------------------
class TMenuItem : public TComponent {
  QM_CLASS(TMenuItem, TComponent)
 public:
  explicit TMenuItem(TComponent* owner);
  // Leaves its parent, frees its children (first to last), drops its action link.
  ~TMenuItem() override;

  // Children.
  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  // Items[i]; EMenuError "Menu index out of range" out of range.
  TMenuItem* GetItem(int index) const;
  TMenuItem* operator[](int index) const { return GetItem(index); }
  void Add(TMenuItem* item);
  // Inserts `item` before position `index` (0..Count; Count appends). EMenuError "Menu index out
  // of range" for another index, "Menu inserted twice" for an item that has a parent already.
  void Insert(int index, TMenuItem* item);
  // Takes the child out (not freed); EMenuError "Sub-menu is not in menu" for another item.
  void Remove(TMenuItem* item);
  // Takes child `index` out without freeing it, as the class library does; "Menu index out of
  // range" out of range.
  void Delete(int index);
  // Frees every child.
  void Clear();
  int IndexOf(const TMenuItem* item) const noexcept;
  // The first child whose caption, accelerator marks ignored, equals `caption` ignoring case.
  TMenuItem* Find(const String& caption) const;
  TMenuItem* GetParent() const noexcept { return FParent; }
  // The position among the parent's children; -1 without parent. Setting moves the item
  // (clamped to the parent's range).
  int GetMenuIndex() const;
  void SetMenuIndex(int index);
  // The menu (main or popup) whose item tree holds this item, or null.
  TMenu* GetParentMenu() const;
  bool IsLine() const { return FCaption == Menus::cLineCaption; }

  // Runs the item: when enabled, toggles Checked for AutoCheck, then runs OnClick when it is
  // not the action's own execute handler, else the action, else OnClick.
  virtual void Click();
  // Runs the action's update (what the class library does before a menu shows).
  void InitiateAction();

  const String& GetCaption() const noexcept { return FCaption; }
  void SetCaption(const String& caption);
  bool GetChecked() const noexcept { return FChecked; }
  void SetChecked(bool checked);
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool enabled);
  bool GetVisible() const noexcept { return FVisible; }
  void SetVisible(bool visible);
  bool GetDefault() const noexcept { return FDefault; }
  void SetDefault(bool v);
  bool GetRadioItem() const noexcept { return FRadioItem; }
  void SetRadioItem(bool v);
  bool GetAutoCheck() const noexcept { return FAutoCheck; }
  void SetAutoCheck(bool v);
  Byte GetGroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(Byte v);
  int GetHelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int v);
  const String& GetHint() const noexcept { return FHint; }
  void SetHint(const String& hint);
  TImageIndex GetImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(TImageIndex index);
  TShortCut GetShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut shortCut);
  // The image list of the children's images; free notification clears it.
  TCustomImageList* GetSubMenuImages() const noexcept { return FSubMenuImages; }
  void SetSubMenuImages(TCustomImageList* images);
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* bitmap);

  // The action: assigning links the item (taking the action's state, or during loading only
  // the parts the item left at their defaults) and asks free notification; null unlinks.
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* action);
  TMenuActionLink* GetActionLink() const noexcept { return FActionLink; }

  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = handler; }

  // The item's command number (unique while it exists; WM_COMMAND's WParam) and the handle of
  // its submenu (unique, made on first use).
  Word GetCommand() const noexcept { return FCommand; }
  HMENU GetHandle() const;

  // Streaming: an item is written inside its parent item (or its menu for the top level).
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  friend class TMenu;
  friend class TMenuActionLink;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  void DoActionChange(TObject* sender);
  virtual void MenuChanged();

 private:
  void CheckIndex(int index) const;
  void UncheckGroupSiblings();
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on a menu's root item only
  String FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FDefault = false;
  bool FRadioItem = false;
  bool FAutoCheck = false;
  Byte FGroupIndex = 0;
  int FHelpContext = 0;
  String FHint;
  TImageIndex FImageIndex = -1;
  TShortCut FShortCut = 0;
  TCustomImageList* FSubMenuImages = nullptr;
  TBitmap* FBitmap = nullptr;
  TMenuActionLink* FActionLink = nullptr;
  TNotifyEvent FOnClick;
  Word FCommand = 0;
  mutable HMENU FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------
enum TFindItemKind { fkCommand, fkHandle, fkShortCut };

class TMenu : public TComponent {
  QM_CLASS(TMenu, TComponent)
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;

  // The root item: its children are the menu's top-level items. Owned by the menu.
  TMenuItem* GetItems() const noexcept { return FItems; }
  TCustomImageList* GetImages() const noexcept { return FImages; }
  void SetImages(TCustomImageList* images);
  HMENU GetHandle() const { return FItems->GetHandle(); }

  // The item anywhere in the tree with that command number, submenu handle or shortcut; null
  // when none.
  TMenuItem* FindItem(std::uintptr_t value, TFindItemKind kind) const;
  // Clicks the item with that command number; false when none.
  bool DispatchCommand(Word command);
  // Runs the update of the submenu of that handle before it opens; false when none.
  bool DispatchPopup(HMENU handle);
  // Clicks the enabled, visible item holding that shortcut (its action's update first); false
  // when none.
  bool IsShortCut(TShortCut shortCut);

  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
};

class TMainMenu : public TMenu {
  QM_CLASS(TMainMenu, TMenu)
 public:
  explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
  // The accelerator table an in-place OLE server gets: the shortcuts of the top-level items
  // whose GroupIndex is one of `groups` and of every item below them. The model keeps no Windows accelerator
  // tables: `accelTable` is null and `accelCount` the number of entries the table would hold.
  void GetOle2AcceleratorTable(HANDLE& accelTable, int& accelCount,
                               const std::vector<int>& groups) const;
  bool GetAutoMerge() const noexcept { return FAutoMerge; }
  void SetAutoMerge(bool v) noexcept { FAutoMerge = v; }

 private:
  bool FAutoMerge = false;
};

QM_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

class TPopupMenu : public TMenu {
  QM_CLASS(TPopupMenu, TMenu)
 public:
  // Enters the menu in the popup list.
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;

  // Shows the menu at screen point (x, y): runs OnPopup, sends WM_ENTERMENULOOP through the
  // popup list window's procedure (so a replaced procedure sees every menu loop start and may
  // change the menu), asks the host which item the user picks (QMHostHooks), sends
  // WM_EXITMENULOOP, and posts the chosen item's WM_COMMAND to the popup list window: the
  // item's click runs when the message loop delivers it (Application->ProcessMessages), as in
  // the class library. Nothing is chosen when no host answers.
  virtual void Popup(int x, int y);
  TPoint GetPopupPoint() const noexcept { return FPopupPoint; }
  // The control (or other component) the menu was last shown for; free notification clears it.
  TComponent* GetPopupComponent() const noexcept { return FPopupComponent; }
  void SetPopupComponent(TComponent* component);
  bool GetAutoPopup() const noexcept { return FAutoPopup; }
  void SetAutoPopup(bool v) noexcept { FAutoPopup = v; }
  TPopupAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TPopupAlignment v) noexcept { FAlignment = v; }
  int GetHelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int v) noexcept { FHelpContext = v; }

  TNotifyEvent GetOnPopup() const { return FOnPopup; }
  void SetOnPopup(TNotifyEvent handler) { FOnPopup = handler; }

 protected:
  virtual void DoPopup(TObject* sender);
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TPoint FPopupPoint;
  TComponent* FPopupComponent = nullptr;
  bool FAutoPopup = true;
  TPopupAlignment FAlignment = paLeft;
  int FHelpContext = 0;
  TNotifyEvent FOnPopup;
};

// The class library's popup list: the list of every popup menu that exists (in creation order)
// and one window of the model that owns the popup menus' loops. Its window procedure (replaceable
// through Windows::SetWindowProc on GetWindow()) receives, for every popup shown,
// WM_ENTERMENULOOP, WM_INITMENUPOPUP (which runs the menu's item updates), WM_EXITMENULOOP and
// the chosen item's WM_COMMAND, which it hands to the popup menus in turn (DispatchCommand)
// until one takes it. The model's choice: the window is made on first use and kept for the life
// of the list (the class library frees it while no popup menu exists), so a procedure installed
// before the first popup menu is made stays in place.
class TPopupList : public TList {
  QM_CLASS(TPopupList, TList)
 public:
  TPopupList();
  ~TPopupList() override;
  HWND GetWindow();
  void Add(TPopupMenu* menu);
  void Remove(TPopupMenu* menu);
  TPopupMenu* GetMenu(int index) const { return static_cast<TPopupMenu*>(Get(index)); }

 protected:
  virtual void WndProc(TMessage& message);

 private:
  void MainWndProc(TMessage& message);
  HWND FWindow = nullptr;
};

// The one popup list of the class library (made with the platform, lives as long as it).
extern TPopupList* PopupList;

// ---------------------------------------------------------------------------------------------
// Shortcut conversions.
//
// ShortCutToText names the key and puts the modifiers before it in the order "Shift+", "Ctrl+",
// "Alt+" ("Ctrl+Alt+N", "Shift+F12"). Key names: "BkSp", "Tab", "Enter", "Esc", "Space",
// "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del", the letters and
// digits themselves, "F1".."F24", and, for the keys the class library names through the keyboard
// layout, the model's fixed (US) layout names: "Num 0".."Num 9", "Num *", "Num +", "Num -",
// "Num Del", "Num /", ";", "=", ",", "-", ".", "/", "`", "[", "\", "]", "'", "Pause",
// "Caps Lock", "Num Lock", "Scroll Lock", "Print Screen", "Application", "Help", "Clear". A key
// without a name gives "". The numeric keypad's digits have names of their own ("Num 5", not
// "5"), so that every text ShortCutToText gives converts back to the same shortcut.
//
// TextToShortCut reads any number of modifiers in any order and case ("Shift+", "Ctrl+", "^",
// "Alt+"), then a key name (ignoring case); 0 for an empty key or an unknown name ("None").
namespace Menus {
// The shortcut of a key with modifiers (0 when the key does not fit in the low byte).
TShortCut ShortCut(Word key, TShiftState shift);
// The key and modifiers of a shortcut.
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);
String ShortCutToText(TShortCut shortCut);
TShortCut TextToShortCut(const String& text);
// The caption without its accelerator marks ("&&" stands for one "&").
String StripHotkey(const String& caption);
// The accelerator character of a caption (upper case), or 0.
char GetHotkey(const String& caption);
// A new item (owned by nobody) with the caption, shortcut, checked, enabled state, click handler,
// help context and name given.
TMenuItem* NewItem(const String& caption, TShortCut shortCut, bool checked, bool enabled,
                   TNotifyEvent onClick, int helpContext, const String& name);
TMenuItem* NewLine();
}  // namespace Menus
