// The access layer's services and current objects: current file, module, editors, view, project
// and project group; modules by file name and their file editors; showing a file. They run
// against the IDE model; module layouts it never makes (empty file editors, a second form
// editor, several projects without a group) are shown on the fakes.
#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvOTA.h"

#include "AccessFixture.h"
#include "HostAccess.h"
#include "IDEDesigner.h"
#include "IDEDebugger.h"
#include "IDEProjects.h"
#include "TestSupport.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace QMOTALib;

using QMOTALibCurrent = HostAccess;
using QMOTALibCurrentFake = AccessFixture;

// A form file the IDE model reads.
constexpr const char* FormText = "object Form1: TForm1\r\n  Caption = 'Form1'\r\nend\r\n";

// The pointer comes back as IOTAEditor so that source and form editors can stand in one list of
// module files and be compared by address with what the library returns.
IntfPtr<IOTAEditor> SourceFile(const String& name) {
  return IntfPtr<IOTAEditor>(new TFakeSourceEditor(name, ""));
}
IntfPtr<IOTAEditor> FormFile(const String& name) {
  return IntfPtr<IOTAEditor>(new TFakeFormEditor(name));
}

// With two source files open the module alone cannot tell which one is current: the name must
// follow the page, from Unit1.cpp to Unit1.h, once the header is brought to the front. With
// nothing open the name is empty.
TEST_F(QMOTALibCurrent, CurrentFileIsThePageInFront) {
  EXPECT_EQ(GetCurrentFile(), "");
  THostModule* module = Open({{"Unit1.cpp", ""}, {"Unit1.h", ""}});
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.cpp"));
  Modules().ShowSourceEditor(module, Source(module, "Unit1.h"));
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.h"));
  // ToolServices is a global that the library reads, so it has to be put back by hand. The check
  // in between is an EXPECT, which carries on after a failure; an ASSERT would leave the test with
  // the global still null for whatever runs next.
  TIToolServices* saved = std::exchange(ToolServices, nullptr);
  EXPECT_EQ(GetCurrentFile(), "");
  ToolServices = saved;
}

