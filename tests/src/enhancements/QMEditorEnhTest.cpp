// The code editor enhancement: its identity and settings, the editor commands it installs, the
// tab double-click hook, the help with desktop auto-save, its settings page, and what it takes
// back when its unit is finalized.
#include "enhancements/EditorEnh/QMEditorEnh.h"

#include "IDEDebugger.h"
#include "IDEEnvDialog.h"
#include "IDEProjects.h"
#include "IDEServices.h"
#include "core/QMBuild.h"
#include "enhancements/EditorEnh/QMEditEnhCfg.h"
#include "ideaccess/dvOTA.h"
#include "rtl/SysUtils.h"
#include "src/enhancements/EditorEnhFixture.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace QMEditorEnh;

namespace {

// Each test here calls Start itself, because the settings have to be in the registry before the
// experts manager loads them. A test that never calls Start sees the enhancement as its unit's
// initialization left it.
class QMEditorEnhTest : public EditorEnhFixture {
 protected:
  TAction* IDEAction(const char* name) const { return IDE().FindAction(name); }
  // The names of a list's actions, in order.
  std::vector<String> ListNames(const char* list) const {
    std::vector<String> names;
    TCustomActionList* actions = QMOTALib::GetEditorActionList(list);
    for (int i = 0; i < actions->GetActionCount(); ++i)
      names.push_back(actions->GetAction(i)->GetName());
    return names;
  }
  // The shortcut table's lines of the select-all action.
  int SelectAllLines() const {
    // The lines are counted by walking the whole table, since a lookup by name would stop at the
    // first match and hide a second line for the same action.
    TStringList* table = QMExperts::GlobalExperts->GetActionManager()->GetShortCuts();
    int lines = 0;
    for (int i = 0; i < table->GetCount(); ++i)
      if (table->GetName(i) == SelectAllAction) ++lines;
    return lines;
  }
  // Fills a settings page as the user would and confirms it.
  void Confirm(bool selectAll, bool breakpoint, bool explore, bool dblClick, bool persist) {
    // The owner has to outlive SaveSettings, which takes its values from the page made here. The
    // tests pass persist as false: a page that gets it as true while desktop auto-save is off puts
    // up a message box, and Confirm installs no answer for one.
    std::unique_ptr<TComponent> owner(new TComponent(nullptr));
    auto* page = static_cast<TFormEditorCfg*>(Enh->GetConfigPage(owner.get()));
    page->SetSelectAllMenu(selectAll);
    page->SetBreakpointMenu(breakpoint);
    page->SetExploreFile(explore);
    page->SetDblClickClose(dblClick);
    page->SetPersistBookmark(persist);
    Enh->SaveSettings();
  }
};

TEST_F(QMEditorEnhTest, IdentityAndTheChainedOptionsCommand) {
  EXPECT_EQ(Enh->GetIDString(), "Quillmate.EditorEnhExpert");
  EXPECT_EQ(Enh->GetName(), "EditorEnh Expert");
  EXPECT_EQ(Enh->GetPageCaption(), "Editor");
  EXPECT_EQ(Enh->GetState(), TWizardState{wsEnabled});
  EXPECT_EQ(Enh->GetRegPath(), QMExpert::GetQMRegPath() + "EditorEnh");
  EXPECT_EQ(QMExpert::QMEIDEEnhList->GetCount(), 1);
  // An event is an object together with a method, so this holds only if the command calls
  // OnEnvOptions on this very expert.
  EXPECT_EQ(IDEAction("ToolsOptionsCommand")->GetOnExecute(),
            TNotifyEvent(Enh, &TQMEditorEnhExpert::OnEnvOptions));
  // Both timers exist from the start but stay idle until there is work for them. The interval of
  // 100 is why other tests move the clock by 100 for one tick.
  EXPECT_FALSE(Enh->GetHookTimer()->GetEnabled());
  EXPECT_EQ(Enh->GetHookTimer()->GetInterval(), 100u);
  EXPECT_FALSE(Enh->GetEnvTimer()->GetEnabled());
}

// Each command exists once its setting reads true, where the IDE builds the popup from.
TEST_F(QMEditorEnhTest, LoadingInstallsTheCommandsSwitchedOn) {
  struct TCase {
    const char* Setting;
    const char* List;
    const char* Action;
  };
  constexpr TCase Cases[] = {
      {RegSelectAllMenu, ClipboardListName, SelectAllAction},
      {RegBreakpointMenu, BookmarkListName, BreakpointAction},
      {RegExploreFile, BaseListName, ExploreAction},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Setting);
    // The test framework has already run SetUp and will run TearDown after the body, so each round
    // tears down first and leaves a set-up fixture behind. Without the fresh start, a command
    // installed in an earlier round would still be in its list and the check for absent ones would
    // fail.
    TearDown();
    SetUp();
    Start({{c.Setting, true}});
    // All three actions are looked up in each round. The address comparison is true for the
    // round's own entry alone, so one command must exist and the other two must not.
    for (const TCase& other : Cases)
      EXPECT_EQ(EditorAction(other.List, other.Action) != nullptr, &other == &c) << other.Action;
  }
}

