// The Open Tools API facade: its getters' messages in each situation where an object is missing,
// the getter chains, the members reached by name, and the editor control and whole-buffer members.
// They run against the IDE model; the situations the model never shows (a module without
// files, an empty file editor, an editor without reader, a service refused) and the chunks read
// are shown on the fakes.
#include "ideaccess/dvOTA.h"

#include "AccessFixture.h"
#include "HostAccess.h"
#include "IDEProjects.h"
#include "TestSupport.h"
#include "rtl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace dvOTA;

// Name goes into the trace, so that a failure inside a loop tells which member it was. Run drops
// the member's result, because these tables are about what a call raises.
struct TCall {
  const char* Name;
  std::function<void()> Run;
};

// Members that reach the current module, each through a different getter chain.
const std::vector<TCall>& ModuleMembers() {
  static const std::vector<TCall> calls = {
      {"GetFileName", [] { TOTA::GetFileName(); }},
      {"GetModuleFileCount", [] { TOTA::GetModuleFileCount(); }},
      {"GetModuleFileEditor", [] { TOTA::GetModuleFileEditor(0); }},
      {"GetSourceEditor", [] { TOTA::GetSourceEditor(); }},
      {"GetBlockStart", [] { TOTA::GetBlockStart(); }},
      {"GetEditViewCount", [] { TOTA::GetEditViewCount(); }},
      {"GetCursorPos", [] { TOTA::GetCursorPos(); }},
      {"CreateReader", [] { TOTA::CreateReader(); }},
      {"Insert", [] { TOTA::Insert("x"); }},
      {"GetTextLen", [] { TOTA::GetTextLen(); }},
      {"GetFormEditor", [] { TOTA::GetFormEditor(); }},
      {"GetFormFileName", [] { TOTA::GetFormFileName(); }},
      {"GetFormDesigner", [] { TOTA::GetFormDesigner(); }},
      {"UniqueName", [] { TOTA::UniqueName("Button"); }},
      {"GetFileSystem", [] { TOTA::GetFileSystem(); }},
      {"FileExists", [] { TOTA::FileExists("a"); }},
  };
  return calls;
}

using dvOTATest = HostAccess;
using dvOTAFake = AccessFixture;

// Runs on the model before a file is opened. However long a member's getter chain is, it needs the
// module first, so the same message must come from all of them.
TEST_F(dvOTATest, WithNoModuleEveryMemberOfTheCurrentModuleNamesTheModule) {
  for (const TCall& call : ModuleMembers()) {
    SCOPED_TRACE(call.Name);
    try {
      call.Run();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), SNoModule);
      // A plain Exception, not one of its descendants.
      EXPECT_EQ(e.ClassType(), Exception::StaticClass());
    }
  }
}

