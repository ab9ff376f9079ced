#include "IDEModules.h"

#include "HostFixture.h"
#include "HostRecorder.h"
#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEProjects.h"
#include "IDEServices.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

using namespace SysUtils;

namespace {
// The kinds of a module's file editor slots: "source X", "form X", "empty".
std::vector<String> Slots(THostModule& module) {
  std::vector<String> kinds;
  for (int i = 0; i < module.GetSlotCount(); ++i) {
    IntfPtr<IOTAEditor> editor = module.GetModuleFileEditor(i);
    if (!editor)
      kinds.push_back("empty");
    else if (Supports<IOTASourceEditor>(editor))
      kinds.push_back("source " + ExtractFileName(editor->GetFileName()));
    else if (Supports<IOTAFormEditor>(editor))
      kinds.push_back("form " + ExtractFileName(editor->GetFileName()));
    else
      kinds.push_back("other");
  }
  return kinds;
}
}  // namespace

// A unit is one module with its form and its header, in that order; as IDE 5, a unit with a
// header and no form leaves index 1 empty and reports two files.
TEST(IDEModules, AUnitsFileEditorsFollowTheIDEVersion) {
  struct Case {
    int Version;
    bool Header;
    bool Form;
    int Count;
    std::vector<String> Slots;
  };
  const Case cases[] = {
      {6, true, true, 3, {"source Unit1.cpp", "form Unit1.dfm", "source Unit1.h"}},
      {5, true, true, 3, {"source Unit1.cpp", "form Unit1.dfm", "source Unit1.h"}},
      {6, true, false, 2, {"source Unit1.cpp", "source Unit1.h"}},
      {5, true, false, 2, {"source Unit1.cpp", "empty", "source Unit1.h"}},
      {6, false, true, 2, {"source Unit1.cpp", "form Unit1.dfm"}},
      {5, false, true, 2, {"source Unit1.cpp", "form Unit1.dfm"}},
      {5, false, false, 1, {"source Unit1.cpp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "IDE " << c.Version << " header " << c.Header << " form "
                                    << c.Form);
    HostFixture host(c.Version);
    THostModule* module = host.OpenUnit("Unit1", c.Header, c.Form);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetModuleFileCount(), c.Count);
    EXPECT_EQ(Slots(*module), c.Slots);
    EXPECT_EQ(module->GetModuleFileEditor(-1), nullptr);
    EXPECT_EQ(module->GetModuleFileEditor(module->GetSlotCount()), nullptr);
    EXPECT_EQ(module->GetFileName(), host.Home / "Unit1.cpp");
  }
}