// Only the last extension counts, in any case of letters. "Unit1.dfm.bak" ends in .bak, "dfm" has
// no dot and so no extension, and in "/x.dfm/Unit1.cpp" the .dfm belongs to a directory.
TEST_F(QMOTALibCurrent, IsFormLooksAtTheExtensionOnly) {
  const struct {
    const char* Name;
    bool Form;
  } cases[] = {
      {"Unit1.dfm", true},       {"UNIT1.DFM", true},      {"/a/b/Form.Dfm", true},
      {"mydfmtools.cpp", false}, {"dfm", false},           {"Unit1.dfm.bak", false},
      {"/x.dfm/Unit1.cpp", false}, {"Unit1.cpp", false},   {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsForm(c.Name), c.Form) << c.Name;
}

// The rule has two steps. If a project group is among the modules, its active project is the
// answer, even when that is nil. Without a group, a project is the answer only if it is the only
// one: modules that are not projects are passed over, and two projects give nil rather than the
// first.
TEST_F(QMOTALibCurrentFake, CurrentProjectPrefersTheGroupThenTheOnlyProject) {
  IntfPtr<TFakeProject> a(new TFakeProject("A.bpr"));
  IntfPtr<TFakeProject> b(new TFakeProject("B.bpr"));
  IntfPtr<TFakeProject> c(new TFakeProject("C.bpr"));
  IntfPtr<TFakeProjectGroup> group(new TFakeProjectGroup("G.bpg"));
  IntfPtr<TFakeProjectGroup> empty(new TFakeProjectGroup("E.bpg"));
  // Project C is active in the group but is never added to the module list. When the group case
  // returns C, it can only have come from the group and not from a walk over the open modules.
  group->Active = c;
  IntfPtr<TFakeModule> unit(new TFakeModule("Unit1.cpp"));
  const struct {
    const char* Situation;
    std::vector<IntfPtr<IOTAModule>> Modules;
    IOTAProject* Expected;
  } cases[] = {
      {"nothing open", {}, nullptr},
      {"one project", {unit, a}, a.get()},
      {"two projects", {a, b}, nullptr},
      {"two projects before a group", {a, b, group}, c.get()},
      {"a group without active project", {a, empty}, nullptr},
  };
  for (const auto& s : cases) {
    SCOPED_TRACE(s.Situation);
    Fake->Modules.clear();
    // The list is emptied and refilled for each case because the order matters to the table: in
    // one case the group stands behind both projects, so a walk that decided at the second project
    // would never reach it.
    for (const auto& m : s.Modules) Fake->AddModule(m);
    EXPECT_EQ(GetCurrentProject().get(), s.Expected);
  }
  // Of two groups the first in module order is the current one, although it has no active project
  // and the second has. Having an active project plays no part in choosing the group.
  Fake->Modules = {unit, a, empty, group};
  EXPECT_EQ(GetCurrentProjectGroup().get(), static_cast<IOTAProjectGroup*>(empty.get()));
  Fake->Modules = {unit, a};
  EXPECT_EQ(GetCurrentProjectGroup(), nullptr);
}

// The order of the files does not matter for finding either editor. A nil entry in front treats
// them differently: the source editor behind it is still found, while the form editor is given as
// nil although the form stands at index 2.
TEST_F(QMOTALibCurrentFake, CurrentEditorsAndAMissingFileEditor) {
  IntfPtr<IOTAEditor> source = SourceFile("Unit1.pas");
  IntfPtr<IOTAEditor> form = FormFile("Unit1.dfm");
  const struct {
    const char* Situation;
    std::vector<IntfPtr<IOTAEditor>> Files;
    IOTAEditor* Source;
    IOTAEditor* Form;
  } cases[] = {
      {"unit and form", {source, form}, source.get(), form.get()},
      {"form first", {form, source}, source.get(), form.get()},
      {"a missing file editor first", {nullptr, source, form}, source.get(), nullptr},
      {"no files", {}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Situation);
    // A Pascal unit: two module files are a unit and its form in both IDEs.
    IntfPtr<TFakeModule> module(new TFakeModule("Unit1.pas"));
    module->Editors = c.Files;
    Fake->Front(module, nullptr);
    // Both results are cast up to IOTAEditor to match the type in the table. The cast keeps a null
    // pointer null, so the cases that expect no editor go through the same comparison.
    EXPECT_EQ(static_cast<IOTAEditor*>(GetCurrentSourceEditor().get()), c.Source);
    EXPECT_EQ(static_cast<IOTAEditor*>(GetCurrentFormEditor().get()), c.Form);
  }
  // With no module in front all three routines answer nil instead of raising, so callers can ask
  // for an editor without first asking for the module.
  Fake->Front(nullptr, nullptr);
  EXPECT_EQ(GetCurrentModule(), nullptr);
  EXPECT_EQ(GetCurrentSourceEditor(), nullptr);
  EXPECT_EQ(GetCurrentFormEditor(), nullptr);
}

TEST_F(QMOTALibCurrentFake, TopViewNeedsAnOpenModuleBeforeTheEditorServicesAreAsked) {
  // The fake now refuses the editor services. Nil instead of an exception in the next two checks
  // shows that the module count is looked at first. As soon as a module is open the same refusal
  // comes through as EIntfCastError, so a caller must not take nil as the only sign of failure.
  Fake->Refused = {IOTAEditorServices::IID};
  EXPECT_EQ(GetTopMostEditView(), nullptr);
  EXPECT_EQ(GetCurrentForm(), nullptr);
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "x");
  EXPECT_THROW(GetTopMostEditView(), EIntfCastError);
  Fake->Refused.clear();
  EXPECT_EQ(GetTopMostEditView().get(), static_cast<IOTAEditView*>(View(module)));
  // The current form is reached through the top view: view, then its edit window, then that
  // window's form. Without a top view there is no form, as the check before the module was opened
  // shows.
  EXPECT_EQ(GetCurrentForm(), View(module)->Window->Form);
  // The source editor form: view 0, nil without views or editor.
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>(Source(module))).get(),
            static_cast<IOTAEditView*>(View(module)));
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>(new TFakeSourceEditor("a", ""))),
            nullptr);
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>()), nullptr);
}

