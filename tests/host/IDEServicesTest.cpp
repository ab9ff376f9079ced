#include "IDEServices.h"

#include "HostFixture.h"
#include "IDEForms.h"
#include "IDEModel.h"

#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

namespace {
// A wizard and a notifier that count how often the IDE still holds them.
class TCountedWizard : public TNotifierObject, public virtual IOTAWizard {
  QM_CLASS(TCountedWizard, TNotifierObject)
  QM_INTERFACES(IOTAWizard)
 public:
  explicit TCountedWizard(int* alive) : FAlive(alive) { ++*FAlive; }
  ~TCountedWizard() override { --*FAlive; }
  String GetIDString() override { return "test.Wizard"; }
  String GetName() override { return "Wizard"; }
  TWizardState GetState() override { return {wsEnabled}; }
  void Execute() override {}

 private:
  int* FAlive;
};

class TCountedNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
  QM_CLASS(TCountedNotifier, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier)
 public:
  std::function<void()> OnFile;
  void FileNotification(TOTAFileNotification, const String&, bool&) override {
    ++Calls;
    if (OnFile) OnFile();
  }
  void BeforeCompile(const IntfPtr<IOTAProject>&, bool&) override {}
  void AfterCompile(bool) override {}
  int Calls = 0;
};
}  // namespace

QM_DEFINE_CLASS(TCountedWizard)
QM_DEFINE_CLASS(TCountedNotifier)

namespace {
void Notify(TIDEServices& services) {
  services.ForEachNotifier([](IOTAIDENotifier& n) {
    bool cancel = false;
    n.FileNotification(ofnFileOpened, "x.cpp", cancel);
  });
}
}  // namespace

namespace {
// Asks the services for an identifier; the answer is a pointer to interface I.
template <class I>
bool Answers(IInterface* services, const TGUID& iid) {
  void* p = nullptr;
  const HRESULT hr = services->QueryInterface(iid, &p);
  if (p) static_cast<I*>(p)->Release();
  EXPECT_EQ(hr == S_OK, p != nullptr);
  return hr == S_OK;
}
}  // namespace

// Each IDE version answers its own identifier of the general IDE services and refuses the
// other's; the other services answer in both.
TEST(IDEServices, AnswersTheIdentifiersOfItsOwnVersion) {
  struct Case {
    int Version;
    TGUID IID;
    bool (*Ask)(IInterface*, const TGUID&);
    bool Answered;
  };
  const Case cases[] = {
      {6, ToolsAPI::IID_IOTAServices60, &Answers<IOTAServices>, true},
      {6, ToolsAPI::IID_IOTAServices50, &Answers<IOTAServices>, false},
      {5, ToolsAPI::IID_IOTAServices50, &Answers<IOTAServices>, true},
      {5, ToolsAPI::IID_IOTAServices60, &Answers<IOTAServices>, false},
      {6, IOTAWizardServices::IID, &Answers<IOTAWizardServices>, true},
      {5, IOTAWizardServices::IID, &Answers<IOTAWizardServices>, true},
      {6, INTAServices::IID, &Answers<INTAServices>, true},
      {5, INTAServices::IID, &Answers<INTAServices>, true},
      {6, IBorlandIDEServices::IID, &Answers<IBorlandIDEServices>, true},
      {5, IInterface::IID, &Answers<IInterface>, true},
      {6, IOTAModuleServices::IID, &Answers<IOTAModuleServices>, true},
      {5, IOTAModuleServices70::IID, &Answers<IOTAModuleServices70>, true},
      {6, IOTAServices70::IID, &Answers<IOTAServices70>, true},
      {5, IOTAServices70::IID, &Answers<IOTAServices70>, true},
      {6, ToolsAPI::IID_IOTAMessageServices60, &Answers<IOTAMessageServices>, true},
      {6, ToolsAPI::IID_IOTAMessageServices50, &Answers<IOTAMessageServices>, false},
      {5, ToolsAPI::IID_IOTAMessageServices50, &Answers<IOTAMessageServices>, true},
      {5, ToolsAPI::IID_IOTAMessageServices60, &Answers<IOTAMessageServices>, false},
      {6, IOTAActionServices::IID, &Answers<IOTAActionServices>, true},
      {5, IOTAEditorServices::IID, &Answers<IOTAEditorServices>, true},
      {6, IOTAPackageServices::IID, &Answers<IOTAPackageServices>, true},
      {5, IOTADebuggerServices::IID, &Answers<IOTADebuggerServices>, true},
      {6, INTAServices70::IID, &Answers<INTAServices70>, true},
  };
  for (const Case& c : cases) {
    HostFixture host(c.Version);
    IntfPtr<IBorlandIDEServices> services = host.IDE->GetServices();
    EXPECT_EQ(c.Ask(services.get(), c.IID), c.Answered)
        << "IDE " << c.Version << " " << c.IID.ToString();
  }
}

