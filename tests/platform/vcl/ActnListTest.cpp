#include "vcl/ActnList.h"

#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// Links follow the action: each property set on the action reaches a linked menu item and a
// linked control, and stops reaching a client that took its own value for that property.
struct LinkCase {
  const char* name;
  std::function<void(TCustomAction*)> change;
  std::function<bool(TMenuItem*, TCustomAction*)> itemFollows;
  // The item takes its own value. A boolean has no value of its own to keep: it is linked
  // again whenever it equals the action's, so only the other kinds are checked for this.
  std::function<void(TMenuItem*)> diverge;
};

TEST(ActionLinks, ClientsFollowLaterChangesUntilTheyDiverge) {
  const LinkCase cases[] = {
      {"caption", [](TCustomAction* a) { a->SetCaption("Second"); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetCaption() == a->GetCaption(); },
       [](TMenuItem* i) { i->SetCaption("Own"); }},
      {"enabled", [](TCustomAction* a) { a->SetEnabled(!a->GetEnabled()); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetEnabled() == a->GetEnabled(); },
       nullptr},
      {"visible", [](TCustomAction* a) { a->SetVisible(!a->GetVisible()); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetVisible() == a->GetVisible(); },
       nullptr},
      {"checked", [](TCustomAction* a) { a->SetChecked(!a->GetChecked()); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetChecked() == a->GetChecked(); },
       nullptr},
      {"shortcut", [](TCustomAction* a) { a->SetShortCut(static_cast<TShortCut>(a->GetShortCut() + 1)); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetShortCut() == a->GetShortCut(); },
       [](TMenuItem* i) { i->SetShortCut(Menus::TextToShortCut("F9")); }},
      {"image index", [](TCustomAction* a) { a->SetImageIndex(a->GetImageIndex() + 1); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetImageIndex() == a->GetImageIndex(); },
       [](TMenuItem* i) { i->SetImageIndex(42); }},
      {"hint", [](TCustomAction* a) { a->SetHint(a->GetHint() + "!"); },
       [](TMenuItem* i, TCustomAction* a) { return i->GetHint() == a->GetHint(); },
       [](TMenuItem* i) { i->SetHint("own hint"); }},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    TAction action(nullptr);
    action.SetCaption("First");
    action.SetShortCut(Menus::TextToShortCut("Ctrl+Alt+N"));
    action.SetImageIndex(3);
    action.SetHint("hint");
    TMenuItem item(nullptr);
    TControl control(nullptr);
    item.SetAction(&action);
    control.SetAction(&action);
    EXPECT_EQ(item.GetCaption(), "First");
    EXPECT_EQ(item.GetShortCut(), action.GetShortCut());
    EXPECT_EQ(control.GetCaption(), "First");

    c.change(&action);
    EXPECT_TRUE(c.itemFollows(&item, &action));
    c.change(&action);
    EXPECT_TRUE(c.itemFollows(&item, &action));
    if (c.diverge) {
      c.diverge(&item);
      c.change(&action);
      EXPECT_FALSE(c.itemFollows(&item, &action));
    }
    // The other properties still follow: the caption is the probe (or the enabled state for
    // the caption case).
    if (String(c.name) != "caption") {
      action.SetCaption("Later");
      EXPECT_EQ(item.GetCaption(), "Later");
    } else {
      action.SetEnabled(false);
      EXPECT_FALSE(item.GetEnabled());
    }
    EXPECT_EQ(control.GetCaption(), action.GetCaption());
    EXPECT_EQ(control.GetEnabled(), action.GetEnabled());
  }
}

TEST(ActionLinks, AssigningDuringLoadingKeepsWhatTheLayoutSet) {
  TAction action(nullptr);
  action.SetCaption("Config");
  action.SetShortCut(Menus::TextToShortCut("Ctrl+K"));
  TMenuItem item(nullptr);
  item.SetCaption("Configure...");  // from the layout
  action.SetComponentStateFlag(csLoading, true);
  item.SetAction(&action);
  action.SetComponentStateFlag(csLoading, false);
  EXPECT_EQ(item.GetCaption(), "Configure...");
  EXPECT_EQ(item.GetShortCut(), action.GetShortCut());  // left at its default: taken
  action.SetCaption("Other");
  EXPECT_EQ(item.GetCaption(), "Configure...");  // not linked: it differed
  TControl control(nullptr);
  control.SetName("btnConfig");
  control.SetCaption("btnConfig");  // a caption equal to the name counts as unset
  action.SetComponentStateFlag(csLoading, true);
  control.SetAction(&action);
  action.SetComponentStateFlag(csLoading, false);
  EXPECT_EQ(control.GetCaption(), "Other");
}

TEST(ActionLinks, ClickRunsTheActionOrTheClientsOwnHandler) {
  TAction action(nullptr);
  std::vector<String> log;
  action.SetOnExecute([&](TObject* sender) {
    log.push_back("execute");
    EXPECT_EQ(sender, &action);
  });
  TMenuItem item(nullptr);
  item.SetAction(&action);
  action.SetOnUpdate([&](TObject*) {
    log.push_back("update");
    EXPECT_EQ(action.GetActionComponent(), &item);
  });
  item.Click();
  EXPECT_EQ(log, (std::vector<String>{"update", "execute"}));
  EXPECT_EQ(action.GetActionComponent(), nullptr);
  log.clear();
  item.SetOnClick([&](TObject*) { log.push_back("own click"); });
  item.Click();
  EXPECT_EQ(log, (std::vector<String>{"own click"}));
  log.clear();
  item.SetOnClick(action.GetOnExecute());
  action.SetEnabled(false);
  action.SetOnUpdate(nullptr);
  item.Click();  // the item follows the action and is disabled: nothing runs
  EXPECT_TRUE(log.empty());
}

