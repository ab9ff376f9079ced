/*
 * Checks the IDE model from the add-in's side: forms, menus, action lists and actions are reached
 * by component name, compared between IDE 5 and IDE 6, and a pressed shortcut is followed to the
 * action it runs. A HostFixture builds the model, and Reach then walks the components owned by the
 * global Application, so a lookup sees whichever model is alive. Since one model may exist at a
 * time, a fixture has to be gone, or its IDE reset, before the next one is made.
 */
#include "IDEModel.h"

#include "HostFixture.h"
#include "IDEForms.h"

#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

namespace {
// The component reached from the application through owned components of these names.
TComponent* Reach(std::initializer_list<const char*> path) {
  // An empty path gives the application itself. Once a name is missing, the null is carried
  // through the remaining steps, so callers test the final result alone.
  TComponent* c = Application;
  for (const char* name : path) {
    c = c ? c->FindComponent(name) : nullptr;
  }
  return c;
}

// Takes the direct children in menu order, without descending into submenus, so a comparison with
// a list checks both the names and their positions.
std::vector<String> ChildNames(TMenuItem* item) {
  std::vector<String> names;
  for (int i = 0; i < item->GetCount(); ++i) names.push_back(item->GetItem(i)->GetName());
  return names;
}

// Matches the component name, not the caption, among the top-level items alone. Null means that
// there is no such menu, which callers must assert before using the result.
TMenuItem* TopItem(TIDEModel& ide, const char* name) {
  TMenuItem* items = ide.GetMainMenu()->GetItems();
  for (int i = 0; i < items->GetCount(); ++i)
    if (items->GetItem(i)->GetName() == name) return items->GetItem(i);
  return nullptr;
}
}  // namespace

// Every object the add-in finds by name, with the owner it is found on and its class.
TEST(IDEModel, NamedObjectsHaveTheirOwnersAndClasses) {
  // Owner is a path from the application, as Reach takes it; an empty one means that the
  // application itself owns the object.
  struct Case {
    std::vector<const char*> Owner;
    const char* Name;
    TClass Class;
    int Versions;  // 1: IDE 6, 2: IDE 5, 3: both
  };
  const Case cases[] = {
      {{}, "AppBuilder", TForm::StaticClass(), 3},
      {{}, "SplashScreen", TForm::StaticClass(), 3},
      {{}, "MessageView", TForm::StaticClass(), 3},
      {{}, "EditorActionLists", TDataModule::StaticClass(), 3},
      {{}, "EditWindow_0", TForm::StaticClass(), 3},
      {{"EditWindow_0"}, "Editor", TWinControl::StaticClass(), 3},
      {{"EditWindow_0"}, "TabControl", TTabControl::StaticClass(), 3},
      {{"EditWindow_0"}, "EditorLocalMenu", TPopupMenu::StaticClass(), 3},
      {{"AppBuilder"}, "PropertyInspector", TForm::StaticClass(), 3},
      {{"AppBuilder", "PropertyInspector"}, "LocalPopupMenu", TPopupMenu::StaticClass(), 3},
      {{"AppBuilder"}, "AlignPalette", TForm::StaticClass(), 3},
      {{"AppBuilder", "AlignPalette"}, "Panel1", TPanel::StaticClass(), 3},
      {{"AppBuilder"}, "StandardToolBar", TToolBar::StaticClass(), 3},
      {{"AppBuilder"}, "ViewStandardCommand", TAction::StaticClass(), 3},
      {{"AppBuilder"}, "RunRunNoDebugItem", TMenuItem::StaticClass(), 1},
      {{"AppBuilder"}, "FileNewDataModuleCommand", TAction::StaticClass(), 2},
      {{"EditorActionLists"}, "ClipboardActionList", TActionList::StaticClass(), 3},
      {{"EditorActionLists"}, "BookmarkActionList", TActionList::StaticClass(), 3},
      {{"EditorActionLists"}, "BaseActionList", TActionList::StaticClass(), 3},
  };
  // The fixture lives inside the loop body, so the IDE 6 model is destroyed before the IDE 5 model
  // is built.
  for (int version : {6, 5}) {
    HostFixture host(version);
    for (const Case& c : cases) {
      std::vector<const char*> path = c.Owner;
      TComponent* owner = Application;
      for (const char* name : path) owner = owner ? owner->FindComponent(name) : nullptr;
      // Stops at a missing owner, because the lookup on the next line would go through a null
      // pointer.
      ASSERT_NE(owner, nullptr) << c.Name;
      TComponent* found = owner->FindComponent(c.Name);
      // Versions is a bit mask: RunRunNoDebugItem has 1, so 1 & 1 expects it in IDE 6, and 1 & 2 =
      // 0 demands that it be absent in IDE 5.
      const bool expected = (c.Versions & (version == 6 ? 1 : 2)) != 0;
      EXPECT_EQ(found != nullptr, expected) << c.Name << " in IDE " << version;
      // An object may rightly be null here in the version that lacks it. The class test accepts
      // descendants, so a form of a derived class still counts as a TForm.
      if (found) {
        EXPECT_TRUE(found->InheritsFrom(c.Class)) << c.Name << " is a " << found->ClassName();
      }
    }
  }
}

