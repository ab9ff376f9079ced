// The run-without-debugger expert: which program a project makes, when the command is enabled,
// building before the start and opening the program through the shell, and the action of each
// build (QuillmateC6 takes over the IDE's own, QuillmateC5 makes one).
#include "experts/RunNoDebug/QMRunNoDebug.h"

#include "IDEDebugger.h"
#include "IDEProjects.h"
#include "core/QMBuild.h"
#include "rtl/SysUtils.h"
#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct TProgramCase {
  const char* Project;
  const char* OutputDir;
  const char* Expected;
};

constexpr TProgramCase ProgramCases[] = {
    {"/work/demo.bpr", "", "/work/demo.exe"},
    {"/work/demo.bpr", "   ", "/work/demo.exe"},
    {"/work/demo.bpr", "/out", "/out/demo.exe"},
    {"/work/demo.bpr", "/out/", "/out/demo.exe"},
    {"/work/Demo.BPR", "/out", "/out/Demo.exe"},
    {"/work/my app/demo.bpr", "/my out", "/my out/demo.exe"},
    // A relative folder counts from the project's folder, where the IDE's builder writes.
    {"/work/demo.bpr", "bin", "/work/bin/demo.exe"},
    {"/work/demo.bpr", "../bin/", "/work/../bin/demo.exe"},
};

TEST(QMRunNoDebug, TheProgramOfAProject) {
  for (const TProgramCase& c : ProgramCases)
    EXPECT_EQ(TQMRunNoDebugExpert::GetProgramFileName(c.Project, c.OutputDir), c.Expected)
        << c.Project << " with OutputDir \"" << c.OutputDir << "\"";
}

// ---------------------------------------------------------------------------------------------
class QMRunNoDebugCommand : public ExpertEditorFixture {
 protected:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Files.File("Unit1.cpp", "int main() { return 0; }\r\n");
  }
  void MakeExpert() {
    Expert = new TQMRunNoDebugExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Expert)));
  }
  // A project of Unit1.cpp with those options, opened in a new project group.
  THostProject* OpenProject(const String& name,
                            const std::vector<std::pair<String, String>>& options = {}) {
    THostProject::WriteProjectFile(Files / name, {"Unit1.cpp"}, options);
    return IDE().GetModules().OpenProject(Files / name, true);
  }
  bool Enabled() {
    TAction probe(nullptr);
    probe.SetEnabled(true);
    Expert->OnUpdate(&probe);
    return probe.GetEnabled();
  }
  std::vector<String> Run() {
    ShellService::GetShellService().ClearCalls();
    Expert->OnExecute(nullptr);
    return ShellCalls();
  }
  static String OpenCall(const String& program, const String& params = String()) {
    return "ShellExecute(0, \"open\", \"" + program + "\", \"" + params + "\", \"\", 1)";
  }
  TQMRunNoDebugExpert* Expert = nullptr;
};

