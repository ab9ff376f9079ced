// The real library of this build, loaded by the IDE model's loader as the IDE loads it: the
// wizard entry registers the experts manager, the terminate routine removes it, and unloading
// leaves nothing of the add-in in the IDE.
#include "AddinLoader.h"
#include "IDEModel.h"
#include "IDEServices.h"
#include "core/QMBuild.h"
#include "host/HostFixture.h"
#include "ideaccess/Qmiolib.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// A library of this build beside the runner's build folder (the build puts the deliverables
// and their test variants in addin/).
String LibraryFile(const String& suffix = String()) {
  return Qmiolib::GetDllPath() + "../addin/" + QMBuild::LibraryName + suffix + ".so";
}

bool HasQuillmateMenu(const TIDEModel& ide) {
  TMenuItem* root = ide.GetMainMenu()->GetItems();
  for (int i = 0; i < root->GetCount(); ++i)
    if (root->GetItem(i)->GetName() == "QuillmateMenu") return true;
  return false;
}

int QuillmateActions(const TIDEModel& ide) {
  int n = 0;
  for (int i = 0; i < ide.GetActionList()->GetActionCount(); ++i)
    n += ide.GetActionList()->GetAction(i)->GetCategory() == "Quillmate";
  return n;
}

TEST(LibraryTest, TheWizardEntryRegistersTheManagerAndTerminateRemovesIt) {
  ASSERT_TRUE(SysUtils::FileExists(LibraryFile())) << LibraryFile();
  HostFixture host(QMBuild::IDEVersion);
  // Every feature switched off: the core's own actions alone.
  String switches = "[Quillmate]\r\n";
  for (const char* feature :
       {"Favorites", "CodeFormat", "RunNoDebug", "Prefix", "CorProp", "WarpableSearch", "SwapEqu",
        "RCCompile", "InspEnh", "EditorEnh", "FormEnh", "MiscEnh", "MainEnh"})
    switches += "Install" + String(feature) + "=false\r\n";
  host.Home.File("Quillmate.ini", switches);
  TIDEModel& ide = *host.IDE;
  TAddinLoader loader(ide, host.Home.Path());
  ASSERT_TRUE(loader.Load(LibraryFile()));
  EXPECT_TRUE(loader.HasTerminate());
  const TIDEServices& services = ide.GetServicesObject();
  ASSERT_EQ(services.GetWizardCount(), 1);
  const IntfPtr<IOTAWizard>& wizard = services.GetWizards().back();
  EXPECT_EQ(wizard->GetIDString(), "wrenfield.QMExperts");
  EXPECT_EQ(wizard->GetName(), "QMExperts");
  EXPECT_TRUE(HasQuillmateMenu(ide));
  EXPECT_EQ(QuillmateActions(ide), 4);

  loader.Unload();
  EXPECT_EQ(services.GetWizardCount(), 0);
  EXPECT_FALSE(HasQuillmateMenu(ide));
  EXPECT_EQ(QuillmateActions(ide), 0);
  // Nothing went wrong on the way, and nothing had to be taken back.
  EXPECT_EQ(host.Printed, std::vector<String>{});
}
// The files beside the library are found through the path it was loaded under, however long: a
// home folder far deeper than 262 characters still gives the library its switches.
TEST(LibraryTest, FilesBesideTheLibraryAreFoundInADeepFolder) {
  EXPECT_EQ(Qmiolib::GetDllName(), Windows::GetModuleFileName(HInstance));
  EXPECT_EQ(Qmiolib::GetDllPath().back(), '/');
  EXPECT_EQ(Qmiolib::GetDllPath(), SysUtils::ExtractFilePath(Qmiolib::GetDllName()));

  HostFixture host(QMBuild::IDEVersion);
  String home = host.Home.Path();
  while (home.size() < 400) home += "/a-rather-long-folder-name";
  host.Home.File(home.substr(host.Home.Path().size() + 1) + "/Quillmate.ini",
                 "[Quillmate]\r\nProbeFailAt=LoadSettings\r\n");
  TAddinLoader loader(*host.IDE, home);
  ASSERT_TRUE(loader.Load(LibraryFile("Probe")));
  EXPECT_FALSE(loader.HasTerminate());
  EXPECT_EQ(host.Printed, std::vector<String>{"error: Probe failed to load"});
  loader.Unload();
}
}  // namespace