TEST(IDEModel, TheMainFormAndTheMessageViewAreWhereTheAddinLooks) {
  HostFixture host;
  // The cast brings both sides to the same pointer type, so that the comparison is one of
  // identity.
  EXPECT_EQ(static_cast<TComponent*>(Application->GetMainForm()), Reach({"AppBuilder"}));
  bool messageView = false;
  for (int i = 0; i < Screen->GetFormCount(); ++i)
    messageView = messageView || Screen->GetForm(i)->GetName() == "MessageView";
  EXPECT_TRUE(messageView);
  // Both forms exist from the start but stay hidden; being found by name doesn't mean being shown.
  EXPECT_FALSE(host.IDE->GetMessageView()->GetVisible());
  EXPECT_FALSE(host.IDE->GetSplashScreen()->GetVisible());
  // The editor sits on the page tabs of its edit window.
  EXPECT_EQ(static_cast<TComponent*>(host.IDE->GetEditor()->GetParent()),
            Reach({"EditWindow_0", "TabControl"}));
}

// The anchors behind which the add-in places its editor commands, and the palette's buttons.
TEST(IDEModel, EditorListsHoldTheirAnchorsAndThePaletteItsButtons) {
  HostFixture host;
  const std::pair<const char*, const char*> anchors[] = {{"ClipboardActionList", "EditPasteItem"},
                                                         {"BookmarkActionList", "Goto9"},
                                                         {"BaseActionList", "ecOpenFileAtCursor"}};
  for (const auto& [listName, anchor] : anchors) {
    // A dynamic_cast of null is null, so a missing list and one of the wrong class both end at the
    // assertion below.
    auto* list = dynamic_cast<TCustomActionList*>(Reach({"EditorActionLists", listName}));
    ASSERT_NE(list, nullptr) << listName;
    bool found = false;
    for (int i = 0; i < list->GetActionCount(); ++i)
      found = found || list->GetAction(i)->GetName() == anchor;
    EXPECT_TRUE(found) << anchor << " in " << listName;
  }
  auto* panel = dynamic_cast<TPanel*>(Reach({"AppBuilder", "AlignPalette", "Panel1"}));
  ASSERT_NE(panel, nullptr);
  // An assertion rather than an expectation, since the checks below index controls 0 and 9 and
  // need all ten to be there.
  ASSERT_EQ(panel->GetControlCount(), 10);
  EXPECT_EQ(panel->GetControl(0)->GetName(), "bnLeft");
  EXPECT_EQ(panel->GetControl(9)->GetName(), "bnBottom");
  EXPECT_TRUE(panel->GetControl(0)->InheritsFrom(TSpeedButton::StaticClass()));
  EXPECT_TRUE(panel->GetControl(0)->GetOnClick());
}