// The header mapping needs three things together: a build for IDE 5, a .cpp file name in any case
// of letters, and a reported count of exactly two. If one of them fails, index 1 gives what the
// module really holds there, which is nil in this layout. Index 0 is never mapped.
TEST_F(QMOTALibCurrentFake, FileEditorByIndexAndTheHeaderMappingOfIDE5) {
  IntfPtr<IOTAEditor> unit = SourceFile("Unit1.cpp");
  IntfPtr<IOTAEditor> header = SourceFile("Unit1.h");
  // The expected values depend on the IDE the tests are built for, so the same table runs in both
  // builds: in the IDE 5 build index 1 must give the header, in the other it must give nil.
  constexpr bool ide5 = QM_IDE_VERSION == 5;
  const struct {
    const char* Situation;
    const char* FileName;
    int Reported;  // the module file count the IDE reports
    int Index;
    IOTAEditor* Expected;
  } cases[] = {
      {"index 1 of a two-file unit", "Unit1.cpp", 2, 1, ide5 ? header.get() : nullptr},
      {"index 0 of a two-file unit", "Unit1.cpp", 2, 0, unit.get()},
      {"index 1 of a Pascal unit", "Unit1.pas", 2, 1, nullptr},
      {"index 1 of a three-file unit", "Unit1.cpp", 3, 1, nullptr},
      {"index 1, upper-case extension", "UNIT1.CPP", 2, 1, ide5 ? header.get() : nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Situation);
    // As that IDE keeps a unit without form: the header at index 2, nothing at index 1.
    IntfPtr<TFakeModule> module(new TFakeModule(c.FileName));
    module->Editors = {unit, nullptr, header};
    // The reported count is set apart from the list, which has three entries here. A count of 2
    // therefore leaves index 2, where the header is, outside any walk that trusts the count.
    module->ReportedCount = c.Reported;
    EXPECT_EQ(GetFileEditorForModule(module, c.Index).get(), c.Expected);
  }
  // A nil module is an assertion here, whereas the searches for a source or form editor accept nil
  // and return nil.
  EXPECT_EQ(AssertionOf([] { GetFileEditorForModule(nullptr, 0); }), SAssertionFailure);

  // The walks visit such a module's header in IDE 5, which so finds it by name.
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  module->Editors = {unit, nullptr, header};
  module->ReportedCount = 2;
  // A walk over two files asks for indexes 0 and 1. In IDE 5 index 1 is turned into the header at
  // index 2 and the name matches, without regard to case; otherwise index 1 is nil and the header
  // is not reached.
  EXPECT_EQ(GetSourceEditorFromModule(module, "unit1.h").get() != nullptr, ide5);
}

TEST_F(QMOTALibCurrentFake, SourceAndFormEditorsOfAModule) {
  IntfPtr<IOTAEditor> unit = SourceFile("Unit1.cpp");
  IntfPtr<IOTAEditor> form = FormFile("Unit1.dfm");
  IntfPtr<IOTAEditor> header = SourceFile("Unit1.h");
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  module->Editors = {unit, form, header};
  // Without a name the first source editor is taken, here the unit and not the header.
  EXPECT_EQ(static_cast<IOTAEditor*>(GetSourceEditorFromModule(module).get()), unit.get());
  EXPECT_EQ(static_cast<IOTAEditor*>(GetSourceEditorFromModule(module, "UNIT1.H").get()),
            header.get());
  // The module does have a file of this name, but its editor is a form editor. The name alone is
  // not enough: the result must be a source editor as well.
  EXPECT_EQ(GetSourceEditorFromModule(module, "Unit1.dfm"), nullptr);
  EXPECT_EQ(GetSourceEditorFromModule(nullptr), nullptr);
  EXPECT_EQ(static_cast<IOTAEditor*>(GetFormEditorFromModule(module).get()), form.get());
  EXPECT_EQ(GetFormEditorFromModule(nullptr), nullptr);
  // A module may have one form editor at most. The search does not stop at the first one, since it
  // has to notice the second and assert.
  module->Editors.push_back(FormFile("Other.dfm"));
  EXPECT_EQ(AssertionOf([&] { GetFormEditorFromModule(module); }), SAssertionFailure);
}

