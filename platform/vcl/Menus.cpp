/*
 * Keeps trees of menu items and turns a command number, a submenu handle or a shortcut into a
 * click on the item that holds it. Items draw their numbers from one process-wide pool, and a menu
 * searches the tree under its root item for them. Popup menus also enter a process-wide list,
 * whose window receives the command posted after a choice and offers it to the menus in turn. An
 * action reaches its item through a link that passes on a new value only while item and action
 * still agree on the old one. Event handlers may free items or menus, so the dispatch and popup
 * paths look their pointers up again before going on.
 */
#include "vcl/Menus.h"

#include "vcl/ImgList.h"
#include "vcl/QMHostHooks.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <set>

QM_DEFINE_CLASS(EMenuError)
QM_DEFINE_CLASS(TMenuActionLink)
QM_DEFINE_CLASS(TMenuItem, QM_PUBLISHED(TMenuItem, Action, GetAction, SetAction),
                QM_PUBLISHED_DEFAULT(TMenuItem, AutoCheck, GetAutoCheck, SetAutoCheck, false),
                QM_PUBLISHED(TMenuItem, Bitmap, GetBitmap, SetBitmap),
                QM_PUBLISHED(TMenuItem, Caption, GetCaption, SetCaption),
                QM_PUBLISHED_DEFAULT(TMenuItem, Checked, GetChecked, SetChecked, false),
                QM_PUBLISHED_DEFAULT(TMenuItem, Default, GetDefault, SetDefault, false),
                QM_PUBLISHED_DEFAULT(TMenuItem, Enabled, GetEnabled, SetEnabled, true),
                QM_PUBLISHED_DEFAULT(TMenuItem, GroupIndex, GetGroupIndex, SetGroupIndex, 0),
                QM_PUBLISHED_DEFAULT(TMenuItem, HelpContext, GetHelpContext, SetHelpContext, 0),
                QM_PUBLISHED(TMenuItem, Hint, GetHint, SetHint),
                QM_PUBLISHED_DEFAULT(TMenuItem, ImageIndex, GetImageIndex, SetImageIndex, -1),
                QM_PUBLISHED_DEFAULT(TMenuItem, RadioItem, GetRadioItem, SetRadioItem, false),
                QM_PUBLISHED_DEFAULT(TMenuItem, ShortCut, GetShortCut, SetShortCut, 0),
                QM_PUBLISHED(TMenuItem, SubMenuImages, GetSubMenuImages, SetSubMenuImages),
                QM_PUBLISHED_DEFAULT(TMenuItem, Visible, GetVisible, SetVisible, true),
                QM_PUBLISHED(TMenuItem, OnClick, GetOnClick, SetOnClick))
QM_DEFINE_CLASS(TMenu, QM_PUBLISHED(TMenu, Images, GetImages, SetImages))
QM_DEFINE_CLASS(TMainMenu, QM_PUBLISHED_DEFAULT(TMainMenu, AutoMerge, GetAutoMerge, SetAutoMerge, false))
QM_DEFINE_CLASS(TPopupMenu, QM_PUBLISHED_DEFAULT(TPopupMenu, Alignment, GetAlignment, SetAlignment, paLeft),
                QM_PUBLISHED_DEFAULT(TPopupMenu, AutoPopup, GetAutoPopup, SetAutoPopup, true),
                QM_PUBLISHED_DEFAULT(TPopupMenu, HelpContext, GetHelpContext, SetHelpContext, 0),
                QM_PUBLISHED(TPopupMenu, OnPopup, GetOnPopup, SetOnPopup))
QM_DEFINE_CLASS(TPopupList)

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
// The comma operator turns the call into the value true, so the registration runs as part of
// initialising this constant.
const bool registeredClasses = (Classes::RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()}), true);
}  // namespace

// Popup menus add themselves on construction and remove themselves on destruction, so none may be
// created before this line has run. As the list is not destroyed at exit, a menu that ends late
// can still remove itself.
TPopupList* PopupList = new TPopupList;  // lives as long as the process