// The getter chains in the situations where a module's file editors are missing or of the other
// kind: the message each member raises ("" for none).
TEST_F(dvOTAFake, SourceAndFormEditorChainsNameWhatIsMissing) {
  // A row sets up a module's editors in order and gives the outcome of both searches. Together the
  // rows pin the search rule: editors are tried from index 0, the search ends at the first match,
  // and an empty slot met before a match raises SNoModuleFileEditor. So a source editor followed
  // by an empty slot satisfies the source search but not the form search.
  struct TCase {
    const char* Situation;
    std::function<void(TFakeModule&)> Build;
    const char* Source;  // what GetSourceEditor raises
    const char* Form;    // what GetFormEditor raises
  };
  // With no editors at all the two searches differ: the source side reports SNoFileModule, the
  // form side SNoFormEditor.
  const TCase cases[] = {
      {"no module files", [](TFakeModule&) {}, SNoFileModule, SNoFormEditor},
      {"an empty file editor first",
       [](TFakeModule& m) {
         // The empty slot at index 0 stops both searches, although a source editor follows it.
         m.AddEditor(nullptr);
         m.AddEditor(IntfPtr<IOTAEditor>(new TFakeSourceEditor("Unit1.cpp", "")));
       },
       SNoModuleFileEditor, SNoModuleFileEditor},
      {"only a source editor",
       [](TFakeModule& m) {
         m.AddEditor(IntfPtr<IOTAEditor>(new TFakeSourceEditor("Unit1.cpp", "")));
       },
       "", SNoFormEditor},
      {"only a form editor",
       [](TFakeModule& m) { m.AddEditor(IntfPtr<IOTAEditor>(new TFakeFormEditor("Unit1.dfm"))); },
       SNoSourceEditor, ""},
      {"a source editor, then an empty one",
       [](TFakeModule& m) {
         m.AddEditor(IntfPtr<IOTAEditor>(new TFakeSourceEditor("Unit1.cpp", "")));
         m.AddEditor(nullptr);
       },
       "", SNoModuleFileEditor},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Situation);
    // Drops the module of the row before, so that the current module is the one built here.
    Fake->Clear();
    IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
    c.Build(*module);
    Fake->AddModule(module);
    Fake->Front(module, nullptr);
    EXPECT_EQ(MessageOf([] { TOTA::GetSourceEditor(); }), c.Source);
    // GetBlockType gets its source editor, and GetSelCount its form editor, through the same
    // chains, so they must pass the getter's message on unchanged.
    EXPECT_EQ(MessageOf([] { TOTA::GetBlockType(); }), c.Source);
    EXPECT_EQ(MessageOf([] { TOTA::GetFormEditor(); }), c.Form);
    EXPECT_EQ(MessageOf([] { TOTA::GetSelCount(); }), c.Form);
  }
}

// The form takes index 0 and the source index 1, so the source getter has to step over an editor
// of the other kind.
TEST_F(dvOTAFake, AFormFirstAndASourceSecondGiveEachItsOwn) {
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  IntfPtr<TFakeFormEditor> form(new TFakeFormEditor("Unit1.dfm"));
  IntfPtr<TFakeSourceEditor> source(new TFakeSourceEditor("Unit1.cpp", "text"));
  module->AddEditor(IntfPtr<IOTAEditor>(form));
  module->AddEditor(IntfPtr<IOTAEditor>(source));
  Fake->AddModule(module);
  Fake->Front(module, nullptr);
  // The cast gives both sides the same interface type, so equality means the very same editor and
  // not just one with an equal name.
  EXPECT_EQ(TOTA::GetSourceEditor().get(), static_cast<IOTASourceEditor*>(source.get()));
  EXPECT_EQ(TOTA::GetFormEditor().get(), static_cast<IOTAFormEditor*>(form.get()));
  EXPECT_EQ(TOTA::GetSourceFileName(), "Unit1.cpp");
  EXPECT_EQ(TOTA::GetFormFileName(), "Unit1.dfm");
  // The file editor at an index is passed on as the IDE gives it, an index out of range too.
  EXPECT_EQ(TOTA::GetModuleFileEditor(1).get(), static_cast<IOTAEditor*>(source.get()));
  EXPECT_EQ(TOTA::GetModuleFileEditor(5), nullptr);
}