TEST_F(QMEditorEnhTest, TheCommandsStandWhereTheIDEBuildsThemFrom) {
  Start({{RegSelectAllMenu, true}, {RegBreakpointMenu, true}, {RegExploreFile, true}});
  const std::vector<String> clipboard = ListNames(ClipboardListName);
  // Indexes count from 0: the new item stands directly after Paste, at 3 after 2.
  EXPECT_EQ(clipboard[3], "EditSelectAllItem");
  EXPECT_EQ(clipboard[2], "EditPasteItem");
  TCustomAction* selectAll = EditorAction(ClipboardListName, SelectAllAction);
  EXPECT_EQ(selectAll->GetCaption(), IDEAction("EditSelectAllCommand")->GetCaption());
  EXPECT_EQ(selectAll->GetShortCut(), IDEAction("EditSelectAllCommand")->GetShortCut());
  EXPECT_EQ(selectAll->GetCategory(), "");
  EXPECT_EQ(SelectAllLines(), 1);

  const std::vector<String> bookmarks = ListNames(BookmarkListName);
  const auto goto9 = std::find(bookmarks.begin(), bookmarks.end(), "Goto9");
  // The distance counts Goto9 itself, ecBreakpoint and the ten numbered commands: 1 + 1 + 10 = 12.
  // It also guards the indexing below, which reaches goto9[11]; if Goto9 were absent the distance
  // would be 0 and the test would stop here.
  ASSERT_EQ(bookmarks.end() - goto9, 12);
  EXPECT_EQ(goto9[1], "ecBreakpoint");
  // For n = 3 the entry is goto9[5], named BreakPoint3, with the caption "SourceBreakPoint &3",
  // the category "BreakPoint.BreakPoint3" and the help context 3.
  for (int n = 0; n < 10; ++n) {
    SCOPED_TRACE(n);
    TCustomAction* action = EditorAction(BookmarkListName, goto9[2 + n].c_str());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetName(), "BreakPoint" + SysUtils::IntToStr(n));
    EXPECT_EQ(action->GetCaption(), "SourceBreakPoint &" + SysUtils::IntToStr(n));
    EXPECT_EQ(action->GetCategory(), "BreakPoint.BreakPoint" + SysUtils::IntToStr(n));
    EXPECT_EQ(action->GetHelpContext(), n);
  }
  EXPECT_EQ(EditorAction(BookmarkListName, BreakpointAction)->GetCategory(), "BreakPoint");

  const std::vector<String> base = ListNames(BaseListName);
  const auto open = std::find(base.begin(), base.end(), "ecOpenFileAtCursor");
  // Must be an ASSERT, as open[1] may not be read when the search came back with the end.
  ASSERT_NE(open, base.end());
  EXPECT_EQ(open[1], "ecExplore");
  EXPECT_EQ(EditorAction(BaseListName, ExploreAction)->GetCategory(), "");
}

