// The core's facades over the IDE's services.
#include "ideaccess/QMOTALib.h"

#include "ideaccess/dvOTA.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

namespace {
class TNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
 public:
  void FileNotification(TOTAFileNotification, const String&, bool&) override {}
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}
};

class TWizard : public TNotifierObject, public virtual IOTAWizard {
 public:
  String GetIDString() override { return "test.Wizard"; }
  String GetName() override { return "Wizard"; }
  TWizardState GetState() override { return TWizardState{wsEnabled}; }
  void Execute() override {}
};

using QMOTALibTest = CoreFixture;

TEST_F(QMOTALibTest, FacadesForwardToTheServicesOfTheMoment) {
  IntfPtr<IOTAWizard> wizard(new TWizard);
  EXPECT_EQ(TQMOTAWizardServices::AddWizard(wizard), 0);
  EXPECT_EQ(TQMOTAWizardServices::AddWizard(wizard), 1);
  TQMOTAWizardServices::RemoveWizard(0);
  EXPECT_EQ(Services().GetWizards()[0], nullptr);
  EXPECT_EQ(Services().GetWizards()[1], wizard);

  IntfPtr<IOTAIDENotifier> notifier(new TNotifier);
  EXPECT_EQ(TQMOTAServices::AddNotifier(notifier), 0);
  TQMOTAServices::RemoveNotifier(0);
  EXPECT_EQ(Services().GetNotifiers()[0], nullptr);
  EXPECT_EQ(TQMOTAServices::GetBaseRegistryKey(), BaseKey());
  EXPECT_EQ(QMOTALib::GetIDERegPath(), BaseKey());
  EXPECT_EQ(TQMOTAServices::GetProductIdentifier(), "C++Builder");

  // The IDE's one main action list, image list and main menu; nothing is cached between calls,
  // so a new IDE's objects are the ones answered next.
  EXPECT_EQ(TOTA::GetActionList(), ActionList());
  EXPECT_EQ(TOTA::GetActionList(), TOTA::GetActionList());
  RestartIDE(QM_IDE_VERSION);
  EXPECT_EQ(TOTA::GetActionList(), ActionList());
  EXPECT_EQ(TOTA::GetImageList(), ImageList());
  EXPECT_EQ(TOTA::GetMainMenu(), MainMenu());
  EXPECT_EQ(TQMOTAWizardServices::AddWizard(wizard), 0);
  TQMOTAWizardServices::RemoveWizard(0);
}

TEST_F(QMOTALibTest, AServiceTheIDEDoesNotOfferRaisesTheConversionError) {
  // The IDE of the other version answers another identifier for its general services.
  RestartIDE(QM_IDE_VERSION == 5 ? 6 : 5);
  EXPECT_THROW(TQMOTAServices::GetServices(), EIntfCastError);
  EXPECT_THROW(QMOTALib::GetIDERegPath(), EIntfCastError);
  EXPECT_NO_THROW(TQMOTAWizardServices::GetServices());
  EXPECT_NO_THROW(TOTA::GetNTAServices());
  // The module services have one identifier in both IDE versions.
  EXPECT_NO_THROW(TQMOTAModuleServices::GetServices());
  BorlandIDEServices.reset();
  for (auto call : {+[] { TOTA::GetActionList(); }, +[] { TOTA::GetMainMenu(); },
                    +[] { TQMOTAWizardServices::RemoveWizard(0); }})
    EXPECT_THROW(call(), EIntfCastError);
}
}  // namespace