// Tests the links that come after the source editor. The editor is found in all these calls; first
// it has no views, then it also refuses readers and writers.
TEST_F(dvOTAFake, ASourceEditorWithoutViewsOrReadersNamesThem) {
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  IntfPtr<TFakeSourceEditor> source(new TFakeSourceEditor("Unit1.cpp", "abc"));
  module->AddEditor(IntfPtr<IOTAEditor>(source));
  Fake->AddModule(module);
  Fake->Front(module, nullptr);

  // Asking for the count is not an access to a view, so zero is a normal answer. The members in
  // the loop need a view and raise SNoEditView.
  EXPECT_EQ(TOTA::GetEditViewCount(), 0);
  for (const TCall& call : std::vector<TCall>{
           {"GetEditView", [] { TOTA::GetEditView(0); }},
           {"GetCursorPos", [] { TOTA::GetCursorPos(); }},
           {"CharPosToPos", [] { TOTA::CharPosToPos(TOTACharPos{0, 1}); }},
           {"SetTopPos", [] { TOTA::SetTopPos(TOTAEditPos{1, 1}); }},
           {"GetViewSize", [] { TOTA::GetViewSize(); }},
       }) {
    SCOPED_TRACE(call.Name);
    EXPECT_EQ(MessageOf(call.Run), SNoEditView);
  }

  // From here the editor hands out neither readers nor writers. Members that create one for
  // themselves must raise the same message as a plain CreateReader or CreateWriter, while the
  // undoable writer has a message of its own.
  source->GivesReader = false;
  source->GivesWriter = false;
  const struct {
    const char* Name;
    std::function<void()> Run;
    const char* Message;
  } cases[] = {
      {"CreateReader", [] { TOTA::CreateReader(); }, SNoReader},
      {"GetText", [] { TOTA::GetTextLen(); }, SNoReader},
      {"CreateWriter", [] { TOTA::CreateWriter(); }, SNoWriter},
      {"CopyTo", [] { TOTA::CopyTo(0); }, SNoWriter},
      {"CreateUndoableWriter", [] { TOTA::CreateUndoableWriter(); }, SNoUndoableWriter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(MessageOf(c.Run), c.Message);
  }
}

TEST_F(dvOTATest, ViewMembersWorkOnViewZeroAndPassTheIndexThrough) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "ab\r\ncd"), "Unit1.cpp");
  Modules().NewEditWindow();  // a second view of the file
  ASSERT_EQ(TOTA::GetEditViewCount(), 2);
  IntfPtr<IOTAEditView> first = source->GetEditView(0);
  // The caret is set through view 0, which is the view the members without an index must read.
  first->SetCursorPos(TOTAEditPos{2, 2});
  EXPECT_EQ(TOTA::GetCursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(TOTA::CharPosToPos(TOTACharPos{1, 2}), 5);
  EXPECT_EQ(TOTA::PosToCharPos(5), (TOTACharPos{1, 2}));
  EXPECT_EQ(TOTA::GetEditView(1), source->GetEditView(1));
  // Only a count of 0 is tested; an index beyond the count goes to the IDE unchanged.
  EXPECT_EQ(TOTA::GetEditView(7), nullptr);
  // SameView compares with view 0, so the second view of the same file does not count as the same.
  EXPECT_TRUE(TOTA::SameView(first));
  EXPECT_FALSE(TOTA::SameView(source->GetEditView(1)));
  EXPECT_EQ(TOTA::GetLinesInBuffer(), 2);
  EXPECT_EQ(TOTA::GetSourceFileName(), Path("Unit1.cpp"));
}

// A form editor can exist without a designer, which is a separate link in the chain with its own
// message. UniqueName raises that message too, since it needs the designer to make a name.
TEST_F(dvOTAFake, FormDesignerNeedsOne) {
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  IntfPtr<TFakeFormEditor> form(new TFakeFormEditor("Unit1.dfm"));
  module->AddEditor(IntfPtr<IOTAEditor>(form));
  Fake->AddModule(module);
  Fake->Front(module, nullptr);
  EXPECT_EQ(MessageOf([] { TOTA::GetFormDesigner(); }), SNoFormDesigner);
  EXPECT_EQ(MessageOf([] { TOTA::UniqueName("Button"); }), SNoFormDesigner);
  form->Designer = new TFakeDesigner;
  EXPECT_EQ(TOTA::UniqueName("Button"), "Button1");
  // The members with empty bodies fetch nothing, so they work without any module too.
  Fake->Clear();
  EXPECT_FALSE(TOTA::HasInterface());
  EXPECT_FALSE(TOTA::HasInterfaceMember("Foo"));
  EXPECT_NO_THROW(TOTA::AddToInterface(0, "Foo", 0, "Bar"));
}

