#include "vcl/Menus.h"

#include "TestSupport.h"
#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A menu item that counts its destructions, so a double free or a leak shows as a count.
class TCountedItem : public TMenuItem {
 public:
  // Keeps a reference to the caller's counter, so the counter must outlive the item.
  TCountedItem(TComponent* owner, int& freed) : TMenuItem(owner), FFreed(freed) {}
  ~TCountedItem() override { ++FFreed; }

 private:
  int& FFreed;
};

// ---------------------------------------------------------------------------------------------
// Ownership: an item owned by an action and inserted under a menu item is freed exactly once,
// whichever of its owner, its parent or the menu goes first, and nothing points at it after.
enum class FirstFreed { Action, ParentItem, Menu, ActionList };

// Runs the same test body once for each object that can be freed first.
class MenuOwnership : public ::testing::TestWithParam<FirstFreed> {};

// Gives each run a readable name. The array is indexed by the enum's value, so its order must
// match the enumerators of FirstFreed.
String FirstFreedName(const ::testing::TestParamInfo<FirstFreed>& info) {
  constexpr const char* names[] = {"Action", "ParentItem", "Menu", "ActionList"};
  return names[static_cast<int>(info.param)];
}

// Builds two chains that meet in one item: the list owns the action, which owns the item, while
// the menu holds top, which holds the item as a child. Each case deletes one link and checks that
// the other chain has let go; the rest is deleted at the end. A second free would show as a count
// of 2.
TEST_P(MenuOwnership, ItemOwnedByActionIsFreedOnce) {
  int freed = 0;
  auto* list = new TActionList(nullptr);
  auto* action = new TAction(list);
  action->SetName("QMCONFIG");
  action->SetCaption("Configuration...");
  action->SetActionList(list);
  auto* menu = new TMainMenu(nullptr);
  auto* top = new TMenuItem(nullptr);
  top->SetCaption("Quillmate");
  menu->GetItems()->Add(top);
  auto* item = new TCountedItem(action, freed);
  item->SetAction(action);
  top->Insert(0, item);
  ASSERT_EQ(item->GetCaption(), "Configuration...");
  // Setting the action makes the item its client, a link separate from ownership, which must also
  // be gone after the item is freed.
  ASSERT_EQ(action->GetClientCount(), 1);

  switch (GetParam()) {
    case FirstFreed::Action:
      // The item goes as a component the action owns, and it must leave its parent on the way out.
      delete action;
      EXPECT_EQ(freed, 1);
      EXPECT_EQ(top->GetCount(), 0);
      EXPECT_EQ(list->GetActionCount(), 0);
      break;
    case FirstFreed::ParentItem:
      // Here the item goes as a child, although the action owns it, so the action must lose both
      // the component and the client.
      delete top;
      EXPECT_EQ(freed, 1);
      EXPECT_EQ(menu->GetItems()->GetCount(), 0);
      EXPECT_EQ(action->GetComponentCount(), 0);
      EXPECT_EQ(action->GetClientCount(), 0);
      break;
    case FirstFreed::Menu:
      delete menu;
      // Cleared because the menu is deleted again below, where a null pointer does nothing; top
      // went with the menu.
      menu = nullptr;
      top = nullptr;
      EXPECT_EQ(freed, 1);
      EXPECT_EQ(action->GetComponentCount(), 0);
      EXPECT_EQ(action->GetClientCount(), 0);
      break;
    case FirstFreed::ActionList:
      // Goes through two levels: the list frees the action it owns, and the action frees the item.
      delete list;
      list = nullptr;
      EXPECT_EQ(freed, 1);
      EXPECT_EQ(top->GetCount(), 0);
      break;
  }
  delete menu;
  delete list;
  // Still 1 after the remaining objects are gone, so none of them kept the freed item.
  EXPECT_EQ(freed, 1);
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuOwnership,
                         ::testing::Values(FirstFreed::Action, FirstFreed::ParentItem,
                                           FirstFreed::Menu, FirstFreed::ActionList),
                         FirstFreedName);