TEST_F(QMRunNoDebugCommand, TheActionOfEachBuild) {
  MakeExpert();
  EXPECT_EQ(Expert->GetRegPath(), "RunNoDebugExpert");
  EXPECT_EQ(Expert->GetIDString(), "Quillmate.RunNoDebugExpert");
  EXPECT_EQ(Expert->GetName(), "RunNoDebug Expert");
  TAction* action = Expert->GetAction();
  int ownActions = 0;
  for (int i = 0; i < ActionList()->GetActionCount(); ++i)
    ownActions += ActionList()->GetAction(i)->GetCategory() == "Quillmate";
  if constexpr (QMBuild::IsIDE6) {
    auto* item =
        dynamic_cast<TMenuItem*>(MainMenu()->GetOwner()->FindComponent("RunRunNoDebugItem"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(action, item->GetAction());
    EXPECT_EQ(action->GetName(), "RunRunNoDebugCommand");
    EXPECT_EQ(Expert->GetIconResID(), "");
    // The action the base made for the expert is gone from the IDE's list.
    EXPECT_EQ(ownActions, 0);
  } else {
    EXPECT_EQ(action->GetName(), "RunNoDebugAction");
    EXPECT_EQ(action->GetCaption(), "Run Without Debugging");
    EXPECT_EQ(action->GetHint(), "Run Without Debugging Expert");
    EXPECT_EQ(action->GetCategory(), "Quillmate");
    EXPECT_EQ(Expert->GetIconResID(), "IDI_RUN");
    EXPECT_EQ(ownActions, 1);
  }
}

// QuillmateC6: the stored shortcut (none) and the on/off switch act on the IDE's action while
// the expert lives; once it goes, the action is as the IDE had it.
TEST_F(QMRunNoDebugCommand, TheIDEsActionIsGivenBackAsItWas) {
  if constexpr (!QMBuild::IsIDE6) GTEST_SKIP() << "QuillmateC6 only";
  IntfPtr<IQMEWizard> expert(new TQMRunNoDebugExpert);
  TAction* action = dynamic_cast<TCustomQMExpert*>(expert.get())->GetAction();
  const TShortCut own = action->GetShortCut();
  ASSERT_NE(own, 0);
  expert->LoadSettings();
  EXPECT_EQ(action->GetShortCut(), 0);
  expert->SetActive(false);
  EXPECT_FALSE(action->GetVisible());
  expert = nullptr;
  EXPECT_EQ(action->GetShortCut(), own);
  EXPECT_TRUE(action->GetVisible());
}

// QuillmateC6 without the IDE's menu item: the expert keeps an action of its own.
TEST_F(QMRunNoDebugCommand, WithoutTheIDEsItemTheExpertHasItsOwnAction) {
  if constexpr (!QMBuild::IsIDE6) GTEST_SKIP() << "QuillmateC6 only";
  delete MainMenu()->GetOwner()->FindComponent("RunRunNoDebugItem");
  MakeExpert();
  TAction* action = Expert->GetAction();
  EXPECT_EQ(action->GetName(), "RunNoDebugAction");
  EXPECT_EQ(action->GetCategory(), "Quillmate");
  EXPECT_TRUE(static_cast<bool>(action->GetOnExecute()));
}

TEST_F(QMRunNoDebugCommand, EnabledForAProgramProjectWhileNothingIsDebugged) {
  MakeExpert();
  EXPECT_FALSE(Enabled());  // no project
  OpenProject("Demo.BPR");
  EXPECT_TRUE(Enabled());
  THostProcess* process = Services().GetDebugger().StartProcess(Files / "Demo.exe");
  ASSERT_NE(process, nullptr);
  EXPECT_FALSE(Enabled());
  IDE().ResetProgram();
  EXPECT_TRUE(Enabled());
  OpenProject("Pack.bpk");
  EXPECT_FALSE(Enabled());
}

TEST_F(QMRunNoDebugCommand, BuildsWhenNeededAndOpensTheProgram) {
  MakeExpert();
  EXPECT_EQ(Run(), std::vector<String>{});  // no project: nothing happens
  Files.File("bin/readme.txt");
  THostProject* project = OpenProject("demo.bpr", {{"OutputDir", "bin"}, {"RunParams", "-v 2"}});
  const String program = Files / "bin/demo.exe";
  // Not built yet: the build writes the program, which is then opened with the parameters.
  EXPECT_EQ(Run(), std::vector<String>{OpenCall(program, "-v 2")});
  EXPECT_EQ(ReadWholeFile(program), "MZ");
  EXPECT_FALSE(project->GetShouldBuild());
  // Up to date: no build (the program keeps what it holds).
  Files.File("bin/demo.exe", "mine");
  EXPECT_EQ(Run(), std::vector<String>{OpenCall(program, "-v 2")});
  EXPECT_EQ(ReadWholeFile(program), "mine");
  // No program and nothing to build: nothing happens, nothing is said.
  SysUtils::DeleteFile(program);
  EXPECT_EQ(Run(), std::vector<String>{});
  EXPECT_EQ(Printed(), std::vector<String>{});
}

TEST_F(QMRunNoDebugCommand, AFailedBuildStartsNothing) {
  MakeExpert();
  Files.File("Unit1.cpp", "#error broken\r\n");
  THostProject* project = OpenProject("demo.bpr");
  EXPECT_EQ(Run(), std::vector<String>{});
  EXPECT_TRUE(project->GetShouldBuild());
  EXPECT_FALSE(SysUtils::FileExists(Files / "demo.exe"));
}

}  // namespace