// Off and on again: hidden, then shown; never a second action or shortcut-table line. Only
// "Goto BreakPoints" is hidden of the breakpoint commands. The settings are written.
TEST_F(QMEditorEnhTest, SwitchingCommandsOffAndOnShowsTheSameActions) {
  Start({{RegSelectAllMenu, true}, {RegBreakpointMenu, true}, {RegExploreFile, true}});
  // The pointer is kept to prove later that switching on again shows this same object and not a
  // new one of the same name.
  TCustomAction* selectAll = EditorAction(ClipboardListName, SelectAllAction);
  const std::size_t bookmarkCount = ListNames(BookmarkListName).size();
  Confirm(false, false, false, false, false);
  EXPECT_FALSE(selectAll->GetVisible());
  EXPECT_FALSE(EditorAction(BookmarkListName, BreakpointAction)->GetVisible());
  EXPECT_TRUE(EditorAction(BookmarkListName, "BreakPoint3")->GetVisible());
  EXPECT_FALSE(EditorAction(BaseListName, ExploreAction)->GetVisible());
  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    for (const char* name : {RegBreakpointMenu, RegSelectAllMenu, RegDblClickClose, RegExploreFile,
                             RegPersistBookmark}) {
      // The default is true, so a value that was never written would read as true and fail; only a
      // stored false passes.
      EXPECT_FALSE(ini.ReadBool(RegSection, name, true)) << name;
    }
  }
  Confirm(true, true, true, false, false);
  EXPECT_EQ(EditorAction(ClipboardListName, SelectAllAction), selectAll);
  EXPECT_TRUE(selectAll->GetVisible());
  EXPECT_TRUE(EditorAction(BookmarkListName, BreakpointAction)->GetVisible());
  // An unchanged length shows that neither the parent command nor any of the ten numbered ones was
  // added a second time.
  EXPECT_EQ(ListNames(BookmarkListName).size(), bookmarkCount);
  EXPECT_EQ(SelectAllLines(), 1);
}

TEST_F(QMEditorEnhTest, SelectAllRunsTheIDECommandWithTheTablesShortcut) {
  Start({{RegSelectAllMenu, true}});
  Open("Unit1.cpp");
  TCustomAction* selectAll = EditorAction(ClipboardListName, SelectAllAction);
  QMExperts::GlobalExperts->GetActionManager()->GetShortCuts()->SetValue(SelectAllAction, "16449");
  // Disabled by hand, so that the enabled state seen afterwards can only come from Update.
  selectAll->SetEnabled(false);
  selectAll->Update();
  EXPECT_TRUE(selectAll->GetEnabled());
  EXPECT_EQ(selectAll->GetShortCut(), 16449);
  // Without its line the update keeps the shortcut, raising nothing.
  QMExperts::GlobalExperts->GetActionManager()->GetShortCuts()->SetValue(SelectAllAction, "");
  // Giving a name an empty value removes its line from a VCL string list. The assertion makes sure
  // the next Update really runs without one.
  ASSERT_EQ(SelectAllLines(), 0);
  selectAll->Update();
  EXPECT_EQ(selectAll->GetShortCut(), 16449);
  selectAll->Execute();
  IntfPtr<IOTASourceEditor> editor = QMOTALib::GetCurrentSourceEditor();
  EXPECT_TRUE(editor->GetBlockVisible());
  EXPECT_EQ(editor->GetBlockStart().Line, 1);
  EXPECT_EQ(editor->GetBlockAfter().Line, 4);
}

// A breakpoint command goes to its breakpoint's line when the number is below the debugger's
// count and the file is open; otherwise nothing moves.
TEST_F(QMEditorEnhTest, BreakpointCommands) {
  Start({{RegBreakpointMenu, true}});
  Open("Unit1.cpp");
  Open("Unit2.cpp");
  THostDebugger& debugger = Services().GetDebugger();
  // The two breakpoints get the indexes 0 and 1 in the order they are made. The count is therefore
  // 2, and BreakPoint2 is the first command out of range.
  debugger.NewSourceBreakpoint(Folder / "Unit1.cpp", 3, nullptr);
  debugger.NewSourceBreakpoint(Folder / "Closed.cpp", 2, nullptr);
  struct TCase {
    const char* Action;
    const char* FrontFile;
    int Line;
  };
  constexpr TCase Cases[] = {
      {"BreakPoint1", "Unit2.cpp", 1},  // its file is not open
      {"BreakPoint2", "Unit2.cpp", 1},  // not below the count
      {"BreakPoint9", "Unit2.cpp", 1},
      {"BreakPoint0", "Unit1.cpp", 3},
  };
  IntfPtr<IOTASourceEditor> unit1 =
      QMOTALib::GetSourceEditorFromModule(QMOTALib::GetModuleFromFile(Folder / "Unit1.cpp"));
  unit1->SetBlockStart({0, 1});
  unit1->SetBlockAfter({2, 2});
  unit1->SetBlockVisible(true);
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Action);
    EditorAction(BookmarkListName, c.Action)->Execute();
    EXPECT_EQ(SysUtils::ExtractFileName(QMOTALib::GetCurrentFile()), c.FrontFile);
    EXPECT_EQ(QMOTALib::GetTopMostEditView()->GetCursorPos().Line, c.Line);
  }
  EXPECT_EQ(QMOTALib::GetTopMostEditView()->GetCursorPos().Col, 1);
  // After the jump the block's start and end coincide, so the earlier selection is gone and no
  // text is left marked at the breakpoint.
  EXPECT_EQ(unit1->GetBlockAfter().Line, unit1->GetBlockStart().Line);
  EXPECT_EQ(unit1->GetBlockAfter().CharIndex, unit1->GetBlockStart().CharIndex);
}

