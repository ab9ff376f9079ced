// The Open Tools API facade: its getters' messages in each situation where an object is missing,
// the getter chains, the members reached by name, and the editor control and whole-buffer members.
#include "ideaccess/dvOTA.h"

#include "AccessFixture.h"
#include "TestSupport.h"
#include "rtl/Classes.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace dvOTA;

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

using dvOTATest = AccessFixture;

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
TEST_F(dvOTATest, SourceAndFormEditorChainsNameWhatIsMissing) {
  struct TCase {
    const char* Situation;
    std::function<void(TFakeModule&)> Build;
    const char* Source;  // what GetSourceEditor raises
    const char* Form;    // what GetFormEditor raises
  };
  const TCase cases[] = {
      {"no module files", [](TFakeModule&) {}, SNoFileModule, SNoFormEditor},
      {"an empty file editor first",
       [](TFakeModule& m) {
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
    Fake->Clear();
    IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
    c.Build(*module);
    Fake->AddModule(module);
    Fake->Front(module, nullptr);
    EXPECT_EQ(MessageOf([] { TOTA::GetSourceEditor(); }), c.Source);
    EXPECT_EQ(MessageOf([] { TOTA::GetBlockType(); }), c.Source);
    EXPECT_EQ(MessageOf([] { TOTA::GetFormEditor(); }), c.Form);
    EXPECT_EQ(MessageOf([] { TOTA::GetSelCount(); }), c.Form);
  }
}

TEST_F(dvOTATest, AFormFirstAndASourceSecondGiveEachItsOwn) {
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  IntfPtr<TFakeFormEditor> form(new TFakeFormEditor("Unit1.dfm"));
  IntfPtr<TFakeSourceEditor> source(new TFakeSourceEditor("Unit1.cpp", "text"));
  module->AddEditor(IntfPtr<IOTAEditor>(form));
  module->AddEditor(IntfPtr<IOTAEditor>(source));
  Fake->AddModule(module);
  Fake->Front(module, nullptr);
  EXPECT_EQ(TOTA::GetSourceEditor().get(), static_cast<IOTASourceEditor*>(source.get()));
  EXPECT_EQ(TOTA::GetFormEditor().get(), static_cast<IOTAFormEditor*>(form.get()));
  EXPECT_EQ(TOTA::GetSourceFileName(), "Unit1.cpp");
  EXPECT_EQ(TOTA::GetFormFileName(), "Unit1.dfm");
  // The file editor at an index is passed on as the IDE gives it, an index out of range too.
  EXPECT_EQ(TOTA::GetModuleFileEditor(1).get(), static_cast<IOTAEditor*>(source.get()));
  EXPECT_EQ(TOTA::GetModuleFileEditor(5), nullptr);
}

TEST_F(dvOTATest, ASourceEditorWithoutViewsOrReadersNamesThem) {
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  IntfPtr<TFakeSourceEditor> source(new TFakeSourceEditor("Unit1.cpp", "abc"));
  module->AddEditor(IntfPtr<IOTAEditor>(source));
  Fake->AddModule(module);
  Fake->Front(module, nullptr);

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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "ab\r\ncd");
  TFakeSourceEditor* source = Source(module);
  source->AddView(Fake->NewWindow());
  View(module)->Cursor = TOTAEditPos{2, 2};
  EXPECT_EQ(TOTA::GetEditViewCount(), 2);
  EXPECT_EQ(TOTA::GetCursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(TOTA::CharPosToPos(TOTACharPos{1, 2}), 5);
  EXPECT_EQ(TOTA::PosToCharPos(5), (TOTACharPos{1, 2}));
  EXPECT_EQ(TOTA::GetEditView(1).get(), static_cast<IOTAEditView*>(source->Views[1].get()));
  // Only a count of 0 is tested; an index beyond the count goes to the IDE unchanged.
  EXPECT_EQ(TOTA::GetEditView(7), nullptr);
  EXPECT_TRUE(TOTA::SameView(IntfPtr<IOTAEditView>(View(module))));
  EXPECT_EQ(TOTA::GetLinesInBuffer(), 2);
}

TEST_F(dvOTATest, FormDesignerNeedsOne) {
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

TEST_F(dvOTATest, DebuggerMembersNeedACurrentProcess) {
  Fake->Debugger->SourceBreakpoints = 3;
  EXPECT_EQ(TOTA::GetSourceBkptCount(), 3);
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

TEST_F(dvOTATest, FileSystemMembersNeedANameAndARegisteredSystem) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  EXPECT_EQ(MessageOf([] { TOTA::FileExists("inside.txt"); }), SNoFileSystemName);
  module->FileSystem = "Zip";
  EXPECT_EQ(MessageOf([] { TOTA::FileExists("inside.txt"); }), SNoFileSystemFound);
  EXPECT_EQ(MessageOf([] { TOTA::FindFileSystem("Zip"); }), SNoFileSystemFound);
  EXPECT_EQ(TOTA::AddFileSystem(IntfPtr<IOTAFileSystem>(new TFakeFileSystem("Zip"))), 0);
  EXPECT_TRUE(TOTA::FileExists("inside.txt"));
  EXPECT_FALSE(TOTA::FileExists("outside.txt"));
  EXPECT_EQ(TOTA::GetIDString(), "Zip");
  EXPECT_EQ(TOTA::GetBackupFileName("a.cpp"), "a.cpp.bak");
}

TEST_F(dvOTATest, ProjectMembersAnswerEmptyWithoutAGroup) {
  OpenFile("Unit1.cpp", "");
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

  // A group without an active project, then with one: the first open group counts.
  IntfPtr<TFakeProjectGroup> group(new TFakeProjectGroup("Group.bpg"));
  IntfPtr<TFakeProjectGroup> second(new TFakeProjectGroup("Other.bpg"));
  Fake->AddModule(group);
  Fake->AddModule(second);
  EXPECT_EQ(TOTA::GetProjectGroup().get(), static_cast<IOTAProjectGroup*>(group.get()));
  EXPECT_EQ(TOTA::GetProjectOptions(), nullptr);
  TOTA::AddNewProject();
  EXPECT_EQ(group->AddNewCount, 1);
  IntfPtr<TFakeProject> project(new TFakeProject("Project1.bpr"));
  group->Projects.push_back(project);
  group->Active = project;
  project->Options->Values["OutputDir"] = Variant("out");
  EXPECT_EQ(TOTA::GetProjectCount(), 1);
  EXPECT_EQ(TOTA::GetActiveProject().get(), static_cast<IOTAProject*>(project.get()));
  EXPECT_EQ(TOTA::GetProjectOptions()->GetValues("OutputDir").AsString(), "out");
  EXPECT_EQ(TOTA::GetProjectModuleCount(), 0);
}

TEST_F(dvOTATest, FindModuleAndToolBarReportAbsenceByAnEmptyResult) {
  EXPECT_EQ(TOTA::FindModule("Nowhere.cpp"), nullptr);
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  EXPECT_EQ(TOTA::FindModule("unit1.CPP").get(), static_cast<IOTAModule*>(module.get()));
  EXPECT_EQ(TOTA::GetToolBar("NoSuchToolBar"), nullptr);
  EXPECT_EQ(TOTA::GetToolBar("StandardToolBar"), IDE().GetStandardToolBar());
}

TEST_F(dvOTATest, AServiceTheIDEDoesNotOfferRaisesTheConversionError) {
  Fake->Refused = {IOTAMessageServices::IID, IOTAModuleServices::IID};
  EXPECT_THROW(TOTA::AddTitleMessage("x"), EIntfCastError);
  EXPECT_THROW(TOTA::GetCurrentModule(), EIntfCastError);
  EXPECT_THROW(TOTA::FindModule("x"), EIntfCastError);
  Fake->Refused.clear();
  TOTA::AddTitleMessage("compiled");
  EXPECT_EQ(Fake->Messages, std::vector<String>{"compiled"});
}

TEST_F(dvOTATest, FindMenuItemByNameSearchesTheTopLevelIgnoringCase) {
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
  TMenuItem* extra = new TMenuItem(nullptr);
  TOTA::MenuInsert(0, extra);
  EXPECT_EQ(TOTA::MenuIndexOf(extra), 0);
  TOTA::MenuRemove(extra);
  EXPECT_EQ(TOTA::GetMenuItems()->GetCount(), count);
  delete extra;
}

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
  EXPECT_EQ(TOTA::GetObjectByName(second, "TWIN"), inSecond);
  EXPECT_EQ(TOTA::GetObjectByName(nullptr, "Twin"), nullptr);
  TComponent* direct = new TComponent(Application);
  direct->SetName("Twin");
  EXPECT_EQ(TOTA::GetIdeObjectByName("Twin"), direct);
  delete direct;
  delete second;
  delete first;
}

// ---- The editor control ----------------------------------------------------------------------
TEST_F(dvOTATest, WordAtAndNearTheCaret) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "a := foo_bar1;\r\nfoo\r\n\r\nabc$def");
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
      {1, 0, "", "a"},         // near looks right of column 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line << ":" << c.CaretX);
    View(module)->Cursor = TOTAEditPos{static_cast<std::int16_t>(c.CaretX), c.Line};
    EXPECT_EQ(TOTA::GetWordAtCaret(), c.At);
    EXPECT_EQ(TOTA::GetWordNearCaret(), c.Near);
  }
}

