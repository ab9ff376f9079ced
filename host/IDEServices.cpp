#include "IDEServices.h"

#include "IDEForms.h"
#include "IDEModel.h"

#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

QM_DEFINE_CLASS(TIDEServices)
QM_DEFINE_CLASS(THostToolServices)

namespace {
// The interfaces whose identifier depends on the IDE version: each identifier is answered only
// by the IDE version it belongs to. (The message services and the native form editor join this
// table when the model offers them.)
struct TVersionedInterface {
  TGUID IID;
  int Version;
};
constexpr TVersionedInterface VersionedServices[] = {
    {ToolsAPI::IID_IOTAServices60, 6},
    {ToolsAPI::IID_IOTAServices50, 5},
};

template <class T>
int AddToSlots(std::vector<IntfPtr<T>>& slots, const IntfPtr<T>& item) {
  if (!item) return -1;
  slots.push_back(item);
  return static_cast<int>(slots.size()) - 1;
}

template <class T>
void RemoveFromSlots(std::vector<IntfPtr<T>>& slots, int index) {
  if (index < 0 || index >= static_cast<int>(slots.size())) return;
  // Released after the slot is cleared, so that a destructor that calls back into the IDE
  // finds the registry consistent.
  IntfPtr<T> gone = std::move(slots[static_cast<std::size_t>(index)]);
}

template <class T>
int CountLive(const std::vector<IntfPtr<T>>& slots) {
  int n = 0;
  for (const auto& p : slots)
    if (p) ++n;
  return n;
}
}  // namespace

TIDEServices::TIDEServices(TIDEModel& ide) : FIDE(&ide) {}

HRESULT TIDEServices::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  for (const TVersionedInterface& v : VersionedServices) {
    if (v.IID != iid) continue;
    if (!FIDE || FIDE->GetVersion() != v.Version) return E_NOINTERFACE;
    *obj = static_cast<IOTAServices*>(this);
    AddRef();
    return S_OK;
  }
  // IOTAServices is answered above only; the others do not depend on the version.
  if (QMQueryInterfaces<IBorlandIDEServices, IOTAWizardServices, INTAServices>(this, iid, obj))
    return S_OK;
  return inherited::QueryInterface(iid, obj);
}

TIDEModel& TIDEServices::IDE() const {
  if (!FIDE) throw EInvalidOperation("The IDE has closed");
  return *FIDE;
}

int TIDEServices::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  IDE();
  return AddToSlots(FNotifiers, notifier);
}

void TIDEServices::RemoveNotifier(int index) {
  RemoveFromSlots(FNotifiers, index);
}

String TIDEServices::GetBaseRegistryKey() {
  return IDE().GetBaseRegistryKey();
}

String TIDEServices::GetProductIdentifier() {
  return "C++Builder";
}

void* TIDEServices::GetParentHandle() {
  return IDE().GetMainForm()->GetHandle();
}

int TIDEServices::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  IDE();
  return AddToSlots(FWizards, wizard);
}

void TIDEServices::RemoveWizard(int index) {
  RemoveFromSlots(FWizards, index);
}

TCustomActionList* TIDEServices::GetActionList() {
  return IDE().GetActionList();
}

TCustomImageList* TIDEServices::GetImageList() {
  return IDE().GetImageList();
}

TMainMenu* TIDEServices::GetMainMenu() {
  return IDE().GetMainMenu();
}

TToolBar* TIDEServices::GetToolBar(const String& toolBarName) {
  // The IDE's tool bars are components of its main form (the add-in's own too: they take the
  // standard tool bar's owner).
  return dynamic_cast<TToolBar*>(IDE().GetMainForm()->FindComponent(toolBarName));
}

int TIDEServices::GetWizardCount() const noexcept {
  return CountLive(FWizards);
}

int TIDEServices::GetNotifierCount() const noexcept {
  return CountLive(FNotifiers);
}

void TIDEServices::ForEachNotifier(const std::function<void(IOTAIDENotifier&)>& visit) {
  const std::size_t count = FNotifiers.size();
  for (std::size_t i = 0; i < count && i < FNotifiers.size(); ++i) {
    IntfPtr<IOTAIDENotifier> n = FNotifiers[i];  // kept alive while it runs
    if (n) visit(*n);
  }
}

void TIDEServices::ReleaseAll() {
  while (!FNotifiers.empty()) {
    IntfPtr<IOTAIDENotifier> gone = std::move(FNotifiers.back());
    FNotifiers.pop_back();
  }
  while (!FWizards.empty()) {
    IntfPtr<IOTAWizard> gone = std::move(FWizards.back());
    FWizards.pop_back();
  }
}