// Breakpoints can be counted and set with nothing running. The members in the loop depend on the
// current process and raise SNoProcess without one.
TEST_F(dvOTATest, DebuggerMembersNeedACurrentProcess) {
  EXPECT_EQ(TOTA::GetSourceBkptCount(), 0);
  TOTA::NewSourceBreakpoint(Path("Unit1.cpp"), 3, nullptr);
  EXPECT_EQ(TOTA::GetSourceBkptCount(), 1);
  EXPECT_EQ(TOTA::GetSourceBkpt(0)->GetLineNumber(), 3);
  for (const TCall& call : std::vector<TCall>{
           {"GetCurrentProcess", [] { TOTA::GetCurrentProcess(); }},
           {"GetProcessId", [] { TOTA::GetProcessId(); }},
           {"GetCurrentThread", [] { TOTA::GetCurrentThread(); }},
           {"GetCurrentLine", [] { TOTA::GetCurrentLine(); }},
       }) {
    SCOPED_TRACE(call.Name);
    EXPECT_EQ(MessageOf(call.Run), SNoProcess);
  }
}

// The order of steps matters, because the lookup has three stages that the test passes in turn: a
// module without a file system name, a name that is not registered, and a name that is.
// GetFileSystem returns the bare name and so succeeds before the system is registered.
TEST_F(dvOTATest, FileSystemMembersNeedANameAndARegisteredSystem) {
  THostModule* module = Open("Unit1.cpp", "");
  EXPECT_EQ(MessageOf([] { TOTA::FileExists("inside.txt"); }), SNoFileSystemName);
  module->SetFileSystem("Zip");
  EXPECT_EQ(TOTA::GetFileSystem(), "Zip");
  EXPECT_EQ(MessageOf([] { TOTA::FileExists("inside.txt"); }), SNoFileSystemFound);
  // Looking a system up directly raises as well; absence is not reported by a null result here.
  EXPECT_EQ(MessageOf([] { TOTA::FindFileSystem("Zip"); }), SNoFileSystemFound);
  // The first system registered gets index 0. From here the calls reach the fake, which knows
  // inside.txt but not outside.txt.
  EXPECT_EQ(TOTA::AddFileSystem(IntfPtr<IOTAFileSystem>(new TFakeFileSystem("Zip"))), 0);
  EXPECT_TRUE(TOTA::FileExists("inside.txt"));
  EXPECT_FALSE(TOTA::FileExists("outside.txt"));
  EXPECT_EQ(TOTA::GetIDString(), "Zip");
  EXPECT_EQ(TOTA::GetBackupFileName("a.cpp"), "a.cpp.bak");
  module->SetFileSystem("");  // the module writes through it no more
}

// A module is open but no project group. Unlike the members of the module chain, the project
// members do not raise in this state: objects come back null, counts zero and flags false, and
// adding or activating a project returns quietly.
TEST_F(dvOTATest, ProjectMembersAnswerEmptyWithoutAGroup) {
  Open("Unit1.cpp", "");
  EXPECT_EQ(TOTA::GetProjectGroup(), nullptr);
  EXPECT_EQ(TOTA::GetProjectCount(), 0);
  EXPECT_EQ(TOTA::GetProject(0), nullptr);
  EXPECT_EQ(TOTA::GetActiveProject(), nullptr);
  EXPECT_EQ(TOTA::GetProjectModuleCount(), 0);
  EXPECT_EQ(TOTA::GetProjectOptions(), nullptr);
  EXPECT_EQ(TOTA::GetProjectBuilder(), nullptr);
  EXPECT_EQ(TOTA::GetModuleInfo(0), nullptr);
  EXPECT_FALSE(TOTA::GetShouldBuild());
  EXPECT_FALSE(TOTA::BuildProject(cmOTAMake, false));
  EXPECT_NO_THROW(TOTA::AddNewProject());
  EXPECT_NO_THROW(TOTA::SetActiveProject(nullptr));

  // A project opened joins a new group, which becomes the first open group.
  THostProject::WriteProjectFile(Path("Project1.bpr"), {"Unit1.cpp"}, {{"OutputDir", "out"}});
  ASSERT_NE(Modules().OpenProject(Path("Project1.bpr"), true), nullptr);
  ASSERT_NE(TOTA::GetProjectGroup(), nullptr);
  EXPECT_EQ(TOTA::GetProjectCount(), 1);
  EXPECT_EQ(TOTA::GetActiveProject()->GetFileName(), Path("Project1.bpr"));
  EXPECT_EQ(TOTA::GetProjectOptions()->GetValues("OutputDir").AsString(), "out");
  EXPECT_EQ(TOTA::GetProjectModuleCount(), 1);
  // The file listed in the project as Unit1.cpp comes back resolved, as Path gives it.
  EXPECT_EQ(TOTA::GetModuleInfo(0)->GetFileName(), Path("Unit1.cpp"));
  EXPECT_NE(TOTA::GetProjectBuilder(), nullptr);
  EXPECT_TRUE(TOTA::GetShouldBuild());
}