// The IDE actions the add-in looks up in the main action list, per version.
TEST(IDEModel, TheMainActionListHoldsTheIDEActions) {
  const char* both[] = {"EditCutCommand",       "EditCopyCommand",     "EditPasteCommand",
                        "EditDeleteCommand",    "EditUndoCommand",     "EditRedoCommand",
                        "EditSelectAllCommand", "ToolsOptionsCommand", "ViewStandardCommand"};
  for (int version : {6, 5}) {
    HostFixture host(version);
    for (const char* name : both) {
      TAction* action = host.IDE->FindAction(name);
      ASSERT_NE(action, nullptr) << name;
      EXPECT_TRUE(action->GetOnExecute()) << name;
    }
    // The comparison of two booleans checks presence in IDE 5 and absence in IDE 6 with one line.
    EXPECT_EQ(host.IDE->FindAction("FileNewDataModuleCommand") != nullptr, version == 5);
    // Action names are matched with their case: the lower-case spelling of EditCutCommand finds
    // nothing.
    EXPECT_EQ(host.IDE->FindAction("editcutcommand"), nullptr);
  }
  HostFixture six(6);
  auto* item = dynamic_cast<TMenuItem*>(Reach({"AppBuilder", "RunRunNoDebugItem"}));
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetAction(), nullptr);
  // The menu item's action has to belong to the main action list itself, not merely to have a
  // matching name.
  EXPECT_EQ(static_cast<TContainedAction*>(item->GetAction())->GetActionList(),
            six.IDE->GetActionList());
}

TEST(IDEModel, TheMainMenuHasTheTopLevelAndTheFileMenuOfItsVersion) {
  for (int version : {6, 5}) {
    HostFixture host(version);
    TMenuItem* top = host.IDE->GetMainMenu()->GetItems();
    EXPECT_GE(top->GetCount(), 11);
    EXPECT_EQ(top->GetItem(0)->GetName(), "FileMenu");
    // No top-level menu may be empty, whichever version is modelled.
    for (int i = 0; i < top->GetCount(); ++i) EXPECT_GT(top->GetItem(i)->GetCount(), 0);
  }

  HostFixture six(6);
  TMenuItem* file6 = TopItem(*six.IDE, "FileMenu");
  ASSERT_NE(file6, nullptr);
  EXPECT_EQ(file6->GetItem(0)->GetName(), "New1");
  // In IDE 6 the first File item is a submenu holding these eight entries; index 7, checked for
  // its caption below, is FileNewItem.
  const std::vector<String> new6 = {
      "FileNewApplicationItem", "FileNewCLXApplicationItem", "DataModu1", "FileNewFormItem",
      "FileNewFrameItem",       "FileNewUnitItem",           "N3",        "FileNewItem"};
  EXPECT_EQ(ChildNames(file6->GetItem(0)), new6);
  EXPECT_EQ(file6->GetItem(0)->GetItem(7)->GetCaption(), "Other...");
  // Both fixtures stay in scope to the end of the test, so the first model is released by hand;
  // otherwise building the second would throw EInvalidOperation.
  six.IDE.reset();

  HostFixture five(5);
  TMenuItem* file5 = TopItem(*five.IDE, "FileMenu");
  ASSERT_NE(file5, nullptr);
  // IDE 5 has no New submenu: its new-file items stand directly in the File menu.
  EXPECT_EQ(file5->Find("New"), nullptr);
  std::vector<String> names = ChildNames(file5);
  // Cuts the list to the six leading items under test. A shorter menu would be padded with empty
  // names and so fail the comparison.
  names.resize(6);
  const std::vector<String> first5 = {"FileNewItem",     "FileNewApplicationItem",
                                      "FileNewFormItem", "FileNewFrameItem",
                                      "FileNewUnitItem", "FileOpenItem"};
  EXPECT_EQ(names, first5);
  // Index 4 is FileNewUnitItem, which is present in IDE 5 but hidden.
  EXPECT_FALSE(file5->GetItem(4)->GetVisible());
}

TEST(IDEModel, MenuPathsFindItemsByCaption) {
  HostFixture host;
  // Captions are compared without regard to case, unlike the names given to FindAction: "file" and
  // "NEW" still lead to the item.
  EXPECT_EQ(host.IDE->FindMenuItem({"file", "NEW", "Other..."}),
            Reach({"AppBuilder", "FileNewItem"}));
  // The starting value 99 can't be a real position, so the check proves that it was written.
  // "File" matches at 0 and "Nothing" fails at 1, hence 1.
  std::size_t failedAt = 99;
  EXPECT_EQ(host.IDE->FindMenuItem({"File", "Nothing", "x"}, &failedAt), nullptr);
  EXPECT_EQ(failedAt, 1u);
}