namespace {

constexpr const char* SMenuInsertedIntoItself = "A menu item cannot be inserted into itself";

// Command numbers in use: each item holds one from its creation to its end.
struct CommandPool {
  // Holds the numbers of living items. Zero is never put in, as it stands for "no command".
  std::set<Word> Used;
  // The number tried last. The search goes on from here, so a released number is not given out
  // again until the count comes round to it, and a late command for a freed item does not soon hit
  // a new one.
  Word Last = 0;
};
// Built on the first call, so items created during static initialisation find it ready whatever
// the order of the units.
CommandPool& Commands() {
  static auto* pool = new CommandPool;  // lives as long as the process
  return *pool;
}

Word NewCommand() {
  CommandPool& pool = Commands();
  // Every number taken: said at once, not after trying each of them for every new item.
  if (pool.Used.size() >= 0xFFFF) return 0;
  // With Last at 7 and 8 and 9 in use, the loop tries 8 and 9 and returns 10. The check above
  // leaves at least one number free, and this many steps visit them all.
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    // Wraps from 0xFFFF to 1, stepping over 0.
    pool.Last = static_cast<Word>(pool.Last == 0xFFFF ? 1 : pool.Last + 1);
    if (pool.Used.insert(pool.Last).second) return pool.Last;
  }
  return 0;  // every number taken: the item has none and no command reaches it
}

// An item created while the pool was full holds 0 and has nothing to give back.
void ReleaseCommand(Word command) {
  if (command) Commands().Used.erase(command);
}

// The counter behind GetHandle. It starts above 0xFFFF, so a handle never equals a command number,
// and it only counts up, so a freed item's handle is not given to another.
std::uintptr_t& NextMenuHandle() {
  static std::uintptr_t next = 0x20000;
  return next;
}

// Looks at the item first, then at its children in order, and stops at the first match. A
// predicate that always answers false makes this a walk over the whole branch. The predicate must
// not change the tree, and the recursion goes as deep as the tree does.
template <class F>
TMenuItem* FindInTree(TMenuItem* item, F match) {
  if (match(item)) return item;
  for (int i = 0; i < item->GetCount(); ++i)
    if (TMenuItem* found = FindInTree(item->GetItem(i), match)) return found;
  return nullptr;
}

// True when `item` is `root` or one of its descendants. Walks down from `root` and only
// compares the pointer, so `item` may be an item freed meanwhile.
bool TreeHolds(TMenuItem* root, const TMenuItem* item) {
  // A null root holds nothing; this is the case once a menu's destructor has cleared FItems.
  return root && FindInTree(root, [&](TMenuItem* i) { return i == item; }) != nullptr;
}

// True when `root` is `item` or one of its ancestors (both alive).
bool IsAncestorOrSelf(const TMenuItem* root, const TMenuItem* item) {
  for (const TMenuItem* p = item; p; p = p->GetParent())
    if (p == root) return true;
  return false;
}

struct KeyName {
  Word Key;
  const char* Name;
};

// The key names of ShortCutToText and TextToShortCut (see Menus.h); letters, digits, the
// numeric keypad and the function keys are added by KeyNameOf.
constexpr KeyName KeyNames[] = {
    {0x08, "BkSp"},       {0x09, "Tab"},         {0x0C, "Clear"},       {0x0D, "Enter"},
    {0x13, "Pause"},      {0x14, "Caps Lock"},   {0x1B, "Esc"},         {0x20, "Space"},
    {0x21, "PgUp"},       {0x22, "PgDn"},        {0x23, "End"},         {0x24, "Home"},
    {0x25, "Left"},       {0x26, "Up"},          {0x27, "Right"},       {0x28, "Down"},
    {0x2C, "Print Screen"}, {0x2D, "Ins"},       {0x2E, "Del"},         {0x2F, "Help"},
    {0x5D, "Application"}, {0x6A, "Num *"},      {0x6B, "Num +"},       {0x6D, "Num -"},
    {0x6E, "Num Del"},    {0x6F, "Num /"},       {0x90, "Num Lock"},    {0x91, "Scroll Lock"},
    {0xBA, ";"},          {0xBB, "="},           {0xBC, ","},           {0xBD, "-"},
    {0xBE, "."},          {0xBF, "/"},           {0xC0, "`"},           {0xDB, "["},
    {0xDC, "\\"},         {0xDD, "]"},           {0xDE, "'"},
};

struct Modifier {
  const char* Text;
  TShortCut Bit;
};
// In the order ShortCutToText writes them; TextToShortCut reads them in any order.
constexpr Modifier Modifiers[] = {
    {"Shift+", Menus::scShift},
    {"Ctrl+", Menus::scCtrl},
    {"Alt+", Menus::scAlt},
};

// An empty result means that the key has no name, and both text conversions rely on that. Digits
// and capital letters have key codes equal to their characters, so the code is itself the text.
String KeyNameOf(Byte key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return String(1, static_cast<char>(key));
  // The fifth key after VK_NUMPAD0 gives '0' + 5, hence "Num 5".
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + String(1, static_cast<char>('0' + key - VK_NUMPAD0));
  // The offset counts from 0 and the names from 1: VK_F1 + 11 gives "F12".
  if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
  for (const KeyName& k : KeyNames)
    if (k.Key == key) return k.Name;
  return String();
}

}  // namespace

