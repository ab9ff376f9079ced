// The access layer's services and current objects: current file, module, editors, view, project
// and project group; modules by file name and their file editors; showing a file.
#include "ideaccess/QMOTALib.h"

#include "AccessFixture.h"
#include "TestSupport.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace QMOTALib;

using QMOTALibCurrent = AccessFixture;

IntfPtr<IOTAEditor> SourceFile(const String& name) {
  return IntfPtr<IOTAEditor>(new TFakeSourceEditor(name, ""));
}
IntfPtr<IOTAEditor> FormFile(const String& name) {
  return IntfPtr<IOTAEditor>(new TFakeFormEditor(name));
}

TEST_F(QMOTALibCurrent, CurrentFileComesFromTheOlderInterface) {
  Tools.CurrentFile = "/src/Unit1.h";
  EXPECT_EQ(GetCurrentFile(), "/src/Unit1.h");
  ToolServices = nullptr;
  EXPECT_EQ(GetCurrentFile(), "");
}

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

TEST_F(QMOTALibCurrent, CurrentProjectPrefersTheGroupThenTheOnlyProject) {
  IntfPtr<TFakeProject> a(new TFakeProject("A.bpr"));
  IntfPtr<TFakeProject> b(new TFakeProject("B.bpr"));
  IntfPtr<TFakeProject> c(new TFakeProject("C.bpr"));
  IntfPtr<TFakeProjectGroup> group(new TFakeProjectGroup("G.bpg"));
  IntfPtr<TFakeProjectGroup> empty(new TFakeProjectGroup("E.bpg"));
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
    for (const auto& m : s.Modules) Fake->AddModule(m);
    EXPECT_EQ(GetCurrentProject().get(), s.Expected);
  }
  Fake->Modules = {unit, a, empty, group};
  EXPECT_EQ(GetCurrentProjectGroup().get(), static_cast<IOTAProjectGroup*>(empty.get()));
  Fake->Modules = {unit, a};
  EXPECT_EQ(GetCurrentProjectGroup(), nullptr);
}

TEST_F(QMOTALibCurrent, CurrentEditorsAndAMissingFileEditor) {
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
    EXPECT_EQ(static_cast<IOTAEditor*>(GetCurrentSourceEditor().get()), c.Source);
    EXPECT_EQ(static_cast<IOTAEditor*>(GetCurrentFormEditor().get()), c.Form);
  }
  Fake->Front(nullptr, nullptr);
  EXPECT_EQ(GetCurrentModule(), nullptr);
  EXPECT_EQ(GetCurrentSourceEditor(), nullptr);
  EXPECT_EQ(GetCurrentFormEditor(), nullptr);
}

TEST_F(QMOTALibCurrent, TopViewNeedsAnOpenModuleBeforeTheEditorServicesAreAsked) {
  Fake->Refused = {IOTAEditorServices::IID};
  EXPECT_EQ(GetTopMostEditView(), nullptr);
  EXPECT_EQ(GetCurrentForm(), nullptr);
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "x");
  EXPECT_THROW(GetTopMostEditView(), EIntfCastError);
  Fake->Refused.clear();
  EXPECT_EQ(GetTopMostEditView().get(), static_cast<IOTAEditView*>(View(module)));
  EXPECT_EQ(GetCurrentForm(), View(module)->Window->Form);
  // The source editor form: view 0, nil without views or editor.
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>(Source(module))).get(),
            static_cast<IOTAEditView*>(View(module)));
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>(new TFakeSourceEditor("a", ""))),
            nullptr);
  EXPECT_EQ(GetTopMostEditView(IntfPtr<IOTASourceEditor>()), nullptr);
}

TEST_F(QMOTALibCurrent, FileEditorByIndexAndTheHeaderMappingOfIDE5) {
  IntfPtr<IOTAEditor> unit = SourceFile("Unit1.cpp");
  IntfPtr<IOTAEditor> header = SourceFile("Unit1.h");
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
    module->ReportedCount = c.Reported;
    EXPECT_EQ(GetFileEditorForModule(module, c.Index).get(), c.Expected);
  }
  EXPECT_EQ(AssertionOf([] { GetFileEditorForModule(nullptr, 0); }), SAssertionFailure);

  // The walks visit such a module's header in IDE 5, which so finds it by name.
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  module->Editors = {unit, nullptr, header};
  module->ReportedCount = 2;
  EXPECT_EQ(GetSourceEditorFromModule(module, "unit1.h").get() != nullptr, ide5);
}

TEST_F(QMOTALibCurrent, SourceAndFormEditorsOfAModule) {
  IntfPtr<IOTAEditor> unit = SourceFile("Unit1.cpp");
  IntfPtr<IOTAEditor> form = FormFile("Unit1.dfm");
  IntfPtr<IOTAEditor> header = SourceFile("Unit1.h");
  IntfPtr<TFakeModule> module(new TFakeModule("Unit1.cpp"));
  module->Editors = {unit, form, header};
  EXPECT_EQ(static_cast<IOTAEditor*>(GetSourceEditorFromModule(module).get()), unit.get());
  EXPECT_EQ(static_cast<IOTAEditor*>(GetSourceEditorFromModule(module, "UNIT1.H").get()),
            header.get());
  EXPECT_EQ(GetSourceEditorFromModule(module, "Unit1.dfm"), nullptr);
  EXPECT_EQ(GetSourceEditorFromModule(nullptr), nullptr);
  EXPECT_EQ(static_cast<IOTAEditor*>(GetFormEditorFromModule(module).get()), form.get());
  EXPECT_EQ(GetFormEditorFromModule(nullptr), nullptr);
  module->Editors.push_back(FormFile("Other.dfm"));
  EXPECT_EQ(AssertionOf([&] { GetFormEditorFromModule(module); }), SAssertionFailure);
}