TEST(MenuOwnership, ItemSurvivesItsActionAndForgetsIt) {
  auto* action = new TAction(nullptr);
  action->SetCaption("Copy");
  int executed = 0;
  action->SetOnExecute([&](TObject*) { ++executed; });
  std::unique_ptr<TMenuItem> item(new TMenuItem(nullptr));
  // The item takes over the caption and the execute handler, which is why both are still there
  // once the action is deleted.
  item->SetAction(action);
  item->Click();
  EXPECT_EQ(executed, 1);
  delete action;
  EXPECT_EQ(item->GetAction(), nullptr);
  EXPECT_EQ(item->GetCaption(), "Copy");
  // The item kept the action's execute handler as its click handler, as the class library's
  // item does; the closure still runs.
  item->Click();
  EXPECT_EQ(executed, 2);
}

// ---------------------------------------------------------------------------------------------
// Children: insert, remove, delete and their errors.
struct InsertCase {
  const char* name;
  // Gets a root with two children and a stray item that has no parent.
  std::function<void(TMenuItem* root, TMenuItem* stray)> op;
  const char* error;
};

TEST(MenuItems, InsertRemoveAndIndexErrors) {
  const InsertCase cases[] = {
      {"insert below 0", [](TMenuItem* r, TMenuItem* s) { r->Insert(-1, s); }, Menus::SMenuIndexError},
      {"insert past count", [](TMenuItem* r, TMenuItem* s) { r->Insert(3, s); }, Menus::SMenuIndexError},
      {"insert twice", [](TMenuItem* r, TMenuItem*) { r->Insert(0, r->GetItem(1)); }, Menus::SMenuReinserted},
      {"insert into itself", [](TMenuItem* r, TMenuItem*) { r->GetItem(0)->Add(r); },
       "A menu item cannot be inserted into itself"},
      {"insert a childless item into itself", [](TMenuItem*, TMenuItem* s) { s->Add(s); },
       "A menu item cannot be inserted into itself"},
      {"remove a stranger", [](TMenuItem* r, TMenuItem* s) { r->Remove(s); }, Menus::SMenuNotFound},
      {"delete past count", [](TMenuItem* r, TMenuItem*) { r->Delete(2); }, Menus::SMenuIndexError},
      {"item past count", [](TMenuItem* r, TMenuItem*) { r->GetItem(2); }, Menus::SMenuIndexError},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMenuItem root(nullptr);
    auto* a = new TMenuItem(&root);
    auto* b = new TMenuItem(&root);
    root.Add(a);
    root.Add(b);
    std::unique_ptr<TMenuItem> stray(new TMenuItem(nullptr));
    EXPECT_EQ(MessageOf<EMenuError>([&] { c.op(&root, stray.get()); }), c.error);
    ASSERT_EQ(root.GetCount(), 2);  // nothing changed
    EXPECT_EQ(root.GetItem(0), a);
    EXPECT_EQ(root.GetItem(1), b);
  }
}

TEST(MenuItems, PositionsFollowInsertsMovesAndFrees) {
  TMenuItem root(nullptr);
  auto make = [&](const char* caption) {
    auto* i = new TMenuItem(&root);
    i->SetCaption(caption);
    return i;
  };
  TMenuItem* sep = make("-");
  TMenuItem* config = make("Configuration...");
  TMenuItem* help = make("&Help...");
  root.Insert(0, sep);
  root.Insert(1, config);
  root.Insert(2, help);
  TMenuItem* expert = make("Favorites");
  // The count is 3, so the position is 0. This gives Favorites, separator, Configuration, Help.
  root.Insert(root.GetCount() - 3, expert);  // directly above the separator
  EXPECT_EQ(expert->GetMenuIndex(), 0);
  EXPECT_EQ(sep->GetMenuIndex(), 1);
  EXPECT_TRUE(sep->IsLine());
  EXPECT_EQ(root.Find("help..."), help);  // accelerator marks and case ignored
  // Moving Help to the front pushes the others down by one: Help, Favorites, separator,
  // Configuration.
  help->SetMenuIndex(0);
  EXPECT_EQ(root.IndexOf(help), 0);
  EXPECT_EQ(root.IndexOf(expert), 1);
  root.Delete(0);  // taken out, not freed
  EXPECT_EQ(help->GetParent(), nullptr);
  EXPECT_EQ(root.GetCount(), 3);
  delete config;  // a freed item leaves its parent
  EXPECT_EQ(root.GetCount(), 2);
  EXPECT_EQ(root.IndexOf(config), -1);
  // Delete(0) only took Help out of the menu, so the object is still there to be freed.
  delete help;
}

