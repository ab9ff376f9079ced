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

#include <gtest/gtest.h>

#include <vector>

namespace {
// The library beside the runner's build folder (the build puts both deliverables in addin/).
String LibraryFile() {
  return Qmiolib::GetDllPath() + "../addin/" + QMBuild::LibraryName + ".so";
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
}  // namespace