// =============================================================================================
namespace Menus {

// A key code must fit in one byte, because the modifier bits share the same value. A larger code
// gives 0, no shortcut at all, rather than a wrong one.
TShortCut ShortCut(Word key, TShiftState shift) {
  if (key > 0xFF) return 0;
  TShortCut result = key;
  if (shift.Contains(ssShift)) result |= scShift;
  if (shift.Contains(ssCtrl)) result |= scCtrl;
  if (shift.Contains(ssAlt)) result |= scAlt;
  return result;
}

// Takes apart what ShortCut put together. The shift state is reset first, so nothing the caller
// had in it survives; a shortcut of 0 gives key 0 and an empty state.
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
  key = static_cast<Word>(shortCut & ~(scShift | scCtrl | scAlt));
  shift = TShiftState();
  if (shortCut & scShift) shift << ssShift;
  if (shortCut & scCtrl) shift << ssCtrl;
  if (shortCut & scAlt) shift << ssAlt;
}

String ShortCutToText(TShortCut shortCut) {
  String name = KeyNameOf(static_cast<Byte>(shortCut & 0xFF));
  // Without a key name the modifiers are dropped too, so the text is never a bare "Ctrl+".
  if (name.empty()) return String();
  String result;
  // The table fixes the order: Ctrl, Shift and the key 'S' give "Shift+Ctrl+S" however the bits
  // were combined.
  for (const Modifier& m : Modifiers)
    if (shortCut & m.Bit) result += m.Text;
  return result + name;
}

// Reads modifiers off the front until none fits, then takes the rest as one key name, ignoring
// case. For "ctrl+shift+s" the position moves to 5, then 11, and "s" is left, giving scCtrl,
// scShift and 0x53. An unknown name gives 0, even after valid modifiers.
TShortCut TextToShortCut(const String& text) {
  TShortCut shift = 0;
  size_t pos = 0;
  // Moves the position only when the prefix matches. It never passes the end of the text, so the
  // unsigned subtraction cannot wrap.
  auto front = [&](const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (text.size() - pos < n || !SysUtils::SameText(text.substr(pos, n), prefix)) return false;
    pos += n;
    return true;
  };
  for (;;) {
    if (front("Shift+"))
      shift |= scShift;
    else if (front("^") || front("Ctrl+"))
      shift |= scCtrl;
    else if (front("Alt+"))
      shift |= scAlt;
    else
      break;
  }
  String key = text.substr(pos);
  // Needed before the search: key codes without a name yield an empty string, which an empty key
  // would match.
  if (key.empty()) return 0;
  // Searches KeyNameOf backwards, so both directions share one set of names. Should two codes have
  // the same name, the lower one wins.
  for (int k = 1; k <= 0xFF; ++k)
    if (SysUtils::SameText(key, KeyNameOf(static_cast<Byte>(k))))
      return static_cast<TShortCut>(k | shift);
  return 0;
}

// Gives the caption as displayed: "Save && E&xit" becomes "Save & Exit".
String StripHotkey(const String& caption) {
  String result;
  result.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == cHotkeyPrefix) {
      ++i;  // "&&" stands for "&"; "&x" for "x"
      // A single "&" at the very end has no character to mark and is dropped.
      if (i >= caption.size()) break;
    }
    result += caption[i];
  }
  return result;
}

// Answers the marked character in upper case, or 0 if there is none. In "A && &b" the pair is
// skipped as a whole, so its second "&" is not taken for a prefix and the answer is 'B'. The bound
// i + 1 < size also copes with an empty caption and a trailing "&".
char GetHotkey(const String& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == cHotkeyPrefix) {
      if (caption[i + 1] != cHotkeyPrefix) return SysUtils::UpperCase(String(1, caption[i + 1]))[0];
      ++i;
    }
  return 0;
}

// The new item has no owner and no parent, so the caller must free it or insert it into a menu.
TMenuItem* NewItem(const String& caption, TShortCut shortCut, bool checked, bool enabled,
                   TNotifyEvent onClick, int helpContext, const String& name) {
  auto* item = new TMenuItem(nullptr);
  try {
    // Setting the name may throw, and nobody else knows the item yet, so it is freed before the
    // exception goes on.
    item->SetName(name);
  } catch (...) {
    delete item;
    throw;
  }
  item->SetCaption(caption);
  item->SetShortCut(shortCut);
  item->SetOnClick(onClick);
  item->SetHelpContext(helpContext);
  item->SetChecked(checked);
  item->SetEnabled(enabled);
  return item;
}

// Like the result of NewItem, the separator has no owner.
TMenuItem* NewLine() {
  auto* item = new TMenuItem(nullptr);
  item->SetCaption(cLineCaption);
  return item;
}

}  // namespace Menus