// A lookup by name may find nothing, and the caller learns that from a null result without an
// exception. It must therefore test the result before using it.
TEST_F(dvOTATest, FindModuleAndToolBarReportAbsenceByAnEmptyResult) {
  EXPECT_EQ(TOTA::FindModule(Path("Nowhere.cpp")), nullptr);
  THostModule* module = Open("Unit1.cpp", "");
  // The file name is matched without regard to case: unit1.CPP finds Unit1.cpp.
  EXPECT_EQ(TOTA::FindModule(Path("unit1.CPP")).get(), static_cast<IOTAModule*>(module));
  EXPECT_EQ(TOTA::GetCurrentModule().get(), static_cast<IOTAModule*>(module));
  EXPECT_EQ(TOTA::GetToolBar("NoSuchToolBar"), nullptr);
  EXPECT_EQ(TOTA::GetToolBar("StandardToolBar"), IDE().GetStandardToolBar());
  TOTA::AddTitleMessage("compiled");
  EXPECT_EQ(Services().GetMessageServices().GetLines(), std::vector<String>{"compiled"});
}

// A refused service is a different failure from a missing object: it surfaces as EIntfCastError
// from the interface conversion and not as one of the messages tested above.
TEST_F(dvOTAFake, AServiceTheIDEDoesNotOfferRaisesTheConversionError) {
  Fake->Refused = {IOTAMessageServices::IID, IOTAModuleServices::IID};
  EXPECT_THROW(TOTA::AddTitleMessage("x"), EIntfCastError);
  EXPECT_THROW(TOTA::GetCurrentModule(), EIntfCastError);
  EXPECT_THROW(TOTA::FindModule("x"), EIntfCastError);
}

TEST_F(dvOTATest, FindMenuItemByNameSearchesTheTopLevelIgnoringCase) {
  // The expected results are names and not pointers, so that "" can stand for a null item. An
  // empty name must find nothing, even though it would equal the name of an item that has none.
  const struct {
    const char* Name;
    const char* Found;  // "" for nothing
  } cases[] = {
      {"filemenu", "FileMenu"},
      {"FILEMENU", "FileMenu"},
      {"FileOpenItem", ""},  // only on the File menu
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMenuItem* item = TOTA::FindMenuItem(String(c.Name));
    EXPECT_EQ(item ? item->GetName() : String(), c.Found);
  }
  EXPECT_EQ(TOTA::GetMenuItems(), IDE().GetMainMenu()->GetItems());
  const int count = TOTA::GetMenuItems()->GetCount();
  // Created without an owner, so the test has to delete it. MenuRemove takes the item off the menu
  // without destroying it; otherwise the delete below would be a second one.
  TMenuItem* extra = new TMenuItem(nullptr);
  TOTA::MenuInsert(0, extra);
  EXPECT_EQ(TOTA::MenuIndexOf(extra), 0);
  TOTA::MenuRemove(extra);
  EXPECT_EQ(TOTA::GetMenuItems()->GetCount(), count);
  delete extra;
}