TEST_F(QMEditorEnhTest, ExploreCommand) {
  Start({{RegExploreFile, true}});
  TCustomAction* explore = EditorAction(BaseListName, ExploreAction);
  Open("Unit1.cpp");
  // The caption follows the current file and is refreshed by Update, so it has to run after the
  // file is opened.
  explore->Update();
  EXPECT_EQ(explore->GetCaption(), "Explore \"Unit1.cpp\"");
  explore->Execute();
  ASSERT_EQ(ShellCalls().size(), 2u);
  EXPECT_NE(ShellCalls()[1].find(Folder / "Unit1.cpp"), String::npos);

  // The file goes from the disk while its module stays open: the command still has a current file
  // name but finds nothing under it. The answer to the message box must be in place before
  // Execute.
  std::remove((Folder / "Unit1.cpp").c_str());
  AnswerBoxes(IDOK);
  explore->Execute();
  EXPECT_EQ(Asked, std::vector<String>{"Error: " + (Folder / "Unit1.cpp") + " not exists"});
  // The count is still that of the first run, so the missing file led to the message and to no
  // further shell call.
  EXPECT_EQ(ShellCalls().size(), 2u);
}

// ---- The tab double-click --------------------------------------------------------------------

class QMEditorEnhTabs : public QMEditorEnhTest {
 protected:
  void SetUp() override {
    QMEditorEnhTest::SetUp();
    Start({{RegDblClickClose, true}});
    // The order of opening gives the tab numbers: 0 is A.cpp, 1 is B.cpp and 2 is C.cpp, which
    // ends up in front.
    for (const char* name : {"A.cpp", "B.cpp", "C.cpp"}) Open(name);
    // One interval of the hook timer passes, so each test begins after the first tick, with the
    // tab control hooked and the timer still running.
    Application->AdvanceClock(100);
  }
};

TEST_F(QMEditorEnhTabs, TheFirstTickHooksAndTheSecondStopsTheTimer) {
  EXPECT_EQ(Enh->GetHookedCount(), 1);
  EXPECT_EQ(Tabs()->GetOnMouseDown(), TMouseEvent(Enh, &TQMEditorEnhExpert::OnMouseDown));
  EXPECT_TRUE(Enh->GetHookTimer()->GetEnabled());
  Application->AdvanceClock(100);
  // The count stays at 1 across the second tick, so a control already hooked is not taken again.
  EXPECT_FALSE(Enh->GetHookTimer()->GetEnabled());
  EXPECT_EQ(Enh->GetHookedCount(), 1);
}