// =============================================================================================
TMenuItem* TMenuActionLink::Item() const { return static_cast<TMenuItem*>(FClient); }

// Linked means that the item still shows the action's own caption. If the action says "Open" and
// the item was renamed "Open file", the link is broken for the caption alone, and later changes
// leave it as it is. The tests below follow the same pattern for their own property.
bool TMenuActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && Item()->GetCaption() == CustomAction()->GetCaption();
}
bool TMenuActionLink::IsCheckedLinked() {
  return TActionLink::IsCheckedLinked() && Item()->GetChecked() == CustomAction()->GetChecked();
}
bool TMenuActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && Item()->GetEnabled() == CustomAction()->GetEnabled();
}
bool TMenuActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() &&
         Item()->GetHelpContext() == CustomAction()->GetHelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && Item()->GetHint() == CustomAction()->GetHint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() &&
         Item()->GetImageIndex() == CustomAction()->GetImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  return TActionLink::IsShortCutLinked() &&
         Item()->GetShortCut() == CustomAction()->GetShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && Item()->GetVisible() == CustomAction()->GetVisible();
}
bool TMenuActionLink::IsAutoCheckLinked() {
  return TActionLink::IsAutoCheckLinked() &&
         Item()->GetAutoCheck() == CustomAction()->GetAutoCheck();
}
// The group index counts only for radio items, as in ActionChange.
bool TMenuActionLink::IsGroupIndexLinked() {
  return TActionLink::IsGroupIndexLinked() && Item()->GetRadioItem() &&
         Item()->GetGroupIndex() == CustomAction()->GetGroupIndex();
}
// Needs only an action with an OnExecute, not a custom action, so it compares with FAction
// directly.
bool TMenuActionLink::IsOnExecuteLinked() {
  return FAction && Item()->GetOnClick() == FAction->GetOnExecute();
}

// Must be called while the action still holds its old value: the link test compares against that,
// and would fail once the action had the new one. The other setters depend on the same order.
void TMenuActionLink::SetCaption(const String& value) {
  if (IsCaptionLinked()) Item()->SetCaption(value);
}
void TMenuActionLink::SetChecked(bool value) {
  if (IsCheckedLinked()) Item()->SetChecked(value);
}
void TMenuActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) Item()->SetEnabled(value);
}
void TMenuActionLink::SetHelpContext(int value) {
  if (IsHelpContextLinked()) Item()->SetHelpContext(value);
}
void TMenuActionLink::SetHint(const String& value) {
  if (IsHintLinked()) Item()->SetHint(value);
}
void TMenuActionLink::SetImageIndex(int value) {
  if (IsImageIndexLinked()) Item()->SetImageIndex(value);
}
void TMenuActionLink::SetShortCut(TShortCut value) {
  if (IsShortCutLinked()) Item()->SetShortCut(value);
}
void TMenuActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) Item()->SetVisible(value);
}
void TMenuActionLink::SetAutoCheck(bool value) {
  if (IsAutoCheckLinked()) Item()->SetAutoCheck(value);
}
void TMenuActionLink::SetGroupIndex(int value) {
  if (IsGroupIndexLinked()) Item()->SetGroupIndex(static_cast<Byte>(value));
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) Item()->SetOnClick(value);
}

// =============================================================================================
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(NewCommand()) {}

TMenuItem::~TMenuItem() {
  // Marks this item as being destroyed before its children go, so that they do not call
  // MenuChanged on it as they leave.
  Destroying();
  if (FParent) {
    // Searched from the end: children mostly go last first.
    auto& siblings = FParent->FItems;
    auto at = std::find(siblings.rbegin(), siblings.rend(), this);
    // The base of a reverse iterator points one place further on, hence the std::next: in [a, b,
    // c] with `at` on b, this erases b and not c.
    if (at != siblings.rend()) siblings.erase(std::next(at).base());
    TMenuItem* parent = FParent;
    FParent = nullptr;
    if (!parent->GetComponentState().Contains(csDestroying)) parent->MenuChanged();
  }
  // The branch below goes bottom up, each item freed once it has no children, along a path
  // kept here rather than on the call stack: a branch of any depth is freed, each item in
  // constant time.
  std::vector<TMenuItem*> path{this};
  // Goes down to a last child without children and deletes it; its destructor takes it out of its
  // parent's FItems, which is what moves the loop on. For children A and B, with C under B, the
  // order is C, B, A. Since each item is childless when deleted, its own destructor has nothing to
  // descend into.
  while (!path.empty()) {
    TMenuItem* top = path.back();
    if (!top->FItems.empty()) {
      path.push_back(top->FItems.back());
      continue;
    }
    path.pop_back();
    // This item ends the path but is already in its destructor, so it must not be deleted again.
    if (top != this) delete top;
  }
  delete FActionLink;
  FActionLink = nullptr;
  delete FBitmap;
  ReleaseCommand(FCommand);
}