// The group is set on the top item alone, and its three children are counted under it: two have a
// shortcut and one has 0, which means none. Asking for group 8 counts nothing.
TEST_F(dvOTATest, OleAcceleratorTableCountsTheShortcutsOfTheGroupsAsked) {
  TMainMenu* menu = IDE().GetMainMenu();
  TMenuItem* top = new TMenuItem(menu);
  top->SetGroupIndex(7);
  menu->GetItems()->Add(top);
  for (TShortCut shortCut : {TShortCut(0x4041), TShortCut(0), TShortCut(0x4042)}) {
    TMenuItem* item = new TMenuItem(menu);
    item->SetShortCut(shortCut);
    top->Add(item);
  }
  // Start values that differ from the expected results, so the checks prove that both output
  // arguments were written.
  HANDLE table = reinterpret_cast<HANDLE>(1);
  int count = -1;
  TOTA::GetOle2AcceleratorTable(table, count, {7});
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(count, 2);
  TOTA::GetOle2AcceleratorTable(table, count, {8});
  EXPECT_EQ(count, 0);
  delete top;
}

// Components found by name from the application: a direct child wins, then the first form in
// index order that holds one.
TEST_F(dvOTATest, GetIdeObjectByNamePrefersTheShallowestAndFirstMatch) {
  // Both forms hold a Twin at the same depth, so the order of the forms decides. Deep lies one
  // level further down, inside an unnamed component of the second form.
  TForm* first = new TForm(Application);
  TForm* second = new TForm(Application);
  TComponent* inFirst = new TComponent(first);
  inFirst->SetName("Twin");
  TComponent* inSecond = new TComponent(second);
  inSecond->SetName("Twin");
  TComponent* deep = new TComponent(new TComponent(second));
  deep->SetName("Deep");
  EXPECT_EQ(TOTA::GetIdeObjectByName("twin"), inFirst);
  EXPECT_EQ(TOTA::GetIdeObjectByName("Deep"), deep);
  EXPECT_EQ(TOTA::GetIdeObjectByName("Nothing"), nullptr);
  // With an owner given, the search starts there, so the Twin of the first form does not get in
  // the way.
  EXPECT_EQ(TOTA::GetObjectByName(second, "TWIN"), inSecond);
  EXPECT_EQ(TOTA::GetObjectByName(nullptr, "Twin"), nullptr);
  // Created last, so it comes after both forms in index order, and yet it wins: depth counts
  // before order.
  TComponent* direct = new TComponent(Application);
  direct->SetName("Twin");
  EXPECT_EQ(TOTA::GetIdeObjectByName("Twin"), direct);
  // Owners free what they own, so deleting the two forms also deletes both inner twins and Deep.
  // direct hangs on Application itself and would otherwise stay there for later tests.
  delete direct;
  delete second;
  delete first;
}

// ---- The editor control ----------------------------------------------------------------------
TEST_F(dvOTATest, WordAtAndNearTheCaret) {
  THostEditView* view =
      View(Source(Open("Unit1.cpp", "a := foo_bar1;\r\nfoo\r\n\r\nabc$def"), "Unit1.cpp"));
  const struct {
    int Line;
    int CaretX;
    const char* At;
    const char* Near;
  } cases[] = {
      {1, 8, "foo_bar1", "foo_bar1"},
      {1, 3, "", ""},          // ':'; near looks at the blank (2)
      {1, 4, "", ""},          // '='; near looks at ':' (3)
      {1, 6, "foo_bar1", ""},  // near looks at the blank (5)
      {1, 7, "foo_bar1", "foo_bar1"},
      {1, 15, "", ""},         // one past the end; near looks at ';'
      {2, 1, "foo", "foo"},    // the first column: near looks right
      {2, 4, "", "foo"},       // behind the last character
      {3, 1, "", ""},          // an empty line
      {4, 2, "abc", "abc"},
      {4, 5, "def", ""},       // near looks at '$'
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line << ":" << c.CaretX);
    // A braced list does not allow narrowing from int, hence the cast to the 16-bit column type.
    view->SetCursorPos(TOTAEditPos{static_cast<std::int16_t>(c.CaretX), c.Line});
    EXPECT_EQ(TOTA::GetWordAtCaret(), c.At);
    EXPECT_EQ(TOTA::GetWordNearCaret(), c.Near);
  }
}