// Presses (tab, time from the first, button) and the modules left open after each.
TEST_F(QMEditorEnhTabs, PairsOfClicks) {
  struct TPress {
    int Tab;
    Cardinal Time;
    TMouseButton Button;
    int ModulesAfter;
  };
  struct TCase {
    const char* Name;
    Cardinal Start;
    std::vector<TPress> Presses;
  };
  // A pair must lie less than 500 ms apart: 499 closes, 500 does not. A press that comes too late
  // or on another tab starts a new pair, so 900 closes against 500. A right or middle press
  // forgets the one before it, so the left press at 200 only starts again. A pair that has closed
  // a page is used up too: the third quick press closes nothing.
  const TCase Cases[] = {
      {"two quick presses on one tab", 5000, {{0, 0, mbLeft, 3}, {0, 499, mbLeft, 2}}},
      {"too slow", 5000, {{0, 0, mbLeft, 3}, {0, 500, mbLeft, 3}, {0, 900, mbLeft, 2}}},
      {"different tabs", 5000, {{0, 0, mbLeft, 3}, {1, 100, mbLeft, 3}, {1, 200, mbLeft, 2}}},
      {"a right press cancels",
       5000,
       {{0, 0, mbLeft, 3}, {0, 100, mbRight, 3}, {0, 200, mbLeft, 3}, {0, 300, mbLeft, 2}}},
      {"a middle press cancels",
       5000,
       {{0, 0, mbLeft, 3}, {0, 100, mbMiddle, 3}, {0, 200, mbLeft, 3}}},
      {"three quick presses", 5000, {{0, 0, mbLeft, 3}, {0, 100, mbLeft, 2}, {0, 200, mbLeft, 2}}},
      {"across the clock's wrap-around", 0xFFFFFF00u, {{0, 0, mbLeft, 3}, {0, 0x150, mbLeft, 2}}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    // Each case needs three open modules, a hooked tab control and no press remembered from the
    // case before.
    TearDown();
    SetUp();
    for (const TPress& p : c.Presses) {
      // The sum is unsigned and may wrap: 0xFFFFFF00 + 0x150 gives 0x50. The unsigned difference
      // of the two times is still 0x150, or 336 ms, which is below the limit; a plain comparison
      // of the times would get this wrong.
      Press(p.Tab, c.Start + p.Time, p.Button);
      EXPECT_EQ(ModuleCount(), p.ModulesAfter) << "press at " << p.Time;
    }
  }
}

// The IDE's own handling runs first: the pressed tab is in front before the pair is judged, so
// the page closed is the one pressed.
TEST_F(QMEditorEnhTabs, TheIDEsHandlerRunsFirstAndThePressedPageCloses) {
  // C.cpp is in front at this point, so the press has to change the page. Had the pair been judged
  // before the IDE's handler, a wrong page could be the current one.
  Press(1, 7000);
  EXPECT_EQ(SysUtils::ExtractFileName(QMOTALib::GetCurrentFile()), "B.cpp");
  Press(1, 7100);
  EXPECT_EQ(ModuleCount(), 2);
  EXPECT_EQ(IDE().GetModules().FindModule(Folder / "B.cpp"), nullptr);
}

TEST_F(QMEditorEnhTabs, SwitchingOffGivesTheHandlersBack) {
  Confirm(false, false, false, false, false);
  EXPECT_EQ(Enh->GetHookedCount(), 0);
  EXPECT_NE(Tabs()->GetOnMouseDown(), TMouseEvent(Enh, &TQMEditorEnhExpert::OnMouseDown));
  // These two presses are 100 ms apart on one tab and would close a page if the hook were still
  // there.
  Press(0, 9000);
  Press(0, 9100);
  EXPECT_EQ(ModuleCount(), 3);
  // Two more intervals pass, to show that no timer left running hooks the control again.
  Application->AdvanceClock(200);
  EXPECT_EQ(Enh->GetHookedCount(), 0);

  Confirm(false, false, false, true, false);
  // Switching on leaves the hooking to the timer, so a tick has to pass before the count is
  // checked.
  Application->AdvanceClock(100);
  EXPECT_EQ(Enh->GetHookedCount(), 1);
  Press(0, 9500);
  Press(0, 9600);
  EXPECT_EQ(ModuleCount(), 2);
}

// A second edit window showing the file is hooked too, although the first window's tabs were
// hooked before; a hooked control that goes is forgotten.
TEST_F(QMEditorEnhTabs, EveryWindowOfTheFileIsHookedAndAGoneOneForgotten) {
  TEditWindow* second = IDE().GetModules().NewEditWindow();
  // Called directly instead of waiting for a tick. The count of 2 is one tab control for each edit
  // window.
  Enh->InstallDoubleClick();
  EXPECT_EQ(Enh->GetHookedCount(), 2);
  EXPECT_EQ(second->GetTabControl()->GetOnMouseDown(),
            TMouseEvent(Enh, &TQMEditorEnhExpert::OnMouseDown));
  ASSERT_TRUE(IDE().GetModules().CloseEditWindow(second));
  // The count falls with no further call to the expert. An entry kept for a destroyed control
  // would be a dangling pointer when the handlers are given back.
  EXPECT_EQ(Enh->GetHookedCount(), 1);
}

// QuillmateC6 ends a drag of the tab control before it closes the page; QuillmateC5 does not.
TEST_F(QMEditorEnhTabs, ADragIsEndedBeforeTheCloseInQuillmateC6Only) {
  Press(0, 8000);
  // The drag starts between the two presses, so it is under way when the second one asks for the
  // close.
  Tabs()->BeginDrag(true);
  ASSERT_TRUE(Tabs()->Dragging());
  Press(0, 8100);
  EXPECT_EQ(ModuleCount(), 2);
  // The expected value depends on the build: still dragging where IsIDE5 is true, ended otherwise.
  EXPECT_EQ(Tabs()->Dragging(), QMBuild::IsIDE5);
  // Where the close leaves the drag running, the test ends it itself, so that the fixture is not
  // torn down in the middle of one.
  if (Tabs()->Dragging()) Tabs()->EndDrag(false);
}

// ---- Desktop auto-save -----------------------------------------------------------------------

// Runs Tools|Environment Options with one modal step that lets 100 ms pass; the dialog's
// desktop check box as it stood then.
struct TDesktopBox {
  bool Checked;
  bool Enabled;
};

TEST_F(QMEditorEnhTest, TheEnvironmentDialogKeepsDesktopAutoSaveOn) {
  for (bool persist : {true, false}) {
    SCOPED_TRACE(persist);
    TearDown();
    SetUp();
    Start({{RegPersistBookmark, persist}});
    // The states are copied while the dialog is up, so nothing has to be asked of it after Execute
    // returns.
    TDesktopBox seen{};
    QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
      // The environment timer works only while the dialog is modal, so the clock has to move
      // inside this step, before the check box is read.
      Application->AdvanceClock(100);
      auto* dialog = dynamic_cast<TCppEnvironmentDialog*>(form);
      if (dialog)
        seen = {dialog->GetDesktopBox()->GetChecked(), dialog->GetDesktopBox()->GetEnabled()};
      return false;
    };
    IDEAction("ToolsOptionsCommand")->Execute();
    // With persistent bookmarks the box is checked and locked, so the user cannot turn auto-save
    // off; without them it is left unchecked and free. The timer must be off again after the
    // dialog in both cases.
    EXPECT_EQ(seen.Checked, persist);
    EXPECT_EQ(seen.Enabled, !persist);
    EXPECT_FALSE(Enh->GetEnvTimer()->GetEnabled());
  }
}