void TMenuItem::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw EMenuError(Menus::SMenuIndexError);
}

TMenuItem* TMenuItem::GetItem(int index) const {
  CheckIndex(index);
  return FItems[static_cast<size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(GetCount(), item); }

// A null item is ignored, and one that already has a parent must be removed there first. An index
// equal to the count appends. All checks come before the first change, so a refused insertion
// leaves both items as they were.
void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  if (item->FParent) throw EMenuError(Menus::SMenuReinserted);
  // An item inserted under itself or under one of its own children would make a cycle that
  // no walk or destruction could end. An item without children can only be this one; only one
  // with children needs the walk up from here, which the depth of this item bounds.
  if (item == this || (!item->FItems.empty() && IsAncestorOrSelf(item, this)))
    throw EMenuError(SMenuInsertedIntoItself);
  if (index < 0 || index > GetCount()) throw EMenuError(Menus::SMenuIndexError);
  // The list grows before FParent is set: if the insertion runs out of memory, the item does not
  // name a parent that lacks it.
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  MenuChanged();
}

void TMenuItem::Remove(TMenuItem* item) {
  int index = IndexOf(item);
  if (index < 0) throw EMenuError(Menus::SMenuNotFound);
  Delete(index);
}

// Only detaches the item, which stays alive with its children; freeing it is up to the caller or
// its owner.
void TMenuItem::Delete(int index) {
  CheckIndex(index);
  TMenuItem* item = FItems[static_cast<size_t>(index)];
  FItems.erase(FItems.begin() + index);
  // Without this, Insert would refuse the item anywhere else.
  item->FParent = nullptr;
  MenuChanged();
}

// Frees the children, unlike Delete. Each destructor takes its item out of FItems, which ends the
// loop.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const noexcept {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Searches the direct children only and ignores case and hotkey marks, so "open" finds "&Open".
// The first match wins.
TMenuItem* TMenuItem::Find(const String& caption) const {
  String wanted = Menus::StripHotkey(caption);
  for (TMenuItem* item : FItems)
    if (SysUtils::SameText(wanted, Menus::StripHotkey(item->FCaption))) return item;
  return nullptr;
}

int TMenuItem::GetMenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

void TMenuItem::SetMenuIndex(int index) {
  if (!FParent) return;
  // Kept in a local because Remove clears FParent.
  TMenuItem* parent = FParent;
  // Among four siblings, 9 becomes 3 and -2 becomes 0. After Remove three are left, so 3 is still
  // a valid place for Insert: the end.
  index = std::clamp(index, 0, parent->GetCount() - 1);
  if (index == GetMenuIndex()) return;
  parent->Remove(this);
  parent->Insert(index, this);
}

// Only a root item has FMenu set, so the walk goes right to the top. A branch that is in no menu
// gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->FParent) item = item->FParent;
  return item->FMenu;
}

// A handler of the item's own goes before the action. If OnClick equals the action's OnExecute, or
// is empty, the action runs through the link instead, so the shared handler is not called directly
// here.
void TMenuItem::Click() {
  if (!FEnabled) return;
  TBasicAction* action = GetAction();
  auto* customAction = dynamic_cast<TCustomAction*>(action);
  // An action with AutoCheck set is left to handle the check mark itself.
  if (FAutoCheck && !(customAction && customAction->GetAutoCheck())) SetChecked(!FChecked);
  if (FOnClick && action && !(FOnClick == action->GetOnExecute())) {
    // The handler runs from a copy, since it may replace OnClick or free the item; nothing here
    // touches the item afterwards.
    TNotifyEvent handler = FOnClick;
    handler(this);
  } else if (FActionLink && action) {
    FActionLink->Execute(this);
  } else if (FOnClick) {
    TNotifyEvent handler = FOnClick;
    handler(this);
  }
}

void TMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

void TMenuItem::SetCaption(const String& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  MenuChanged();
}

// Clears the other checked radio items with the same group index under this parent. Unchecking
// does not lead back here, so there is no recursion. The list is copied so that the loop does not
// depend on it staying unchanged during the calls.
void TMenuItem::UncheckGroupSiblings() {
  if (!FParent || !FRadioItem) return;
  std::vector<TMenuItem*> siblings = FParent->FItems;
  for (TMenuItem* s : siblings)
    if (s != this && s->FRadioItem && s->FGroupIndex == FGroupIndex) s->SetChecked(false);
}

