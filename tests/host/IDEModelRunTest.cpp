// IDE 6's run without debugging in the model: the active project is built when it should be,
// and its program is opened through the shell, which records the call.
#include "HostFixture.h"
#include "IDEDebugger.h"
#include "IDEModel.h"
#include "IDEProjects.h"
#include "IDEServices.h"

#include "ota/ToolsAPI.h"
#include "rtl/Variants.h"
#include "vcl/ActnList.h"
#include "win/ShellService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<String> Calls() {
  std::vector<String> calls;
  for (const TShellCall& call : ShellService::GetShellService().GetCalls())
    calls.push_back(call.ToString());
  ShellService::GetShellService().ClearCalls();
  return calls;
}

TEST(IDEModelRun, RunWithoutDebuggingBuildsAndOpensTheProgram) {
  HostFixture host(6);
  std::unique_ptr<TShellService> saved = ShellService::SetShellService(nullptr);
  EXPECT_FALSE(host.IDE->RunActiveProjectWithoutDebugger());  // no project
  host.Home.File("Unit1.cpp", "int x;\r\n");
  THostProject::WriteProjectFile(host.Home / "P.bpr", {"Unit1.cpp"}, {{"RunParams", "a b"}});
  THostProject* project = host.Modules().OpenProject(host.Home / "P.bpr", true);
  ASSERT_NE(project, nullptr);

  // Through the IDE's own action, as its menu item runs it.
  TContainedAction* action = nullptr;
  for (int i = 0; i < host.IDE->GetActionList()->GetActionCount(); ++i)
    if (host.IDE->GetActionList()->GetAction(i)->GetName() == "RunRunNoDebugCommand")
      action = host.IDE->GetActionList()->GetAction(i);
  ASSERT_NE(action, nullptr);
  action->Execute();
  const String open =
      "ShellExecute(0, \"open\", \"" + host.Home / "P.exe" + "\", \"a b\", \"\", 1)";
  EXPECT_EQ(Calls(), std::vector<String>{open});
  EXPECT_FALSE(project->GetShouldBuild());
  EXPECT_EQ(host.IDE->GetServicesObject().GetDebugger().GetProcessCount(), 0);

  // A build that fails opens nothing.
  host.Home.File("Unit1.cpp", "#error broken\r\n");
  project->GetProjectOptions()->SetOptionValue("RunParams", Variant(String("c")));
  EXPECT_FALSE(host.IDE->RunActiveProjectWithoutDebugger());
  EXPECT_EQ(Calls(), std::vector<String>{});
  ShellService::SetShellService(std::move(saved));
}

}  // namespace