// Any other file is a module of one source editor; a header or a form opened alone opens its
// unit, a form without a unit opens as text.
TEST(IDEModules, OpeningAFileFindsTheModuleItBelongsTo) {
  struct Case {
    const char* Open;
    const char* Module;
    const char* CurrentFile;
    std::vector<String> Slots;
  };
  const Case cases[] = {
      {"Unit1.h", "Unit1.cpp", "Unit1.h", {"source Unit1.cpp", "form Unit1.dfm", "source Unit1.h"}},
      {"Unit1.dfm", "Unit1.cpp", "Unit1.dfm", {"source Unit1.cpp", "form Unit1.dfm", "source Unit1.h"}},
      {"Lone.dfm", "Lone.dfm", "Lone.dfm", {"source Lone.dfm"}},
      {"notes.txt", "notes.txt", "notes.txt", {"source notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Open);
    HostFixture host;
    host.Home.File("Unit1.h", "// header\r\n");
    host.Home.File("Unit1.dfm", HostFixture::FormText);
    host.Home.File("Unit1.cpp", "// unit\r\n");
    host.Home.File("Lone.dfm", HostFixture::FormText);
    host.Home.File("notes.txt", "notes");
    THostModule* module = host.Modules().OpenFile(host.Home / c.Open);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(ExtractFileName(module->GetFileName()), c.Module);
    EXPECT_EQ(Slots(*module), c.Slots);
    EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / c.CurrentFile);
    EXPECT_EQ(host.Modules().GetCurrentModule(), module);
    // Opening it again brings the same module to the front.
    EXPECT_EQ(host.Modules().OpenFile(host.Home / c.Open), module);
    EXPECT_EQ(host.Modules().GetModuleCount(), 1);
  }
  HostFixture host;
  EXPECT_THROW(host.Modules().OpenFile(host.Home / "missing.cpp"), EFOpenError);
  EXPECT_EQ(host.Modules().GetModuleCount(), 0);
}

// FindModule finds a module by any of its files, ignoring case; the current file is the page's:
// the header when it is shown, the form when the designer is in front.
TEST(IDEModules, TheCurrentFileIsThatOfThePageInFront) {
  HostFixture host;
  THostModule* unit = host.OpenUnit();
  for (const char* name : {"Unit1.cpp", "UNIT1.H", "unit1.dfm"})
    EXPECT_EQ(host.Modules().FindModule(host.Home / name), unit) << name;
  EXPECT_EQ(host.Modules().FindModule(host.Home / "Unit2.cpp"), nullptr);
  EXPECT_EQ(host.Modules().FindModule(""), nullptr);

  std::vector<THostSourceEditor*> sources = unit->GetSourceEditors();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "Unit1.cpp");
  sources[1]->Show();
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "Unit1.h");
  unit->GetFormEditor()->Show();
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "Unit1.dfm");
  host.Modules().ToggleFormUnit(unit);
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "Unit1.h");
  sources[0]->Show();
  EXPECT_EQ(ToolServices->GetCurrentFile(), host.Home / "Unit1.cpp");

  // A second module comes to the front; the first one's tab brings it back.
  THostModule* notes = host.Open("notes.txt", "a");
  EXPECT_EQ(host.Modules().GetCurrentModule(), notes);
  TEditWindow* window = host.Modules().GetFrontWindow();
  ASSERT_EQ(window->GetPageCount(), 2);
  EXPECT_EQ(window->GetTabControl()->GetTabs()->Get(0), "Unit1.cpp");
  EXPECT_EQ(window->GetTabControl()->GetTabs()->Get(1), "notes.txt");
  window->GetTabControl()->SetTabIndex(0);
  EXPECT_EQ(host.Modules().GetCurrentModule(), unit);
}

// "File opened" comes once the module, its file editors and views exist; "file closing" before
// they go; the views' and the module's notifiers hear the views go and their own end.
TEST(IDEModules, NotificationsComeAfterObjectsExistAndBeforeTheyGo) {
  HostFixture host;
  std::vector<String> log;
  IntfPtr<TRecorder> ide(new TRecorder(log));
  host.IDE->GetServicesObject().AddNotifier(IntfPtr<IOTAIDENotifier>(ide.get()));
  std::vector<String> seen;
  ide->OnFile = [&](TOTAFileNotification code, const String& file) {
    THostModule* module = host.Modules().FindModule(file);
    const int views =
        module && !module->GetSourceEditors().empty() ? module->GetSourceEditors()[0]->GetEditViewCount() : -1;
    seen.push_back(IntToStr(code) + (module ? " module" : " none") + " views " + IntToStr(views));
  };
  THostModule* module = host.OpenUnit("Unit1", true, false);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(log, (std::vector<String>{"file opening Unit1.cpp", "file opened Unit1.cpp"}));
  EXPECT_EQ(seen, (std::vector<String>{"0 none views -1", "1 module views 1"}));

  // The editor's and the module's notifiers.
  THostSourceEditor* unit = module->GetSourceEditors()[0];
  IntfPtr<TRecorder> editorRecorder(new TRecorder(log));
  ASSERT_EQ(unit->AddNotifier(IntfPtr<IOTANotifier>(editorRecorder.get())), 0);
  ASSERT_EQ(module->AddNotifier(IntfPtr<IOTAModuleNotifier>(editorRecorder.get())), 0);
  log.clear();
  host.Modules().NewEditWindow();
  EXPECT_EQ(log, (std::vector<String>{"view inserted Unit1.cpp", "view activated Unit1.cpp"}));
  EXPECT_EQ(unit->GetEditViewCount(), 2);

  log.clear();
  seen.clear();
  // An add-in that holds the module and the editor after the closing finds them empty.
  IntfPtr<THostModule> heldModule(module);
  IntfPtr<THostSourceEditor> heldEditor(unit);
  EXPECT_TRUE(module->Close());
  EXPECT_EQ(log, (std::vector<String>{"file closing Unit1.cpp", "view removed Unit1.cpp",
                                      "view removed Unit1.cpp", "destroyed", "destroyed"}));
  EXPECT_EQ(seen, (std::vector<String>{"2 module views 2"}));
  EXPECT_EQ(module->GetModuleFileCount(), 0);
  EXPECT_EQ(unit->GetModule(), nullptr);
  EXPECT_EQ(unit->GetEditViewCount(), 0);
  EXPECT_FALSE(module->Close());
}