// Unchecking an item checks no other, so a radio group may end up with none checked.
void TMenuItem::SetChecked(bool checked) {
  if (checked == FChecked) return;
  FChecked = checked;
  if (checked) UncheckGroupSiblings();
  MenuChanged();
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  MenuChanged();
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  MenuChanged();
}

void TMenuItem::SetDefault(bool v) {
  if (v == FDefault) return;
  // Writes the siblings' fields directly, so that the whole switch is reported by the one
  // MenuChanged below.
  if (v && FParent)
    for (TMenuItem* s : FParent->FItems) s->FDefault = false;
  FDefault = v;
  MenuChanged();
}

void TMenuItem::SetRadioItem(bool v) {
  if (v == FRadioItem) return;
  FRadioItem = v;
  // An item that is already checked becomes part of a radio group here, so the others in that
  // group have to give way.
  if (FChecked) UncheckGroupSiblings();
  MenuChanged();
}

void TMenuItem::SetAutoCheck(bool v) { FAutoCheck = v; }

void TMenuItem::SetGroupIndex(Byte v) {
  if (v == FGroupIndex) return;
  FGroupIndex = v;
  // The item keeps its check mark in the new group and clears the one found there; its old group
  // is left without it.
  if (FChecked) UncheckGroupSiblings();
  MenuChanged();
}

void TMenuItem::SetHelpContext(int v) { FHelpContext = v; }

void TMenuItem::SetHint(const String& hint) { FHint = hint; }

void TMenuItem::SetImageIndex(TImageIndex index) {
  if (index == FImageIndex) return;
  FImageIndex = index;
  MenuChanged();
}

void TMenuItem::SetShortCut(TShortCut shortCut) {
  if (shortCut == FShortCut) return;
  FShortCut = shortCut;
  MenuChanged();
}

// The list is not owned. FreeNotification has it announce its end, upon which Notification clears
// the pointer.
void TMenuItem::SetSubMenuImages(TCustomImageList* images) {
  if (images == FSubMenuImages) return;
  FSubMenuImages = images;
  if (images) images->FreeNotification(this);
  MenuChanged();
}

// Creates the bitmap on first request, so the result is never null; the item owns it and frees it
// in its destructor.
TBitmap* TMenuItem::GetBitmap() {
  if (!FBitmap) FBitmap = new TBitmap;
  return FBitmap;
}

void TMenuItem::SetBitmap(TBitmap* bitmap) { GetBitmap()->Assign(bitmap); }

TBasicAction* TMenuItem::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

// A null action drops the link, but the item keeps the values it had taken over.
void TMenuItem::SetAction(TBasicAction* action) {
  if (!action) {
    delete FActionLink;
    FActionLink = nullptr;
    return;
  }
  if (!FActionLink) FActionLink = new TMenuActionLink(this);
  FActionLink->SetAction(action);
  FActionLink->OnChange = TNotifyEvent(this, &TMenuItem::DoActionChange);
  // While the action is still loading, only values the item has left at their defaults are taken
  // over; otherwise the action overwrites them all.
  ActionChange(action, action->GetComponentState().Contains(csLoading));
  action->FreeNotification(this);
}

// With checkDefaults set, a value the item has changed itself is kept: a caption "Open" stays,
// while an empty hint is filled from the action. Without it everything is copied, the group index
// only for radio items. Senders other than custom actions are ignored.
void TMenuItem::ActionChange(TObject* sender, bool checkDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(sender);
  if (!a) return;
  if (!checkDefaults || !FAutoCheck) SetAutoCheck(a->GetAutoCheck());
  if (!checkDefaults || FCaption.empty()) SetCaption(a->GetCaption());
  if (!checkDefaults || !FChecked) SetChecked(a->GetChecked());
  if (!checkDefaults || FEnabled) SetEnabled(a->GetEnabled());
  if (!checkDefaults || FHelpContext == 0) SetHelpContext(a->GetHelpContext());
  if (!checkDefaults || FHint.empty()) SetHint(a->GetHint());
  if (FRadioItem && (!checkDefaults || FGroupIndex == 0))
    SetGroupIndex(static_cast<Byte>(a->GetGroupIndex()));
  if (!checkDefaults || FImageIndex == -1) SetImageIndex(a->GetImageIndex());
  if (!checkDefaults || FShortCut == Menus::scNone) SetShortCut(a->GetShortCut());
  if (!checkDefaults || FVisible) SetVisible(a->GetVisible());
  if (!checkDefaults || !FOnClick) SetOnClick(a->GetOnExecute());
}