TEST_F(dvOTATest, ControlMembersReadTheWindowInFront) {
  // The IDE model's own "EditWindow_0" comes first in the application's components and shows
  // nothing; the two files' windows follow it.
  IntfPtr<TFakeModule> one = Fake->OpenUnit({{"One.cpp", "first line\r\nsecond"}});
  IntfPtr<TFakeModule> two = Fake->OpenUnit({{"Two.cpp", "other\r\nthings\r\nhere"}});
  View(one)->Cursor = TOTAEditPos{3, 2};
  View(two)->Cursor = TOTAEditPos{2, 3};
  View(two)->Top = TOTAEditPos{1, 2};

  Fake->Front(two, View(two));
  EXPECT_EQ(TOTA::GetLineText(), "here");
  EXPECT_EQ(TOTA::GetCaretX(), 2);
  EXPECT_EQ(TOTA::GetCaretY(), 3);
  EXPECT_EQ(TOTA::GetCharXIndex(), 1);
  EXPECT_EQ(TOTA::GetLineCount(), 3);
  EXPECT_EQ(TOTA::GetLinesInWindow(), 40);
  EXPECT_EQ(TOTA::GetTopLine(), 2);
  EXPECT_EQ(TOTA::GetSearchBegin(), -1);
  EXPECT_EQ(TOTA::GetHotlinkText(), "");
  EXPECT_EQ(TOTA::GetWordAtCaret(), "here");
  EXPECT_EQ(TOTA::GetEditor(), View(two)->Window->Control);

  Fake->Front(one, View(one));
  EXPECT_EQ(TOTA::GetLineText(), "second");
  EXPECT_EQ(TOTA::GetWordAtCaret(), "second");
  // A view given reads its own window, whichever is in front.
  EXPECT_EQ(TOTA::GetLineText(IntfPtr<IOTAEditView>(View(two))), "here");
}