// None of the four items has an owner, so it is the parent alone that frees root, child and the
// two items below it.
TEST(MenuItems, FreeingAParentFreesTheWholeTree) {
  int freed = 0;
  auto* root = new TCountedItem(nullptr, freed);
  auto* child = new TCountedItem(nullptr, freed);
  root->Add(child);
  child->Add(new TCountedItem(nullptr, freed));
  child->Add(new TCountedItem(nullptr, freed));
  delete root;
  EXPECT_EQ(freed, 4);
}

// ---------------------------------------------------------------------------------------------
// Commands, shortcuts and popups of a main menu.
TEST(MainMenu, FindsAndDispatchesItems) {
  TMainMenu menu(nullptr);
  auto* file = new TMenuItem(&menu);
  menu.GetItems()->Add(file);
  auto* open = new TMenuItem(&menu);
  open->SetShortCut(Menus::TextToShortCut("Ctrl+O"));
  file->Add(open);
  int opened = 0, popped = 0;
  open->SetOnClick([&](TObject* sender) {
    EXPECT_EQ(sender, open);
    ++opened;
  });
  file->SetOnClick([&](TObject*) { ++popped; });

  EXPECT_EQ(menu.FindItem(open->GetCommand(), fkCommand), open);
  EXPECT_TRUE(menu.DispatchCommand(open->GetCommand()));
  // Command 0 belongs to no item, so opened stays at 1.
  EXPECT_FALSE(menu.DispatchCommand(0));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu.FindItem(Menus::TextToShortCut("Ctrl+O"), fkShortCut), open);
  // This does more than ask: when an item has the shortcut, its click runs too, and opened goes
  // from 1 to 2.
  EXPECT_TRUE(menu.IsShortCut(Menus::TextToShortCut("Ctrl+O")));
  EXPECT_EQ(opened, 2);
  open->SetEnabled(false);
  // The same shortcut on a disabled item is not taken, and nothing is clicked.
  EXPECT_FALSE(menu.IsShortCut(Menus::TextToShortCut("Ctrl+O")));
  EXPECT_TRUE(menu.DispatchPopup(file->GetHandle()));  // a submenu opens: its item's click runs
  EXPECT_EQ(popped, 1);
  // A handle that belongs to no submenu of this menu is reported as not handled.
  EXPECT_FALSE(menu.DispatchPopup(reinterpret_cast<HMENU>(1)));
  EXPECT_NE(file->GetCommand(), open->GetCommand());
}

// ---------------------------------------------------------------------------------------------
// Shortcut texts.
TEST(ShortCuts, EveryTextConvertsBackToItsShortCut) {
  int named = 0;
  for (int key = 0; key <= 0xFF; ++key)
    for (int mods = 0; mods < 8; ++mods) {
      TShiftState shift;
      if (mods & 1) shift << ssShift;
      if (mods & 2) shift << ssCtrl;
      if (mods & 4) shift << ssAlt;
      TShortCut sc = Menus::ShortCut(static_cast<Word>(key), shift);
      String text = Menus::ShortCutToText(sc);
      // A key without a name has no text to convert back and is passed over.
      if (text.empty()) continue;
      ++named;
      EXPECT_EQ(Menus::TextToShortCut(text), sc) << text;
      Word k = 0;
      TShiftState s;
      Menus::ShortCutToKey(sc, k, s);
      EXPECT_EQ(k, key);
      EXPECT_TRUE(s == shift);
    }
  // Keeps the test from passing by skipping: more than 800 combinations must have had a text,
  // which is over 100 keys with 8 modifier sets each.
  EXPECT_GT(named, 8 * 100);
}