// Ignores a sender that is no longer this item's action.
void TMenuItem::DoActionChange(TObject* sender) {
  if (sender && sender == GetAction()) ActionChange(sender, false);
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // A freed action has detached the link already; drop the link object with it.
  if (FActionLink && (FActionLink->GetAction() == component || !FActionLink->GetAction())) {
    delete FActionLink;
    FActionLink = nullptr;
  }
  if (component == FSubMenuImages) FSubMenuImages = nullptr;
}

void TMenuItem::Loaded() {
  TComponent::Loaded();
  // By now the item's stored properties have been read, so the action only fills in those left at
  // their defaults.
  if (TBasicAction* action = GetAction()) ActionChange(action, true);
}

void TMenuItem::MenuChanged() {}

// Made on first request and then kept. FindItem reads FHandle directly, so a search creates no
// handles and cannot find an item whose handle was never asked for.
HMENU TMenuItem::GetHandle() const {
  if (!FHandle) FHandle = reinterpret_cast<HMENU>(NextMenuHandle()++);
  return FHandle;
}

// An item directly under the root names the menu as its parent, not the root item.
// SetParentComponent does the reverse and puts it under the menu's root.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // Leaves the old parent first, as Insert refuses an item that has one. A null parent therefore
  // just detaches it.
  if (FParent) FParent->Remove(this);
  if (!parent) return;
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->GetItems()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
  else
    RaiseInvalidCast();
}

void TMenuItem::GetChildren(const TGetChildProc& proc, TComponent* root) {
  for (TMenuItem* item : FItems)
    if (item->GetOwner() == root) proc(item);
}

// =============================================================================================
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this)) {
  // Marks the root; GetParentMenu and GetParentComponent tell a menu's root from other items by
  // this field.
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  Destroying();
  TMenuItem* items = FItems;
  // Cleared before the tree is deleted, so a search or child listing reached meanwhile finds no
  // tree instead of a half-destroyed one.
  FItems = nullptr;
  delete items;
}

void TMenu::SetImages(TCustomImageList* images) {
  if (images == FImages) return;
  FImages = images;
  if (images) images->FreeNotification(this);
}

TMenuItem* TMenu::FindItem(std::uintptr_t value, TFindItemKind kind) const {
  if (!FItems) return nullptr;
  switch (kind) {
    case fkCommand:
      // Items that got no number hold 0, so 0 must not match them. The same goes for shortcuts,
      // where 0 means none.
      if (value == 0) return nullptr;
      return FindInTree(FItems, [&](TMenuItem* i) { return i != FItems && i->GetCommand() == value; });
    case fkHandle:
      // The root takes part in this search, unlike the other two, because Popup announces a popup
      // menu by its root's handle.
      return FindInTree(FItems, [&](TMenuItem* i) {
        return i->FHandle && reinterpret_cast<std::uintptr_t>(i->FHandle) == value;
      });
    case fkShortCut:
      if (value == 0) return nullptr;
      return FindInTree(FItems, [&](TMenuItem* i) { return i != FItems && i->GetShortCut() == value; });
  }
  return nullptr;
}