TEST_F(dvOTATest, NoWindowInFrontOrNoEditorControlNamesTheEditWindow) {
  EXPECT_EQ(MessageOf([] { TOTA::GetEditor(); }), SNoEditWindow);
  EXPECT_EQ(MessageOf([] { TOTA::GetWordAtCaret(); }), SNoEditWindow);
  IntfPtr<TFakeModule> module =
      Fake->OpenUnit({{"Unit1.cpp", "text"}}, Fake->NewWindow(/*withEditor=*/false));
  Fake->Front(module, View(module));
  EXPECT_EQ(MessageOf([] { TOTA::GetCaretX(); }), SNoEditWindow);
  EXPECT_EQ(MessageOf([] { TOTA::GetLineText(); }), SNoEditWindow);
}

// ---- The whole buffer ------------------------------------------------------------------------
TEST_F(dvOTATest, WholeBufferIsReadInChunksOfItsOwnReader) {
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
    for (std::size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
    source->Buffer.Load(text);

    source->ReadPositions.clear();
    EXPECT_EQ(TOTA::GetTextLen(), c.Length);
    EXPECT_EQ(source->ReadPositions, c.Positions);

    TMemoryStream stream;
    stream.WriteBuffer("old", 3);
    TOTA::GetText(&stream);
    EXPECT_EQ(String(reinterpret_cast<const char*>(stream.GetMemory()),
                     static_cast<std::size_t>(stream.GetSize())),
              text);
  }
}

TEST_F(dvOTATest, WholeBufferIntoAListGivesOneItemPerLine) {
  OpenFile("Unit1.cpp", "one\r\ntwo\r\n\r\nfour");
  TStringList list;
  list.Add("old");
  TOTA::GetText(&list);
  ASSERT_EQ(list.GetCount(), 4);
  EXPECT_EQ(list.Get(1), "two");
  EXPECT_EQ(list.Get(2), "");
  EXPECT_EQ(list.Get(3), "four");
}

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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Old);
    Source(module)->Buffer.Load(c.Old);
    TOTA::ReplaceText(c.New);
    EXPECT_EQ(Source(module)->Buffer.GetText(), c.New);
  }
}

TEST_F(dvOTATest, WriterMembersEachUseANewWriterFromTheStart) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "abcdef");
  TOTA::CopyTo(3);  // a writer that only walks changes nothing
  TOTA::Insert("X");  // a new writer inserts at the start
  EXPECT_EQ(Source(module)->Buffer.GetText(), "Xabcdef");
  TOTA::DeleteTo(2);
  EXPECT_EQ(Source(module)->Buffer.GetText(), "bcdef");
  EXPECT_EQ(TOTA::Position(), 0);
  EXPECT_EQ(TOTA::GetCurrentPos(), (TOTACharPos{0, 1}));
}
}  // namespace