TEST_F(QMOTALibCurrentFake, EditActionsAndFormSource) {
  IntfPtr<TFakeModule> unit =
      Fake->OpenUnit({{"Unit1.cpp", ""}, {"Unit1.dfm", ""}, {"Unit1.h", ""}});
  EXPECT_EQ(GetEditActionsFromModule(unit).get(), static_cast<IOTAEditActions*>(View(unit)));
  // This unit has a .dfm among its files and still gives false, because its first file is the
  // unit. Having a form is not the same as showing the form's source.
  EXPECT_FALSE(ModuleIsShowingFormSource(unit));
  IntfPtr<TFakeModule> asText = Fake->OpenUnit({{"Unit2.dfm.txt", ""}});
  // The first file editor is replaced by a source editor named Unit2.dfm, which stands for a form
  // that is open as text. The answer follows that editor's file name, not the name the module was
  // opened with.
  asText->Editors.front() = SourceFile("Unit2.dfm");
  EXPECT_TRUE(ModuleIsShowingFormSource(asText));
  EXPECT_EQ(GetEditActionsFromModule(asText), nullptr);  // its source editor has no view
  asText->Editors.front() = nullptr;
  // The first file editor is needed for the answer, so a nil one is an assertion and not simply
  // false.
  EXPECT_EQ(AssertionOf([&] { ModuleIsShowingFormSource(asText); }), SAssertionFailure);
}