TEST(QMEditorEnhFind, FindControlByNameSearchesWindowedControlsDepthFirst) {
  TForm form(nullptr);
  form.SetName("Root");
  auto* panel = new TPanel(&form);
  panel->SetName("Panel");
  // The form owns every control and frees it, while the parents make the tree that is searched:
  // Root holds Panel, which holds Label and Inner, and Inner holds Box.
  panel->SetParent(&form);
  auto* label = new TLabel(&form);
  label->SetName("Label");
  label->SetParent(panel);
  auto* inner = new TPanel(&form);
  inner->SetName("Inner");
  inner->SetParent(panel);
  auto* box = new TCheckBox(&form);
  box->SetName("Box");
  box->SetParent(inner);
  // The search tests the control it is given before going into its children.
  EXPECT_EQ(TQMEditorEnhExpert::FindControlByName(&form, "Root"), &form);
  EXPECT_EQ(TQMEditorEnhExpert::FindControlByName(&form, "Box"), box);
  // Names are compared with their case, unlike component names elsewhere in the VCL.
  EXPECT_EQ(TQMEditorEnhExpert::FindControlByName(&form, "box"), nullptr);
  // A TLabel is a graphic control without a window, so it is passed over although it sits directly
  // on the panel.
  EXPECT_EQ(TQMEditorEnhExpert::FindControlByName(&form, "Label"), nullptr);
  EXPECT_EQ(TQMEditorEnhExpert::FindControlByName(nullptr, "Box"), nullptr);
}