namespace {
// Records which action the shortcut dispatch ran.
class TRunRecorder : public TObject {
  QM_CLASS(TRunRecorder, TObject)
 public:
  // The sender is the action that was executed. The cast is unchecked, so this handler may be
  // attached to components alone.
  void Run(TObject* sender) { Ran.push_back(static_cast<TComponent*>(sender)->GetName()); }
  std::vector<String> Ran;
};
}  // namespace
QM_DEFINE_CLASS(TRunRecorder)

// A pressed shortcut runs the first enabled action holding it: the main action list first, the
// editor's lists only while the editor has the focus.
TEST(IDEModel, ShortcutDispatchOrder) {
  HostFixture host;
  TRunRecorder recorder;
  // Adds a test action that reports to the recorder. The list is the action's owner and frees it,
  // so nothing is deleted here.
  auto add = [&](TCustomActionList* list, const char* name, const char* shortCut, bool enabled) {
    auto* action = new TAction(list);
    action->SetName(name);
    action->SetShortCut(Menus::TextToShortCut(shortCut));
    action->SetOnExecute(TNotifyEvent(&recorder, &TRunRecorder::Run));
    action->SetEnabled(enabled);
    action->SetActionList(list);
  };
  TCustomActionList* main = host.IDE->GetActionList();
  auto* base = dynamic_cast<TCustomActionList*>(Reach({"EditorActionLists", "BaseActionList"}));
  auto* bookmarks =
      dynamic_cast<TCustomActionList*>(Reach({"EditorActionLists", "BookmarkActionList"}));
  // The disabled action is added ahead of the enabled one with the same shortcut, so the dispatch
  // has to pass over it to reach MainOn.
  add(main, "MainOff", "Ctrl+Alt+K", false);
  add(main, "MainOn", "Ctrl+Alt+K", true);
  add(base, "EditorK", "Ctrl+Alt+K", true);
  add(bookmarks, "EditorJ", "Ctrl+Alt+J", true);
  add(base, "EditorOff", "Ctrl+Alt+L", false);

  struct Case {
    const char* ShortCut;
    bool EditorFocused;
    const char* Ran;  // "" when nothing ran
  };
  // Ctrl+Alt+K runs MainOn even with the editor focused, although EditorK holds it too. Ctrl+Alt+J
  // needs the focus, Ctrl+Alt+L meets just a disabled action, and Ctrl+X reaches an action of the
  // IDE's own.
  const Case cases[] = {
      {"Ctrl+Alt+K", false, "MainOn"}, {"Ctrl+Alt+K", true, "MainOn"},
      {"Ctrl+Alt+J", false, ""},       {"Ctrl+Alt+J", true, "EditorJ"},
      {"Ctrl+Alt+L", true, ""},        {"Ctrl+X", false, "EditCutCommand"},
  };
  for (const Case& c : cases) {
    host.IDE->SetEditorFocused(c.EditorFocused);
    // Both records are emptied for each case, or an earlier run would be taken for this one.
    recorder.Ran.clear();
    host.Printed.clear();
    const bool ran = host.IDE->PressShortCut(Menus::TextToShortCut(c.ShortCut));
    // An expected name that is not empty means that the press must report true.
    EXPECT_EQ(ran, *c.Ran != 0) << c.ShortCut;
    // Test actions are read from the recorder and the IDE's own from its printed line: "ide:
    // EditCutCommand" without its first five characters gives "EditCutCommand".
    const String who = !recorder.Ran.empty()   ? recorder.Ran[0]
                       : !host.Printed.empty() ? host.Printed[0].substr(5)  // "ide: X"
                                               : String();
    EXPECT_EQ(who, c.Ran) << c.ShortCut << (c.EditorFocused ? " in the editor" : "");
    // One press may run one action at most, counted over both records.
    EXPECT_LE(recorder.Ran.size() + host.Printed.size(), 1u);
  }
}

TEST(IDEModel, OnlyOneModelAtATimeAndOnlyKnownVersions) {
  TIDEOptions seven;
  seven.Version = 7;
  // This comes before the fixture exists, so the exception can only be about the version and not
  // about a second model.
  EXPECT_THROW(TIDEModel{seven}, EInvalidOperation);
  HostFixture host;
  EXPECT_THROW(TIDEModel{}, EInvalidOperation);
  // The failed construction above must leave the first model registered as the current one.
  EXPECT_EQ(TIDEModel::Current(), host.IDE.get());
}
