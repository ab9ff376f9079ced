/*
 * Builds features for the core's tests that log the calls they get and can raise at one chosen
 * step, and registers them with QMExpert. Log entries are written before the failure is raised, so
 * a failing step still shows up in the journal. The journal is shared, so a test that keeps its
 * own pointer can read the "destroyed" entries after the features are gone. The registration
 * helpers hold a reference only while they run; the plain pointer they return is valid only as
 * long as somebody else holds one.
 */
#include "src/core/TestFeatures.h"

namespace {
// The at argument is the step the feature was told to fail at, step the one now running. No caller
// passes Nothing as step, so that setting never raises.
void Fail(const String& name, TFailAt at, TFailAt step, const char* stepName) {
  if (at == step) throw Exception(name + " failed at " + stepName);
}
}  // namespace

TTestFeature::TTestFeature(String name, TOptions options, std::shared_ptr<TJournal> journal)
    : FName(std::move(name)), FOptions(options), FJournal(std::move(journal)) {}

TTestFeature::~TTestFeature() {
  if (FJournal) FJournal->push_back(FName + ".destroyed");
}

HRESULT TTestFeature::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // Each interface is answered only if its option is on, although the class implements both.
  if ((iid == IQMEWizard::IID && FOptions.Wizard) ||
      (iid == IQMEIDEEnhConfigIntf::IID && FOptions.ConfigPage)) {
    *obj = iid == IQMEWizard::IID ? static_cast<void*>(static_cast<IQMEWizard*>(this))
                                  : static_cast<void*>(static_cast<IQMEIDEEnhConfigIntf*>(this));
    // The caller receives a counted reference and has to release it.
    AddRef();
    return S_OK;
  }
  // Stops a switched-off interface here, so the base class is never asked about it.
  if (iid == IQMEWizard::IID || iid == IQMEIDEEnhConfigIntf::IID) return E_NOINTERFACE;
  return TNotifierObject::QueryInterface(iid, obj);
}

void TTestFeature::LoadSettings() {
  if (FJournal) FJournal->push_back(FName + ".LoadSettings");
  Fail(FName, FOptions.Fail, TFailAt::LoadSettings, "LoadSettings");
}

// ---------------------------------------------------------------------------------------------
TTestExpert::TTestExpert(String name, TOptions options, std::shared_ptr<TJournal> journal)
    : FName(std::move(name)), FOptions(std::move(options)), FJournal(std::move(journal)) {
  FAction->SetName("QM" + FName);
  FAction->SetCaption(FName);
}

TTestExpert::~TTestExpert() {
  Note("destroyed");
}

void TTestExpert::Note(const String& what) const {
  if (FJournal) FJournal->push_back(FName + "." + what);
}

// Only the menu item interface depends on an option; other identifiers go straight to the base
// expert.
HRESULT TTestExpert::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IQMEMenuItem::IID) {
    *obj = nullptr;
    if (!FOptions.MenuItem) return E_NOINTERFACE;
    *obj = static_cast<IQMEMenuItem*>(this);
    AddRef();
    return S_OK;
  }
  return TCustomQMExpert::QueryInterface(iid, obj);
}

void TTestExpert::LoadSettings() {
  Note("LoadSettings");
  Fail(FName, FOptions.Fail, TFailAt::LoadSettings, "LoadSettings");
  // Comes after the possible failure, so a load that raises leaves the base class's settings
  // unread.
  TCustomQMExpert::LoadSettings();
}

bool TTestExpert::GetIcon(TIcon*& icon) {
  Note("GetIcon");
  Fail(FName, FOptions.Fail, TFailAt::GetIcon, "GetIcon");
  return TCustomQMExpert::GetIcon(icon);
}

void TTestExpert::PrepareItem(TMenuItem* item) {
  Note("PrepareItem " + item->GetName());
  Fail(FName, FOptions.Fail, TFailAt::PrepareItem, "PrepareItem");
  // A shortcut of 0 leaves the action's present one alone.
  if (FOptions.ShortCutInPrepare) FAction->SetShortCut(FOptions.ShortCutInPrepare);
}

// ---------------------------------------------------------------------------------------------
TTestFeature* RegisterFeature(bool enhancement, const String& name, TTestFeature::TOptions options,
                              std::shared_ptr<TJournal> journal) {
  auto* feature = new TTestFeature(name, options, std::move(journal));
  // The cast picks one of the feature's several interface bases for the conversion to IInterface.
  // This reference ends with the function.
  IntfPtr<IInterface> ref(static_cast<IQMEWizard*>(feature));
  if (enhancement)
    QMExpert::RegisterQMIDEEnh(ref);
  else
    QMExpert::RegisterQMExpert(ref);
  return feature;
}

TTestExpert* RegisterExpert(const String& name, TTestExpert::TOptions options,
                            std::shared_ptr<TJournal> journal) {
  auto* expert = new TTestExpert(name, std::move(options), std::move(journal));
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
  return expert;
}