// The three lookups agree on one search: a name matches any file of an open module, not just the
// first, without regard to case. The project is then taken from that module's owners.
TEST_F(QMOTALibCurrentFake, FilesOpenInTheIDEAndTheirModules) {
  IntfPtr<TFakeModule> unit =
      Fake->OpenUnit({{"/p/Unit1.cpp", ""}, {"/p/Unit1.dfm", ""}, {"/p/Unit1.h", ""}});
  IntfPtr<TFakeProject> project(new TFakeProject("/p/Project1.bpr"));
  unit->Owners.push_back(project);
  const struct {
    const char* Name;
    bool Open;
  } cases[] = {{"/p/Unit1.cpp", true}, {"/P/UNIT1.H", true}, {"/p/Unit2.cpp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(IsFileOpenInIde(c.Name), c.Open);
    EXPECT_EQ(GetModuleFromFile(c.Name) != nullptr, c.Open);
    EXPECT_EQ(GetProjectFromFile(c.Name).get(),
              c.Open ? static_cast<IOTAProject*>(project.get()) : nullptr);
  }
  // The file is still open, but its module has no owner now, so there is no project to give. Nil
  // from this routine can therefore mean either "not open" or "in no project".
  unit->Owners.clear();
  EXPECT_EQ(GetProjectFromFile("/p/Unit1.cpp"), nullptr);
  // The walk runs from index 0 and ends at the match. The header is at index 2 and the nil entry
  // at index 3, so the entry is never looked at and no assertion is raised.
  unit->Editors.push_back(nullptr);
  EXPECT_EQ(AssertionOf([] { IsFileOpenInIde("/p/Unit1.h"); }), "");  // found before it
  // Put at index 0, the nil entry comes before every match. The order of the files thus decides
  // whether a nil editor is noticed.
  unit->Editors.insert(unit->Editors.begin(), nullptr);
  EXPECT_EQ(AssertionOf([] { IsFileOpenInIde("/p/Unit1.h"); }), SAssertionFailure);
}

TEST_F(QMOTALibCurrent, BaseModuleNameOfAFormTriesTheUnitThenPascal) {
  const String form = Path("Form1.dfm");
  EXPECT_EQ(GetBaseModuleFileName(form), form);
  // The Pascal file is written first so that its turn can be seen alone. Once Form1.cpp exists
  // too, it wins over Form1.pas, and with both present from the start the fallback would not show.
  Write("Form1.pas", "");
  EXPECT_EQ(GetBaseModuleFileName(form), Path("Form1.pas"));
  Write("Form1.cpp", "");
  EXPECT_EQ(GetBaseModuleFileName(form), Path("Form1.cpp"));
  // Open in the IDE counts as well as on disk.
  Open("Other.cpp", "");
  // The file is removed from disk while its module stays open, so that only the open module can
  // still lead from Other.dfm to Other.cpp.
  std::filesystem::remove(Path("Other.cpp"));
  EXPECT_EQ(GetBaseModuleFileName(Path("Other.dfm")), Path("Other.cpp"));
  EXPECT_EQ(GetBaseModuleFileName(Path("Form1.cpp")), Path("Form1.cpp"));
  // A name that is not a form comes back unchanged, and nobody asks whether the file exists:
  // Unit9.h was never written.
  EXPECT_EQ(GetBaseModuleFileName(Path("Unit9.h")), Path("Unit9.h"));
}

TEST_F(QMOTALibCurrentFake, DebuggerWithoutProcess) {
  EXPECT_EQ(GetCurrentProcess(), nullptr);
  EXPECT_EQ(GetCurrentThread(), nullptr);
  EXPECT_FALSE(ProcessRunning());
  // The process count alone turns the answer to true; no current process is set up for it.
  Fake->Debugger->ProcessCount = 1;
  EXPECT_TRUE(ProcessRunning());
}

TEST_F(QMOTALibCurrentFake, OpenFileAsksTheActionServices) {
  Fake->OnOpen = [](const String& name) { return name == "yes.cpp"; };
  EXPECT_TRUE(OTAOpenFile("yes.cpp"));
  EXPECT_FALSE(OTAOpenFile("no.cpp"));
  // The fake only answers and opens nothing, so the count stays 0 even after the true result. The
  // library passes on the answer of the services and does not check the open modules itself.
  EXPECT_EQ(GetOpenModuleCount(), 0);
  Fake->Refused = {IOTAActionServices::IID};
  EXPECT_THROW(OTAOpenFile("yes.cpp"), EIntfCastError);
}
// ---- Against the IDE model -----------------------------------------------------------------
TEST_F(QMOTALibCurrent, CurrentEditorsOfAUnitWithFormAndHeader) {
  EXPECT_EQ(GetCurrentModule(), nullptr);
  EXPECT_EQ(GetCurrentSourceEditor(), nullptr);
  EXPECT_EQ(GetCurrentFormEditor(), nullptr);
  EXPECT_EQ(GetTopMostEditView(), nullptr);
  EXPECT_EQ(GetCurrentForm(), nullptr);
  EXPECT_EQ(GetOpenModuleCount(), 0);

  THostModule* module = Open({{"Unit1.cpp", ""}, {"Unit1.dfm", FormText}, {"Unit1.h", ""}});
  // The count is asserted first because the checks below rely on a unit with all three of its
  // files: unit, form and header.
  ASSERT_EQ(module->GetModuleFileCount(), 3);
  EXPECT_EQ(GetOpenModuleCount(), 1);
  EXPECT_EQ(GetCurrentModule().get(), static_cast<IOTAModule*>(module));
  EXPECT_EQ(GetCurrentSourceEditor().get(),
            static_cast<IOTASourceEditor*>(Source(module, "Unit1.cpp")));
  EXPECT_EQ(GetCurrentFormEditor().get(), static_cast<IOTAFormEditor*>(module->GetFormEditor()));
  EXPECT_EQ(GetFormEditorFromModule(IntfPtr<IOTAModule>(module)).get(),
            static_cast<IOTAFormEditor*>(module->GetFormEditor()));
  EXPECT_EQ(GetSourceEditorFromModule(IntfPtr<IOTAModule>(module), Path("UNIT1.H")).get(),
            static_cast<IOTASourceEditor*>(Source(module, "Unit1.h")));
  EXPECT_EQ(GetTopMostEditView().get(), static_cast<IOTAEditView*>(TopView()));
  EXPECT_EQ(GetCurrentForm(), Modules().GetFrontWindow());
  EXPECT_EQ(GetEditActionsFromModule(IntfPtr<IOTAModule>(module)).get(),
            static_cast<IOTAEditActions*>(View(Source(module, "Unit1.cpp"))));
  EXPECT_FALSE(ModuleIsShowingFormSource(IntfPtr<IOTAModule>(module)));
  for (const char* name : {"Unit1.cpp", "unit1.DFM", "Unit1.h"})
    EXPECT_TRUE(IsFileOpenInIde(Path(name))) << name;
  EXPECT_FALSE(IsFileOpenInIde(Path("Unit2.cpp")));
}

// A unit with only its header: IDE 5 reports two files and keeps the header at index 2, where
// QuillmateC5 finds it; IDE 6 keeps it at index 1.
TEST_F(QMOTALibCurrent, TheHeaderOfAUnitWithoutFormIsFoundInBothIDEs) {
  THostModule* module = Open({{"Unit1.cpp", ""}, {"Unit1.h", "int f();"}});
  IntfPtr<IOTAModule> m(module);
  // Both IDEs report two files here, so the count does not tell where the header is. The checks on
  // index 1 hold in both builds, through the mapping in IDE 5 and directly in IDE 6.
  ASSERT_EQ(module->GetModuleFileCount(), 2);
  EXPECT_EQ(GetFileEditorForModule(m, 1).get(),
            static_cast<IOTAEditor*>(Source(module, "Unit1.h")));
  EXPECT_EQ(GetFileEditorForModule(m, 0).get(),
            static_cast<IOTAEditor*>(Source(module, "Unit1.cpp")));
  EXPECT_EQ(GetSourceEditorFromModule(m, Path("Unit1.h")).get(),
            static_cast<IOTASourceEditor*>(Source(module, "Unit1.h")));
  EXPECT_TRUE(IsFileOpenInIde(Path("Unit1.h")));
  EXPECT_EQ(GetCurrentFormEditor(), nullptr);
  EXPECT_TRUE(MakeSourceVisible(Path("Unit1.h")));
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.h"));
}

// The current source editor is the file the top view shows, when it belongs to the current
// module: the unit, its header, and for the facade too. A view of the file in another window
// is not the view in front.
TEST_F(QMOTALibCurrent, TheCurrentSourceEditorIsTheFileInFront) {
  THostModule* module = Open({{"Unit1.cpp", "int x;"}, {"Unit1.h", "int f();"}});
  IntfPtr<IOTASourceEditor> unit(Source(module, "Unit1.cpp"));
  IntfPtr<IOTASourceEditor> header(Source(module, "Unit1.h"));
  EXPECT_EQ(GetCurrentSourceEditor().get(), unit.get());
  EXPECT_EQ(TOTA::GetSourceEditor().get(), unit.get());
  header->Show();
  // This makes sure that Show really changed the view in front. Otherwise the checks below could
  // fail for a reason that has nothing to do with the library's choice of editor.
  ASSERT_EQ(TopView()->GetEditor(), Source(module, "Unit1.h"));
  EXPECT_EQ(GetCurrentSourceEditor().get(), header.get());
  EXPECT_EQ(TOTA::GetSourceEditor().get(), header.get());
  EXPECT_EQ(TOTA::GetEditView(0)->GetBuffer()->GetFileName(), Path("Unit1.h"));
  EXPECT_EQ(GetFrontView(header).get(), static_cast<IOTAEditView*>(TopView()));
  // The unit's only view is not in front: its view 0 serves.
  EXPECT_EQ(GetFrontView(unit).get(), unit->GetEditView(0).get());
  EXPECT_EQ(GetFrontSourceEditor(nullptr), nullptr);
}

// A unit with its form and no header: its two module files are the unit and the form, at
// indexes 0 and 1 in both IDEs, and the form is found there in both builds.
TEST_F(QMOTALibCurrent, TheFormOfAUnitWithoutHeaderIsFoundInBothIDEs) {
  THostModule* module = Open({{"Unit1.cpp", ""}, {"Unit1.dfm", FormText}});
  IntfPtr<IOTAModule> m(module);
  // The count and the .cpp name are the same as for a unit with only its header, yet index 1 must
  // give the form. The mapping for IDE 5 must therefore not replace an editor that is really
  // there.
  ASSERT_EQ(module->GetModuleFileCount(), 2);
  EXPECT_EQ(GetFileEditorForModule(m, 1).get(),
            static_cast<IOTAEditor*>(module->GetFormEditor()));
  EXPECT_EQ(GetFormEditorFromModule(m).get(),
            static_cast<IOTAFormEditor*>(module->GetFormEditor()));
  EXPECT_EQ(GetCurrentFormEditor().get(), static_cast<IOTAFormEditor*>(module->GetFormEditor()));
  EXPECT_TRUE(IsFileOpenInIde(Path("Unit1.dfm")));
}

TEST_F(QMOTALibCurrent, ProjectsOfOpenFiles) {
  Open({{"Unit1.cpp", ""}, {"Unit1.h", ""}});
  EXPECT_EQ(GetCurrentProject(), nullptr);
  EXPECT_EQ(GetCurrentProjectGroup(), nullptr);
  EXPECT_EQ(GetProjectFromFile(Path("Unit1.cpp")), nullptr);  // no project lists it
  // The project file has to be on disk and list Unit1.cpp before the project is opened. The unit
  // was opened earlier and on its own, and still gets this project as its owner.
  THostProject::WriteProjectFile(Path("Project1.bpr"), {"Unit1.cpp"}, {});
  THostProject* project = Modules().OpenProject(Path("Project1.bpr"), true);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(GetCurrentProject().get(), static_cast<IOTAProject*>(project));
  EXPECT_EQ(GetCurrentProjectGroup().get(),
            static_cast<IOTAProjectGroup*>(Modules().GetProjectGroup()));
  EXPECT_EQ(GetProjectFromFile(Path("unit1.cpp")).get(), static_cast<IOTAProject*>(project));
  EXPECT_EQ(GetProjectFromFile(Path("Unit2.cpp")), nullptr);  // not open
}

TEST_F(QMOTALibCurrent, MakeSourceVisibleShowsTheFileOrOpensIt) {
  THostModule* unit = Open({{"Unit1.cpp", ""}, {"Unit1.dfm", FormText}, {"Unit1.h", ""}});
  EXPECT_TRUE(MakeSourceVisible(Path("unit1.h")));
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.h"));
  EXPECT_TRUE(MakeSourceVisible(Path("Unit1.cpp")));
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.cpp"));
  // The form: the designer comes to the front.
  EXPECT_TRUE(MakeSourceVisible(Path("Unit1.dfm")));
  EXPECT_EQ(GetCurrentFile(), Path("Unit1.dfm"));
  // The current file is the .dfm and the designer is in front: a form with a designer is shown as
  // a form, not as text.
  EXPECT_TRUE(unit->GetDesignerFront());

  // A file not open is opened, then shown; one that cannot be opened gives false.
  Write("Unit2.cpp", "");
  EXPECT_TRUE(MakeSourceVisible(Path("Unit2.cpp")));
  EXPECT_EQ(GetCurrentFile(), Path("Unit2.cpp"));
  EXPECT_FALSE(MakeSourceVisible(Path("Missing.cpp")));
  EXPECT_FALSE(OTAOpenFile(Path("Missing.cpp")));
  // Unit1.h is already open as part of its unit. Opening it again counts as success.
  EXPECT_TRUE(OTAOpenFile(Path("Unit1.h")));
}

}  // namespace