struct TextCase {
  const char* text;
  TShortCut shortCut;
};

TEST(ShortCuts, TextsAndValues) {
  // A shortcut is the key code with one bit for each modifier: Alt+A is 0x8000 + 65 = 32833.
  // Modifiers are read in any order, so "Ctrl+Shift+F" is accepted although the text written for
  // it begins with Shift.
  const TextCase written[] = {
      {"Ctrl+Alt+N", 0x4000 | 0x8000 | 'N'},
      {"Shift+F12", 0x2000 | VK_F12},
      {"Alt+A", 32833},
      {"Ctrl+Shift+F", 0x4000 | 0x2000 | 'F'},
      {"Shift+Ctrl+Alt+Del", 0x2000 | 0x4000 | 0x8000 | VK_DELETE},
      {"Ctrl+A", 0x4000 | 'A'},
      {"F1", VK_F1},
      {"Ctrl+Num 5", 0x4000 | VK_NUMPAD5},
      {"Ctrl+5", 0x4000 | '5'},
      {"Alt+Enter", 0x8000 | VK_RETURN},
      {"Ctrl+PgDn", 0x4000 | VK_NEXT},
  };
  for (const TextCase& c : written) {
    EXPECT_EQ(Menus::TextToShortCut(c.text), c.shortCut) << c.text;
  }
  // ShortCutToText writes the modifiers as Shift, Ctrl, Alt.
  EXPECT_EQ(Menus::ShortCutToText(0x4000 | 0x8000 | 'N'), "Ctrl+Alt+N");
  EXPECT_EQ(Menus::ShortCutToText(32833), "Alt+A");
  EXPECT_EQ(Menus::ShortCutToText(0x2000 | 0x4000 | 'F'), "Shift+Ctrl+F");
  EXPECT_EQ(Menus::ShortCutToText(0), "");

  // Only the whole text counts: modifiers without a key, or with an unknown key, give 0 rather
  // than a part of the shortcut.
  const TextCase read[] = {
      {"alt+ctrl+n", 0x4000 | 0x8000 | 'N'},  // any order, any case
      {"^N", 0x4000 | 'N'},
      {"None", 0},
      {"Not Supported", 0},
      {"", 0},
      {"Ctrl+", 0},
      {"Ctrl+Alt+", 0},
      {"Ctrl+NoSuchKey", 0},
  };
  for (const TextCase& c : read) {
    EXPECT_EQ(Menus::TextToShortCut(c.text), c.shortCut) << c.text;
  }
  EXPECT_EQ(Menus::ShortCut(0x100, {ssCtrl}), 0);  // no key above the low byte
}

TEST(ShortCuts, Hotkeys) {
  EXPECT_EQ(Menus::StripHotkey("&File"), "File");
  // A doubled mark stands for one real ampersand, and a mark with nothing after it is dropped.
  EXPECT_EQ(Menus::StripHotkey("Save && E&xit"), "Save & Exit");
  EXPECT_EQ(Menus::StripHotkey("Trailing&"), "Trailing");
  EXPECT_EQ(Menus::GetHotkey("Save && E&xit"), 'X');
  EXPECT_EQ(Menus::GetHotkey("No mark"), 0);
}

// ---------------------------------------------------------------------------------------------
// The popup list: a replaced window procedure sees every menu loop start through the chain, may
// extend the menu before it shows, and hands the message on to the procedure it replaced.
class PopupListHook {
 public:
  explicit PopupListHook(std::vector<String>& log) : FLog(log) {
    // Keeps the procedure it replaces, which Proc needs for passing messages on and the destructor
    // for putting it back.
    FOld = Windows::SetWindowProc(PopupList->GetWindow(), TWndMethod(this, &PopupListHook::Proc));
  }
  ~PopupListHook() { Windows::SetWindowProc(PopupList->GetWindow(), FOld); }
  std::function<void()> OnEnterMenuLoop;