// True means that the command belongs to this menu, even if the item was disabled and Click did
// nothing.
bool TMenu::DispatchCommand(Word command) {
  TMenuItem* item = FindItem(command, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

// Before a submenu opens: the updates of its items' actions, then the item's own click (the
// class library runs both; a top-level item's OnClick is how a program hears that its menu
// opens).
bool TMenu::DispatchPopup(HMENU handle) {
  TMenuItem* item = FindItem(reinterpret_cast<std::uintptr_t>(handle), fkHandle);
  if (!item) return false;
  // An action's update may free or move items, so the loop runs over a copy, and each pointer is
  // looked up in the tree before it is used.
  std::vector<TMenuItem*> children = item->FItems;
  for (TMenuItem* child : children)
    if (TreeHolds(FItems, child)) child->InitiateAction();
  if (TreeHolds(FItems, item)) item->Click();
  return true;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  TMenuItem* item = FindItem(shortCut, fkShortCut);
  if (!item) return false;
  // The update comes first because it may enable, disable or hide the item, and the test below
  // must see the result. That test looks the item up before reading it, in case the update freed
  // it.
  item->InitiateAction();
  if (!TreeHolds(FItems, item) || !item->GetEnabled() || !item->GetVisible()) return false;
  item->Click();
  return true;
}

void TMenu::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (FItems) FItems->GetChildren(proc, root);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

void TMainMenu::GetOle2AcceleratorTable(HANDLE& accelTable, int& accelCount,
                                        const std::vector<int>& groups) const {
  accelTable = nullptr;
  accelCount = 0;
  TMenuItem* root = GetItems();
  for (int i = 0; i < root->GetCount(); ++i) {
    TMenuItem* top = root->GetItem(i);
    if (std::find(groups.begin(), groups.end(), top->GetGroupIndex()) == groups.end()) continue;
    // The predicate only counts and never matches, so the whole branch is visited, the top item
    // included.
    FindInTree(top, [&](TMenuItem* item) {
      if (item->GetShortCut() != 0) ++accelCount;
      return false;
    });
  }
}

// =============================================================================================
TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) { PopupList->Add(this); }

// Leaves the list before the base destructor frees the items, so the window offers this menu no
// more messages. Popup also recognises a freed menu by its absence.
TPopupMenu::~TPopupMenu() { PopupList->Remove(this); }

void TPopupMenu::DoPopup(TObject* sender) {
  if (FOnPopup) {
    TNotifyEvent handler = FOnPopup;
    handler(sender);
  }
}

// The menu may be freed by what runs on the way (OnPopup, a window procedure, the host): every
// step after the first checks that it is still in the popup list.
void TPopupMenu::Popup(int x, int y) {
  // Stored before OnPopup runs, so the handler can already read the position.
  FPopupPoint = {x, y};
  DoPopup(this);
  // Compares only the pointer, so it may be asked after the menu is gone.
  auto alive = [this] { return PopupList->IndexOf(this) >= 0; };
  if (!alive()) return;
  HWND window = PopupList->GetWindow();
  Windows::SendMessage(window, WM_ENTERMENULOOP, TRUE, 0);
  if (!alive()) return;
  // Comes back through the list's WndProc to DispatchPopup, so the actions of the top items are
  // updated before the choice is made.
  Windows::SendMessage(window, WM_INITMENUPOPUP,
                       reinterpret_cast<WPARAM>(GetItems()->GetHandle()), 0);
  if (!alive()) return;
  TMenuItem* chosen = nullptr;
  auto choose = QMHostHooks::Hooks().PopupChoice;
  // The hook makes the choice; if none is set, nothing is chosen and no command follows.
  if (choose) chosen = choose(this);
  if (!alive()) return;
  Windows::SendMessage(window, WM_EXITMENULOOP, TRUE, 0);
  if (!alive()) return;
  // Only an item the user could pick: in this menu, visible and enabled along its path, and
  // not a submenu or a separator.
  if (!chosen || chosen == GetItems() || !TreeHolds(GetItems(), chosen)) return;
  // Checks each level up to the root, so an enabled item inside a disabled or hidden submenu is
  // refused too.
  for (TMenuItem* p = chosen; p && p != GetItems(); p = p->GetParent())
    if (!p->GetEnabled() || !p->GetVisible()) return;
  if (chosen->GetCount() > 0 || chosen->IsLine()) return;
  // Posted rather than sent, so the click runs from the message loop after Popup has returned. It
  // carries the number, not the pointer, and the item is looked up again on arrival.
  Windows::PostMessage(window, WM_COMMAND, chosen->GetCommand(), 0);
}

void TPopupMenu::SetPopupComponent(TComponent* component) {
  if (component == FPopupComponent) return;
  FPopupComponent = component;
  if (component) component->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove && component == FPopupComponent) FPopupComponent = nullptr;
}

// =============================================================================================
TPopupList::TPopupList() = default;

TPopupList::~TPopupList() {
  if (FWindow) Windows::DestroyWindow(FWindow);
}

// The window is made on first need and then serves all popup menus.
HWND TPopupList::GetWindow() {
  if (!FWindow) FWindow = Windows::CreateModelWindow(TWndMethod(this, &TPopupList::MainWndProc));
  return FWindow;
}

void TPopupList::Add(TPopupMenu* menu) {
  // Makes sure the window exists as soon as there is a popup menu to receive messages for.
  GetWindow();
  TList::Add(menu);
}

void TPopupList::Remove(TPopupMenu* menu) { TList::Remove(menu); }

void TPopupList::MainWndProc(TMessage& message) { WndProc(message); }

void TPopupList::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_COMMAND:
      // Command numbers are unique among living items, so at most one menu takes the command. The
      // loop returns at once when it does, as the handler may have freed that menu or changed the
      // list. The cast keeps the low 16 bits, where WM_COMMAND carries the number.
      for (int i = 0; i < GetCount(); ++i)
        if (GetMenu(i)->DispatchCommand(static_cast<Word>(message.WParam))) return;
      break;
    case WM_INITMENUPOPUP:
      for (int i = 0; i < GetCount(); ++i)
        if (GetMenu(i)->DispatchPopup(reinterpret_cast<HMENU>(message.WParam))) return;
      break;
    default:
      break;
  }
  message.Result = 0;
}