TEST(IDEServices, TheWrongVersionRaisesTheConversionError) {
  HostFixture host(5);
  // This test is compiled for IDE 6, so it asks the IDE-6 identifier.
  EXPECT_THROW(IntfCast<IOTAServices>(BorlandIDEServices), EIntfCastError);
  EXPECT_NO_THROW(IntfCast<INTAServices>(BorlandIDEServices));
}

TEST(IDEServices, BaseRegistryKeyFollowsTheVersion) {
  const std::pair<int, const char*> cases[] = {{6, "Software\\Borland\\C++Builder\\6.0"},
                                               {5, "Software\\Borland\\C++Builder\\5.0"}};
  for (const auto& [version, key] : cases) {
    HostFixture host(version);
    EXPECT_EQ(host.IDE->GetServicesObject().GetBaseRegistryKey(), key);
  }
}

TEST(IDEServices, NativeServicesHandOutTheMainFormsObjects) {
  HostFixture host;
  auto nta = IntfCast<INTAServices>(BorlandIDEServices);
  EXPECT_EQ(nta->GetActionList(), host.IDE->GetActionList());
  EXPECT_EQ(nta->GetImageList(), host.IDE->GetImageList());
  EXPECT_EQ(nta->GetMainMenu(), host.IDE->GetMainMenu());
  TComponent* mainForm = host.IDE->GetMainForm();
  EXPECT_EQ(host.IDE->GetActionList()->GetOwner(), mainForm);
  EXPECT_EQ(host.IDE->GetMainMenu()->GetOwner(), mainForm);
  EXPECT_EQ(nta->GetToolBar("StandardToolBar"), host.IDE->GetStandardToolBar());
  EXPECT_EQ(nta->GetToolBar("Toolsbar"), nullptr);
  EXPECT_EQ(nta->GetToolBar("ViewStandardCommand"), nullptr);  // a component, but no tool bar
}

// Indexes count in registration order and are never reused; removing frees the registration.
TEST(IDEServices, WizardsRegisterByIndex) {
  HostFixture host;
  TIDEServices& services = host.IDE->GetServicesObject();
  int alive = 0;
  auto wizard = [&alive] { return IntfPtr<IOTAWizard>(new TCountedWizard(&alive)); };
  EXPECT_EQ(services.AddWizard(wizard()), 0);
  EXPECT_EQ(services.AddWizard(wizard()), 1);
  EXPECT_EQ(services.AddWizard(wizard()), 2);
  EXPECT_EQ(alive, 3);
  services.RemoveWizard(1);
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(services.AddWizard(wizard()), 3);
  EXPECT_EQ(services.AddWizard(nullptr), -1);
  for (int bad : {-1, 1, 99}) services.RemoveWizard(bad);
  EXPECT_EQ(services.GetWizardCount(), 3);
  services.RemoveWizard(0);
  EXPECT_EQ(alive, 2);
  host.IDE.reset();  // the IDE closing releases what is left
  EXPECT_EQ(alive, 0);
}

TEST(IDEServices, NotifiersRegisterByIndexAndAreCalledInOrder) {
  HostFixture host;
  TIDEServices& services = host.IDE->GetServicesObject();
  auto* first = new TCountedNotifier;
  auto* second = new TCountedNotifier;
  auto* third = new TCountedNotifier;
  IntfPtr<IOTAIDENotifier> keep1(first), keep2(second), keep3(third);
  auto ide = IntfCast<IOTAServices>(BorlandIDEServices);
  EXPECT_EQ(ide->AddNotifier(keep1), 0);
  const int secondIndex = ide->AddNotifier(keep2);
  EXPECT_EQ(secondIndex, 1);
  EXPECT_EQ(ide->AddNotifier(keep3), 2);

  // The first removes the second while the IDE notifies: the second is not called this time.
  first->OnFile = [&] { ide->RemoveNotifier(secondIndex); };
  Notify(services);
  EXPECT_EQ(first->Calls, 1);
  EXPECT_EQ(second->Calls, 0);
  EXPECT_EQ(third->Calls, 1);
  EXPECT_EQ(services.GetNotifierCount(), 2);

  // One added during a walk is called from the next walk on.
  auto* late = new TCountedNotifier;
  IntfPtr<IOTAIDENotifier> keepLate(late);
  first->OnFile = [&] {
    if (services.GetNotifierCount() == 2) {
      EXPECT_EQ(ide->AddNotifier(keepLate), 3);
    }
  };
  Notify(services);
  EXPECT_EQ(late->Calls, 0);
  Notify(services);
  EXPECT_EQ(late->Calls, 1);
}

TEST(IDEServices, ToolServicesHaveNoCurrentFileYet) {
  HostFixture host;
  ASSERT_NE(ToolServices, nullptr);
  EXPECT_EQ(ToolServices->GetCurrentFile(), "");
  host.IDE.reset();
  EXPECT_EQ(ToolServices, nullptr);
  EXPECT_FALSE(BorlandIDEServices);
}