TEST(ActionLinks, AnActionThatFreesItselfWhileRunning) {
  auto* list = new TActionList(nullptr);
  auto* action = new TAction(list);
  action->SetActionList(list);
  TMenuItem item(nullptr);
  item.SetAction(action);
  bool ran = false;
  action->SetOnExecute([&](TObject*) {
    ran = true;
    delete action;
  });
  item.Click();
  EXPECT_TRUE(ran);
  EXPECT_EQ(item.GetAction(), nullptr);
  EXPECT_EQ(list->GetActionCount(), 0);
  delete list;
}

// ---------------------------------------------------------------------------------------------
// Lists.
TEST(ActionLists, MembershipIndexShortCutsAndEnd) {
  auto* owner = new TComponent(nullptr);
  auto* first = new TActionList(owner);
  auto* second = new TActionList(owner);
  auto* a = new TAction(owner);
  auto* b = new TAction(owner);
  a->SetActionList(first);
  b->SetActionList(first);
  EXPECT_EQ(b->GetIndex(), 1);
  b->SetIndex(-5);  // clamped
  EXPECT_EQ(first->GetAction(0), b);
  a->SetActionList(second);  // moves to the end of the other list
  EXPECT_EQ(first->GetActionCount(), 1);
  EXPECT_EQ(second->GetAction(0), a);
  EXPECT_EQ(a->GetParentComponent(), second);
  EXPECT_THROW(first->GetAction(1), EListError);

  int ran = 0;
  a->SetShortCut(Menus::TextToShortCut("Ctrl+Alt+N"));
  a->SetOnExecute([&](TObject*) { ++ran; });
  EXPECT_TRUE(second->IsShortCut(Menus::TextToShortCut("Ctrl+Alt+N")));
  EXPECT_FALSE(second->IsShortCut(Menus::TextToShortCut("Ctrl+N")));
  EXPECT_EQ(ran, 1);

  delete second;  // frees the actions still in it, though the owner owns them
  EXPECT_EQ(owner->GetComponentCount(), 2);  // the other list and b
  delete owner;
}

// ---------------------------------------------------------------------------------------------
// The idle update: handlers decide; an action without any handler is disabled; lists of a form
// that is not shown wait; Application's OnIdle and the application events run first, and Done
// = false skips the updates.
TEST(IdleUpdate, DisablesActionsWithoutHandlerAndRunsUpdates) {
  TActionList list(nullptr);
  TAction bare(nullptr), executes(nullptr), updates(nullptr), kept(nullptr);
  for (TAction* a : {&bare, &executes, &updates, &kept}) a->SetActionList(&list);
  executes.SetOnExecute([](TObject*) {});
  int updatesRun = 0;
  updates.SetOnUpdate([&](TObject* sender) {
    ++updatesRun;
    static_cast<TAction*>(sender)->SetChecked(true);
  });
  kept.SetDisableIfNoHandler(false);
  TMenuItem item(nullptr);
  item.SetAction(&bare);

  Application->Idle();
  EXPECT_FALSE(bare.GetEnabled());
  EXPECT_FALSE(item.GetEnabled());  // its client follows
  EXPECT_TRUE(executes.GetEnabled());
  EXPECT_TRUE(updates.GetEnabled());
  EXPECT_TRUE(updates.GetChecked());
  EXPECT_EQ(updatesRun, 1);
  EXPECT_TRUE(kept.GetEnabled());

  // The list's OnUpdate comes first and may take the update.
  list.SetOnUpdate([&](TBasicAction* a, bool& handled) { handled = a == &updates; });
  Application->Idle();
  EXPECT_EQ(updatesRun, 1);
}

TEST(IdleUpdate, OrderAndHiddenForms) {
  std::vector<String> log;
  auto* form = new TForm(nullptr);
  auto* formList = new TActionList(form);
  auto* formAction = new TAction(form);
  formAction->SetActionList(formList);
  formAction->SetOnUpdate([&](TObject*) { log.push_back("form action"); });
  TActionList loose(nullptr);
  TAction looseAction(nullptr);
  looseAction.SetActionList(&loose);
  looseAction.SetOnUpdate([&](TObject*) { log.push_back("loose action"); });
  TApplicationEvents events1(nullptr), events2(nullptr);
  bool done = true;
  events1.SetOnIdle([&](TObject*, bool& d) {
    log.push_back("events 1");
    d = done;
  });
  events2.SetOnIdle([&](TObject*, bool&) { log.push_back("events 2"); });
  Application->SetOnIdle([&](TObject*, bool&) { log.push_back("application"); });

  Application->Idle();  // the form is hidden: its list waits
  EXPECT_EQ(log, (std::vector<String>{"application", "events 1", "events 2", "loose action"}));
  log.clear();
  form->Show();
  Application->Idle();
  EXPECT_EQ(log, (std::vector<String>{"application", "events 1", "events 2", "form action", "loose action"}));
  log.clear();
  done = false;
  Application->Idle();
  EXPECT_EQ(log, (std::vector<String>{"application", "events 1", "events 2"}));
  Application->SetOnIdle(nullptr);
  delete form;
}

TEST(IdleUpdate, AnUpdateHandlerThatFreesItsListIsSafe) {
  auto* list = new TActionList(nullptr);
  auto* a = new TAction(list);
  auto* b = new TAction(list);
  a->SetActionList(list);
  b->SetActionList(list);
  int bUpdates = 0;
  a->SetOnUpdate([&](TObject*) { delete list; });
  b->SetOnUpdate([&](TObject*) { ++bUpdates; });
  Application->Idle();
  EXPECT_EQ(bUpdates, 0);
}

}  // namespace