TEST(IDEModules, ANotifierMayCancelOpeningAndClosing) {
  HostFixture host;
  std::vector<String> log;
  IntfPtr<TRecorder> ide(new TRecorder(log));
  host.IDE->GetServicesObject().AddNotifier(IntfPtr<IOTAIDENotifier>(ide.get()));
  ide->CancelCode = ofnFileOpening;
  EXPECT_EQ(host.Open("a.txt", "a"), nullptr);
  EXPECT_EQ(host.Modules().GetModuleCount(), 0);
  ide->CancelCode = ofnFileClosing;
  THostModule* module = host.Open("a.txt", "a");
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(module->Close());
  EXPECT_EQ(host.Modules().GetModuleCount(), 1);
  ide->CancelCode = -1;
  EXPECT_TRUE(host.Modules().CloseAll());
  EXPECT_EQ(host.Modules().GetModuleCount(), 0);
}

// With two edit windows the top view is that of the window in front, which need not be the
// first edit window in the application's component order; each editor control reads its own.
TEST(IDEModules, TwoEditWindowsEachShowTheirOwnView) {
  HostFixture host;
  THostModule* first = host.Open("First.txt", "first line\r\nsecond line\r\n");
  TEditWindow* window0 = host.Modules().GetFrontWindow();
  TEditWindow* window1 = host.Modules().NewEditWindow();
  EXPECT_EQ(window1->GetName(), "EditWindow_1");
  EXPECT_EQ(host.Modules().GetFrontWindow(), window1);
  THostModule* second = host.Open("Second.txt", "other\r\n");
  EXPECT_EQ(window1->GetPageCount(), 2);
  EXPECT_EQ(window0->GetPageCount(), 1);

  THostEditView* top = host.TopView();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetWindow(), window1);
  EXPECT_EQ(top->GetEditor()->GetHostModule(), second);
  THostEditView* firstView0 = first->GetSourceEditors()[0]->ViewIn(window0);
  firstView0->SetCursorPos({3, 2});

  auto lineText = [](TEditWindow* w) { return TypInfo::GetStrProp(w->GetEditor(), "LineText"); };
  EXPECT_EQ(lineText(window1), "other");
  EXPECT_EQ(lineText(window0), "second line");
  EXPECT_EQ(TypInfo::GetOrdProp(window0->GetEditor(), "CaretX"), 3);
  EXPECT_EQ(TypInfo::GetOrdProp(window0->GetEditor(), "CaretY"), 2);
  EXPECT_EQ(TypInfo::GetOrdProp(window1->GetEditor(), "CaretY"), 1);

  host.Modules().BringToFront(window0);
  EXPECT_EQ(host.Modules().GetCurrentModule(), first);
  EXPECT_EQ(host.TopView(), firstView0);

  // Closing the page of one window keeps the module the other window shows.
  host.Modules().ClosePage(window1, 0);
  EXPECT_TRUE(first->IsOpen());
  EXPECT_EQ(first->GetSourceEditors()[0]->GetEditViewCount(), 1);
  IntfPtr<THostModule> held(first);
  host.Modules().ClosePage(window0, 0);
  EXPECT_FALSE(first->IsOpen());
}