 private:
  void Proc(TMessage& m) {
    if (m.Msg == WM_ENTERMENULOOP) {
      FLog.push_back("enter");
      // Called before the message is passed on, which is the moment when the menu can still be
      // extended.
      if (OnEnterMenuLoop) OnEnterMenuLoop();
    } else if (m.Msg == WM_EXITMENULOOP) {
      FLog.push_back("exit");
    } else if (m.Msg == WM_COMMAND) {
      FLog.push_back("command");
    }
    // Each message is passed on, logged or not. The chosen item's click comes from the replaced
    // procedure, which is why "command" is in the log before "click".
    m.Result = Windows::CallWindowProc(FOld, PopupList->GetWindow(), m.Msg, m.WParam, m.LParam);
  }
  std::vector<String>& FLog;
  TWndMethod FOld;
};

TEST(PopupList, ReplacedWindowProcedureSeesTheMenuLoopAndChains) {
  std::vector<String> log;
  TPopupMenu popup(nullptr);
  auto* textDfm = new TMenuItem(&popup);
  textDfm->SetCaption("Text DF&M");
  popup.GetItems()->Add(textDfm);
  popup.SetOnPopup([&](TObject*) { log.push_back("OnPopup"); });
  // Null until the menu loop starts. The choice hook holds it by reference and so returns the item
  // that was inserted meanwhile.
  TMenuItem* added = nullptr;
  QMHostHooks::TScope hooks;
  QMHostHooks::Hooks().PopupChoice = [&](TPopupMenu* menu) -> TMenuItem* {
    log.push_back("choose");
    return menu == &popup ? added : nullptr;
  };
  {
    PopupListHook hook(log);
    hook.OnEnterMenuLoop = [&] {
      for (int i = 0; i < PopupList->GetCount(); ++i) {
        TPopupMenu* m = PopupList->GetMenu(i);
        // Menus with a name are passed over; popup was given none.
        if (!m->GetName().empty()) continue;
        for (int k = 0; k < m->GetItems()->GetCount(); ++k)
          if (Menus::StripHotkey(m->GetItems()->GetItem(k)->GetCaption()) == "Text DFM") {
            added = new TMenuItem(m);
            added->SetCaption("Copy Component(s) Name(s}");
            added->SetOnClick([&](TObject*) { log.push_back("click"); });
            m->GetItems()->Insert(0, added);
            // Needed because the insertion moves "Text DF&M" from position k to k + 1. Without
            // leaving the loop, the next round would find it again and insert once more, without
            // end.
            break;
          }
      }
    };
    popup.Popup(10, 20);
    EXPECT_EQ(popup.GetPopupPoint(), (TPoint{10, 20}));
    EXPECT_EQ(popup.GetItems()->GetItem(0), added);
    Application->ProcessMessages();  // the chosen item's command arrives through the window
    EXPECT_EQ(log, (std::vector<String>{"OnPopup", "enter", "choose", "exit", "command", "click"}));
  }
  log.clear();
  // The item added before is still in the menu and is chosen again, so its click runs without a
  // second insertion.
  popup.Popup(0, 0);  // the procedure is back: nothing recorded but the popup's own steps
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<String>{"OnPopup", "choose", "click"}));
}

TEST(PopupList, ChoiceOfAnUnavailableItemRunsNothing) {
  TPopupMenu popup(nullptr);
  auto* item = new TMenuItem(&popup);
  popup.GetItems()->Add(item);
  int clicks = 0;
  item->SetOnClick([&](TObject*) { ++clicks; });
  TPopupMenu other(nullptr);
  auto* foreign = new TMenuItem(&other);
  other.GetItems()->Add(foreign);
  QMHostHooks::TScope hooks;
  TMenuItem* choice = nullptr;
  QMHostHooks::Hooks().PopupChoice = [&](TPopupMenu*) { return choice; };
  for (TMenuItem* c : {static_cast<TMenuItem*>(nullptr), foreign, item}) {
    choice = c;
    // Three choices are tried: nothing, an item of another menu, and the menu's own item. The own
    // item is enabled during the first two, so a stray click there would be counted.
    item->SetEnabled(c != item);  // the item itself only while disabled
    popup.Popup(0, 0);
    Application->ProcessMessages();
  }
  EXPECT_EQ(clicks, 0);
}

}  // namespace