TEST_F(dvOTATest, ControlMembersReadTheWindowInFront) {
  // "EditWindow_0" comes first in the application's components and shows the first file; the
  // second file opens in a second window, which is in front.
  THostModule* one = Open("One.cpp", "first line\r\nsecond");
  TEditWindow* window = Modules().NewEditWindow();
  THostModule* two = Open("Two.cpp", "other\r\nthings\r\nhere");
  THostEditView* oneView = Source(one, "One.cpp")->ViewIn(Modules().GetEditWindow(0));
  THostEditView* twoView = View(Source(two, "Two.cpp"));
  ASSERT_EQ(TopView(), twoView);
  // The two views get different carets over different texts, so that reading the wrong window
  // shows in the results below.
  oneView->SetCursorPos(TOTAEditPos{3, 2});
  twoView->SetCursorPos(TOTAEditPos{2, 3});
  twoView->SetTopPos(TOTAEditPos{1, 2});

  EXPECT_EQ(TOTA::GetLineText(), "here");
  EXPECT_EQ(TOTA::GetCaretX(), 2);
  EXPECT_EQ(TOTA::GetCaretY(), 3);
  // The caret column counts from 1 and the character index from 0: column 2 is index 1.
  EXPECT_EQ(TOTA::GetCharXIndex(), 1);
  EXPECT_EQ(TOTA::GetLineCount(), 3);
  EXPECT_EQ(TOTA::GetLinesInWindow(), 40);
  EXPECT_EQ(TOTA::GetTopLine(), 2);
  EXPECT_EQ(TOTA::GetSearchBegin(), -1);
  EXPECT_EQ(TOTA::GetHotlinkText(), "");
  EXPECT_EQ(TOTA::GetWordAtCaret(), "here");
  EXPECT_EQ(TOTA::GetEditor(), window->GetEditor());

  Modules().BringToFront(Modules().GetEditWindow(0));
  EXPECT_EQ(TOTA::GetLineText(), "second");
  EXPECT_EQ(TOTA::GetWordAtCaret(), "second");
  EXPECT_EQ(TOTA::GetEditor(), Modules().GetEditWindow(0)->GetEditor());
  // A view given reads its own window, whichever is in front.
  EXPECT_EQ(TOTA::GetLineText(IntfPtr<IOTAEditView>(twoView)), "here");
}

// Covers the time before the first window and the time after the last one is closed. The
// successful read in between shows that a control found earlier is not used again once it is gone.
TEST_F(dvOTATest, NoViewInFrontNamesTheEditWindow) {
  EXPECT_EQ(MessageOf([] { TOTA::GetEditor(); }), SNoEditWindow);
  EXPECT_EQ(MessageOf([] { TOTA::GetWordAtCaret(); }), SNoEditWindow);
  Open("Unit1.cpp", "text");
  EXPECT_EQ(TOTA::GetLineText(), "text");
  Modules().CloseAll();
  EXPECT_EQ(MessageOf([] { TOTA::GetLineText(); }), SNoEditWindow);
}

// A view in front is not enough: its window exists but holds no editor control, and that gives the
// same message as having no window.
TEST_F(dvOTAFake, AnEditWindowWithoutEditorControlNamesTheEditWindow) {
  IntfPtr<TFakeModule> module =
      Fake->OpenUnit({{"Unit1.cpp", "text"}}, Fake->NewWindow(/*withEditor=*/false));
  Fake->Front(module, View(module));
  EXPECT_EQ(MessageOf([] { TOTA::GetCaretX(); }), SNoEditWindow);
  EXPECT_EQ(MessageOf([] { TOTA::GetLineText(); }), SNoEditWindow);
}