// The editor control's published properties follow its view.
TEST(IDEModules, TheEditorControlPublishesItsViewsState) {
  HostFixture host;
  TEditControl* editor = host.IDE->GetEditor();
  EXPECT_EQ(TypInfo::GetOrdProp(editor, "LineCount"), 0);
  EXPECT_EQ(TypInfo::GetStrProp(editor, "LineText"), "");
  host.Open("a.txt", "one\r\ntwo words\r\nthree");
  THostEditView* view = host.TopView();
  view->SetCursorPos({5, 2});
  view->SetTopPos({1, 2});
  const std::pair<const char*, Int64> numbers[] = {
      {"CaretX", 5},     {"CaretY", 2},       {"CharXIndex", 4}, {"LineCount", 3},
      {"LinesInWindow", 40}, {"TopLine", 2}, {"SearchBegin", -1}, {"SearchAfter", -1},
  };
  for (const auto& [name, value] : numbers) EXPECT_EQ(TypInfo::GetOrdProp(editor, name), value) << name;
  EXPECT_EQ(TypInfo::GetStrProp(editor, "LineText"), "two words");
  EXPECT_EQ(TypInfo::GetStrProp(editor, "HotlinkText"), "");
  IntfPtr<IOTAEditPosition> position = view->GetPosition();
  position->GetSearchOptions()->SetSearchText("three");
  EXPECT_TRUE(position->SearchAgain());
  EXPECT_EQ(TypInfo::GetOrdProp(editor, "SearchBegin"), 16);
  EXPECT_EQ(TypInfo::GetOrdProp(editor, "SearchAfter"), 21);
}

// A module renamed takes its files along; its notifiers hear the new name.
TEST(IDEModules, RenamingAModuleRenamesItsFiles) {
  HostFixture host;
  THostModule* module = host.OpenUnit();
  std::vector<String> log;
  IntfPtr<TRecorder> recorder(new TRecorder(log));
  module->AddNotifier(IntfPtr<IOTAModuleNotifier>(recorder.get()));
  module->SetFileName(host.Home / "Main.cpp");
  EXPECT_EQ(log, (std::vector<String>{"module renamed Main.cpp"}));
  EXPECT_EQ(Slots(*module),
            (std::vector<String>{"source Main.cpp", "form Main.dfm", "source Main.h"}));
  EXPECT_EQ(host.Modules().GetFrontWindow()->GetTabControl()->GetTabs()->Get(0), "Main.cpp");
  EXPECT_EQ(host.Modules().FindModule(host.Home / "Unit1.cpp"), nullptr);
}

// A file opened with LF line breaks is held with CR LF and saved back with LF.
TEST(IDEModules, SavingWritesTheFilesLineBreaksBack) {
  HostFixture host;
  THostModule* module = host.Open("lf.txt", "a\nb\n");
  THostSourceEditor* editor = module->GetSourceEditors()[0];
  EXPECT_EQ(editor->GetBuffer().GetText(), "a\r\nb\r\n");
  EXPECT_FALSE(module->Save(false, false));  // nothing modified
  editor->GetBuffer().Insert(0, "x");
  EXPECT_TRUE(editor->GetModified());
  EXPECT_TRUE(module->Save(false, false));
  EXPECT_FALSE(editor->GetModified());
  EXPECT_EQ(ReadWholeFile(host.Home / "lf.txt"), "xa\nb\n");
}

// The owners of a module are the open projects that list its file.
TEST(IDEModules, AModulesOwnersAreTheProjectsThatListIt) {
  HostFixture host;
  THostProject::WriteProjectFile(host.Home / "P1.bpr", {"Unit1.cpp"}, {});
  THostProject::WriteProjectFile(host.Home / "P2.bpr", {"Other.cpp"}, {});
  THostModule* unit = host.OpenUnit();
  EXPECT_EQ(unit->GetOwnerCount(), 0);
  host.Modules().OpenProject(host.Home / "P1.bpr", true);
  host.Modules().OpenProject(host.Home / "P2.bpr", false);
  ASSERT_EQ(unit->GetOwnerCount(), 1);
  EXPECT_EQ(unit->GetOwner(0)->GetFileName(), host.Home / "P1.bpr");
  EXPECT_EQ(unit->GetOwner(1), nullptr);
}