TEST_F(QMOTALibCurrent, EditActionsAndFormSource) {
  IntfPtr<TFakeModule> unit =
      Fake->OpenUnit({{"Unit1.cpp", ""}, {"Unit1.dfm", ""}, {"Unit1.h", ""}});
  EXPECT_EQ(GetEditActionsFromModule(unit).get(), static_cast<IOTAEditActions*>(View(unit)));
  EXPECT_FALSE(ModuleIsShowingFormSource(unit));
  IntfPtr<TFakeModule> asText = Fake->OpenUnit({{"Unit2.dfm.txt", ""}});
  asText->Editors.front() = SourceFile("Unit2.dfm");
  EXPECT_TRUE(ModuleIsShowingFormSource(asText));
  EXPECT_EQ(GetEditActionsFromModule(asText), nullptr);  // its source editor has no view
  asText->Editors.front() = nullptr;
  EXPECT_EQ(AssertionOf([&] { ModuleIsShowingFormSource(asText); }), SAssertionFailure);
}

TEST_F(QMOTALibCurrent, FilesOpenInTheIDEAndTheirModules) {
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
  unit->Owners.clear();
  EXPECT_EQ(GetProjectFromFile("/p/Unit1.cpp"), nullptr);
  unit->Editors.push_back(nullptr);
  EXPECT_EQ(AssertionOf([] { IsFileOpenInIde("/p/Unit1.h"); }), "");  // found before it
  unit->Editors.insert(unit->Editors.begin(), nullptr);
  EXPECT_EQ(AssertionOf([] { IsFileOpenInIde("/p/Unit1.h"); }), SAssertionFailure);
}

TEST_F(QMOTALibCurrent, BaseModuleNameOfAFormTriesTheUnitThenPascal) {
  TTempFolder folder;
  const String form = folder / "Form1.dfm";
  const String cpp = folder / "Form1.cpp";
  const String pas = folder / "Form1.pas";
  EXPECT_EQ(GetBaseModuleFileName(form), form);
  folder.File("Form1.pas");
  EXPECT_EQ(GetBaseModuleFileName(form), pas);
  folder.File("Form1.cpp");
  EXPECT_EQ(GetBaseModuleFileName(form), cpp);
  // Open in the IDE counts as well as on disk.
  const String other = folder / "Other.dfm";
  Fake->OpenUnit({{folder / "Other.cpp", ""}});
  EXPECT_EQ(GetBaseModuleFileName(other), folder / "Other.cpp");
  EXPECT_EQ(GetBaseModuleFileName(cpp), cpp);
  EXPECT_EQ(GetBaseModuleFileName(folder / "Unit9.h"), folder / "Unit9.h");
}

TEST_F(QMOTALibCurrent, MakeSourceVisibleShowsTheFileOrOpensIt) {
  IntfPtr<TFakeModule> unit = Fake->OpenUnit({{"/p/Unit1.cpp", ""}, {"/p/Unit1.h", ""}});
  EXPECT_TRUE(MakeSourceVisible("/p/unit1.h"));
  EXPECT_EQ(Source(unit, "/p/Unit1.h")->ShowCount, 1);
  EXPECT_EQ(Source(unit, "/p/Unit1.cpp")->ShowCount, 0);
  EXPECT_TRUE(Fake->Opened.empty());

  // A file not open: opened by the IDE, then shown.
  Fake->OnOpen = [this](const String& name) {
    Fake->OpenUnit({{name, ""}});
    return true;
  };
  EXPECT_TRUE(MakeSourceVisible("/p/Unit2.cpp"));
  EXPECT_EQ(Fake->Opened, std::vector<String>{"/p/Unit2.cpp"});
  IntfPtr<TFakeModule> opened(dynamic_cast<TFakeModule*>(Fake->Modules.back().get()));
  EXPECT_EQ(Source(opened)->ShowCount, 1);

  // The IDE cannot open it.
  Fake->OnOpen = [](const String&) { return false; };
  EXPECT_FALSE(MakeSourceVisible("/p/Unit3.cpp"));

  // A form: the unit's page, then the form, switched with the edit actions.
  IntfPtr<TFakeModule> withForm =
      Fake->OpenUnit({{"/p/Unit4.cpp", ""}, {"/p/Unit4.dfm", ""}, {"/p/Unit4.h", ""}});
  EXPECT_TRUE(MakeSourceVisible("/p/Unit4.dfm"));
  EXPECT_EQ(View(withForm)->Actions, std::vector<String>{"ToggleFormUnit"});
  EXPECT_EQ(dynamic_cast<TFakeFormEditor*>(withForm->Editors[1].get())->ShowCount, 2);
}

TEST_F(QMOTALibCurrent, DebuggerWithoutProcess) {
  EXPECT_EQ(GetCurrentProcess(), nullptr);
  EXPECT_EQ(GetCurrentThread(), nullptr);
  EXPECT_FALSE(ProcessRunning());
  Fake->Debugger->ProcessCount = 1;
  EXPECT_TRUE(ProcessRunning());
}

TEST_F(QMOTALibCurrent, OpenFileAsksTheActionServices) {
  Fake->OnOpen = [](const String& name) { return name == "yes.cpp"; };
  EXPECT_TRUE(OTAOpenFile("yes.cpp"));
  EXPECT_FALSE(OTAOpenFile("no.cpp"));
  EXPECT_EQ(GetOpenModuleCount(), 0);
  Fake->Refused = {IOTAActionServices::IID};
  EXPECT_THROW(OTAOpenFile("yes.cpp"), EIntfCastError);
}
}  // namespace