// ---- The whole buffer ------------------------------------------------------------------------
TEST_F(dvOTAFake, WholeBufferIsReadInChunksOfItsOwnReader) {
  // Positions lists where the reads must start. A chunk is 16383 bytes, and reading ends at the
  // first chunk that comes back short. So 16382 takes one read, while exactly 16383 needs a
  // second, empty one to find the end; 40000 is read at 0, 16383 and 32766, the last read giving
  // 7234 bytes.
  const struct {
    int Length;
    std::vector<int> Positions;
  } cases[] = {
      {0, {0}},
      {1, {0}},
      {16382, {0}},
      {16383, {0, 16383}},
      {16384, {0, 16383}},
      {32766, {0, 16383, 32766}},
      {40000, {0, 16383, 32766}},
  };
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeSourceEditor* source = Source(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    String text(static_cast<std::size_t>(c.Length), 'x');
    // Equal letters throughout would hide chunks joined in the wrong order. 97 does not divide
    // 16383, so the marks fall at different places in different chunks.
    for (std::size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
    source->Buffer.Load(text);

    // Emptied first, so that the list holds the reads of GetTextLen alone.
    source->ReadPositions.clear();
    EXPECT_EQ(TOTA::GetTextLen(), c.Length);
    EXPECT_EQ(source->ReadPositions, c.Positions);

    TMemoryStream stream;
    // Text already in the stream must be gone afterwards: GetText replaces it and does not append.
    stream.WriteBuffer("old", 3);
    TOTA::GetText(&stream);
    EXPECT_EQ(String(reinterpret_cast<const char*>(stream.GetMemory()),
                     static_cast<std::size_t>(stream.GetSize())),
              text);
  }
}

// The list's earlier item must be gone as well. The empty third line keeps its own item, and the
// last line counts although no line end follows it.
TEST_F(dvOTATest, WholeBufferIntoAListGivesOneItemPerLine) {
  Open("Unit1.cpp", "one\r\ntwo\r\n\r\nfour");
  TStringList list;
  list.Add("old");
  TOTA::GetText(&list);
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Get(1), "two");
  EXPECT_EQ(list.Get(2), "");
  EXPECT_EQ(list.Get(3), "four");
}

// The pairs cover a shorter text, an empty buffer, several lines and an empty replacement. As the
// whole buffer must equal the new text, a leftover tail such as the c of abc would show.
TEST_F(dvOTATest, ReplaceTextReplacesTheWholeBuffer) {
  const struct {
    const char* Old;
    const char* New;
  } cases[] = {
      {"abc", "xy"},
      {"", "xy"},
      {"one\r\ntwo\r\n", "z"},
      {"abc", ""},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Old);
    source->GetBuffer().Load(c.Old);
    TOTA::ReplaceText(c.New);
    EXPECT_EQ(source->GetBuffer().GetText(), c.New);
    EXPECT_EQ(TOTA::GetTextLen(), static_cast<int>(String(c.New).size()));
  }
}

// A writer walks forward through the buffer, and no position carries over from one call to the
// next. If it did, Insert after CopyTo(3) would give abcXdef.
TEST_F(dvOTATest, WriterMembersEachUseANewWriterFromTheStart) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "abcdef"), "Unit1.cpp");
  TOTA::CopyTo(3);    // a writer that only walks changes nothing
  TOTA::Insert("X");  // a new writer inserts at the start
  EXPECT_EQ(source->GetBuffer().GetText(), "Xabcdef");
  // Deletes from the start up to position 2, which is the X and the a.
  TOTA::DeleteTo(2);
  EXPECT_EQ(source->GetBuffer().GetText(), "bcdef");
  EXPECT_EQ(TOTA::Position(), 0);
  EXPECT_EQ(TOTA::GetCurrentPos(), (TOTACharPos{0, 1}));
}
}  // namespace