// Checking "Persistent bookmarks" asks about desktop auto-save while it is off.
TEST_F(QMEditorEnhTest, ThePageAsksForDesktopAutoSave) {
  struct TCase {
    const char* AutoSave;
    int Answer;
    bool CheckedAfter;
    const char* AutoSaveAfter;
    std::size_t Questions;
  };
  constexpr TCase Cases[] = {
      {"0", IDCANCEL, false, "0", 1},
      {"0", IDOK, true, "-1", 1},
      {"-1", IDCANCEL, true, "-1", 0},
  };
  Start();
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.AutoSave + std::string(" ") + std::to_string(c.Answer));
    // Set anew for each case, because answering OK turns the option on and the next case would
    // start from that.
    Services().GetEnvironment().SetOptionValue("AutoSaveDesktop", Variant(String(c.AutoSave)));
    Asked.clear();
    AnswerBoxes(c.Answer);
    TFormEditorCfg page(nullptr);
    EXPECT_FALSE(page.ckbImpl->GetEnabled());
    // Checking the box from code runs the same handler as a click. With auto-save off, Cancel
    // unchecks the box again and OK turns auto-save on; with it already on, no question comes.
    page.chkPersistBookmark->SetChecked(true);
    EXPECT_EQ(page.GetPersistBookmark(), c.CheckedAfter);
    EXPECT_EQ(Services().GetEnvironment().GetText("AutoSaveDesktop"), c.AutoSaveAfter);
    ASSERT_EQ(Asked.size(), c.Questions);
    if (c.Questions) {
      EXPECT_EQ(Asked[0], String("Warning: ") + QMEditEnhCfg::SAskAutoSave);
    }
    // Unchecking never asks, and after a cancelled question the box is already unchecked.
    page.chkPersistBookmark->SetChecked(false);
    EXPECT_EQ(Asked.size(), c.Questions);
  }
}

// Filling the page asks nothing, whatever it holds; only the user's click on the box asks, and
// nothing is stored before the dialog's OK.
TEST_F(QMEditorEnhTest, OnlyTheUsersClickAsks) {
  Start({{RegPersistBookmark, true}});
  AnswerBoxes(IDCANCEL);
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  auto* page = static_cast<TFormEditorCfg*>(Enh->GetConfigPage(owner.get()));
  EXPECT_TRUE(Asked.empty());
  EXPECT_TRUE(page->GetPersistBookmark());
  page->chkPersistBookmark->SetChecked(false);
  page->chkPersistBookmark->SetChecked(true);
  EXPECT_EQ(Asked.size(), 1u);
  EXPECT_FALSE(page->GetPersistBookmark());
  TRegIniFile ini(QMExpert::GetQMRegPath());
  EXPECT_TRUE(ini.ReadBool(RegSection, RegPersistBookmark, false));
  Enh->SaveSettings();
  EXPECT_FALSE(Enh->GetPersistBookmark());
  EXPECT_FALSE(ini.ReadBool(RegSection, RegPersistBookmark, true));
}

// The finalization takes back every hook, handler, action and notifier.
TEST_F(QMEditorEnhTest, FinalizationTakesEverythingBack) {
  Start({{RegSelectAllMenu, true},
         {RegBreakpointMenu, true},
         {RegExploreFile, true},
         {RegDblClickClose, true}});
  Open("Unit1.cpp");
  // Taken before the first tick, so this is the handler that stood there before the hook and the
  // one that has to come back.
  const TMouseEvent before = Window()->GetTabControl()->GetOnMouseDown();
  Application->AdvanceClock(100);
  IDE().BuildEditorMenu(Window()->GetLocalMenu());
  // The manager goes before the unit is finalized, the same order as in the fixture's TearDown.
  // That TearDown runs afterwards as well, so Finalize has to bear a second call.
  Experts.reset();
  QMEditorEnh::Finalize();
  EXPECT_EQ(QMEditorEnh::EditorEnh, nullptr);
  EXPECT_EQ(Tabs()->GetOnMouseDown(), before);
  // Enh serves only as an address to compare with here; nothing may be called through it after the
  // finalization.
  EXPECT_NE(IDEAction("ToolsOptionsCommand")->GetOnExecute(),
            TNotifyEvent(Enh, &TQMEditorEnhExpert::OnEnvOptions));
  // The prefix test covers the ten numbered commands; their parent is named ecBreakpoint and needs
  // its own comparison.
  for (const char* list : {ClipboardListName, BookmarkListName, BaseListName})
    for (const String& name : ListNames(list))
      EXPECT_TRUE(name != SelectAllAction && name != BreakpointAction && name != ExploreAction &&
                  name.rfind("BreakPoint", 0) != 0)
          << name;
  std::vector<String> left;
  IDE().GetModules().TakeBackNotifiers([&](const String& what) { left.push_back(what); });
  // Unit1.cpp is still open, so its notifiers can only have gone through the finalization and not
  // through a closing file.
  EXPECT_EQ(left.size(), 0u);
}

}  // namespace
