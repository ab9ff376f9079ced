/*
 * Holds the two feature registries and the behaviour that features inherit or call. Initialize
 * must run before a feature registers, because the lists are null until then. Registration checks
 * interfaces and appends to a list; lookups then walk that list by name or index. The base classes
 * carry the active flag, main action and shortcut between memory and the registry settings.
 * Finalize releases the lists and then the cached help library.
 */
#include "core/QMExpert.h"

#include "core/QMSettings.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmiolib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/Graphics.h"
#include "win/HtmlHelp.h"
#include "win/Windows.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

QM_DEFINE_CLASS(TCustomQMBaseExpert)
QM_DEFINE_CLASS(TCustomQMExpert)
QM_DEFINE_CLASS(TCustomQMEnhExpert)

namespace {
constexpr const char* ActiveValue = "Active";
constexpr const char* ShortCutValue = "ShortCut";
constexpr const char* ExpertCategory = "Quillmate";

// The help library and its entry, once loaded: kept while the add-in is loaded and given back
// when this unit finalizes, so that every load of the add-in finds the help control anew.
HMODULE gHtmlHelpLibrary = nullptr;
THtmlHelpA gHtmlHelp = nullptr;

// A non-null entry serves as the cache. Failures are not remembered: each early return leaves both
// globals null, so the next call searches the registry again.
THtmlHelpA LoadHtmlHelp() {
  if (gHtmlHelp) return gHtmlHelp;
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_CLASSES_ROOT);
  if (!registry.OpenKeyReadOnly(QMExpert::HtmlHelpClassKey)) return nullptr;
  // The key's default value names the server; any other kind of value names none.
  const TRegDataType type = registry.GetDataType("");
  const String server =
      type == rdString || type == rdExpandString ? registry.ReadString("") : String();
  registry.CloseKey();
  if (server.empty()) return nullptr;
  HMODULE library = Windows::LoadLibrary(server);
  if (!library) return nullptr;
  // The entry address is valid only while the library stays loaded, so the handle is kept exactly
  // when the entry was found; otherwise the load is undone at once.
  gHtmlHelp = reinterpret_cast<THtmlHelpA>(Windows::GetProcAddress(library, "HtmlHelpA"));
  if (gHtmlHelp)
    gHtmlHelpLibrary = library;
  else
    Windows::FreeLibrary(library);
  return gHtmlHelp;
}

void FreeHtmlHelp() {
  gHtmlHelp = nullptr;
  if (HMODULE library = std::exchange(gHtmlHelpLibrary, nullptr)) Windows::FreeLibrary(library);
}

// Scans in registration order and stops at the first match. The cast relies on both registration
// functions having refused anything that does not answer IQMEWizard.
IntfPtr<IInterface> ByName(TInterfaceList* list, const String& name) {
  for (int i = 0; i < list->GetCount(); ++i) {
    IntfPtr<IInterface> item = list->Get(i);
    if (IntfCast<IQMEWizard>(item)->GetName() == name) return item;
  }
  return nullptr;
}

IntfPtr<IInterface> ByIndex(TInterfaceList* list, int index) {
  if (!list || index < 0 || index >= list->GetCount()) return nullptr;
  return list->Get(index);
}

// Takes one reference on behalf of the global that will hold the list; FreeRegistry gives that
// same reference back.
TInterfaceList* NewRegistry() {
  auto* list = new TInterfaceList;
  list->AddRef();
  return list;
}

void FreeRegistry(TInterfaceList*& list) {
  // The global goes first, so that a feature released with the list finds no half-freed list.
  if (TInterfaceList* old = std::exchange(list, nullptr)) old->Release();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TCustomQMBaseExpert::TCustomQMBaseExpert() = default;

void TCustomQMBaseExpert::SetActive(bool value) {
  FActive = value;
}

TWizardState TCustomQMBaseExpert::GetState() {
  return TWizardState{wsEnabled};
}

void TCustomQMBaseExpert::LoadSettings() {
  bool active;
  {
    // The reader lives in an inner block, so it is destroyed before SetActive, which is virtual
    // and may run a deriving class's code.
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    active = ini.ReadBool(GetRegPath(), ActiveValue, true);
  }
  SetActive(active);
}

void TCustomQMBaseExpert::SaveSettings() {
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(GetRegPath(), ActiveValue, FActive);
}

// ---------------------------------------------------------------------------------------------
TCustomQMExpert::TCustomQMExpert() {
  TCustomActionList* list = TOTA::GetActionList();
  FOwnAction = new TAction(list);
  // The token can be read after the action is gone, so the destructor learns whether the IDE freed
  // it without touching the pointer.
  FOwnActionAlive = FOwnAction->AliveToken();
  // FAction may later be replaced through SetAction, while FOwnAction keeps naming the created
  // action, the one the destructor must free.
  FAction = FOwnAction;
  FAction->SetActionList(list);
  FAction->SetCategory(ExpertCategory);
}

TCustomQMExpert::~TCustomQMExpert() {
  if (FOwnActionAlive && *FOwnActionAlive) delete FOwnAction;
}

void TCustomQMExpert::SetActive(bool value) {
  TCustomQMBaseExpert::SetActive(value);
  FAction->SetVisible(value);
}

void TCustomQMExpert::LoadSettings() {
  TCustomQMBaseExpert::LoadSettings();
  TShortCut shortCut;
  {
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    shortCut = ini.ReadShortCut(GetRegPath(), ShortCutValue);
  }
  // The shortcut lands on whatever FAction points to now, so an action adopted before loading
  // receives it.
  FAction->SetShortCut(shortCut);
}

void TCustomQMExpert::SaveSettings() {
  TCustomQMBaseExpert::SaveSettings();
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteInteger(GetRegPath(), ShortCutValue, FAction->GetShortCut());
}

bool TCustomQMExpert::GetIcon(TIcon*& icon) {
  icon = nullptr;
  const String name = GetIconResID();
  if (name.empty()) return false;
  auto fresh = std::make_unique<TIcon>();
  fresh->SetHandle(Windows::LoadIcon(HInstance, name));
  // The caller's pointer is set only once the handle is in place; until then it stays null and the
  // unique_ptr owns the icon.
  icon = fresh.release();
  return true;
}

String TCustomQMExpert::GetIconResID() {
  return String();
}

// ---------------------------------------------------------------------------------------------
namespace QMExpert {
TInterfaceList* QMExpertList = nullptr;
TInterfaceList* QMEIDEEnhList = nullptr;

void Initialize() {
  QMSettings::ForgetReports();
  // An existing list is kept, so a repeated call loses no registered feature.
  if (!QMExpertList) QMExpertList = NewRegistry();
  if (!QMEIDEEnhList) QMEIDEEnhList = NewRegistry();
}

void Finalize() {
  FreeRegistry(QMEIDEEnhList);
  FreeRegistry(QMExpertList);
  // Comes after both lists, so code run by a feature's release can still use the help entry.
  FreeHtmlHelp();
}

void RegisterQMExpert(const IntfPtr<IInterface>& expert) {
  IntfPtr<IQMEWizard> wizard;
  if (!Supports(expert, wizard)) throw Exception(SExpertNeedsWizard);
  // A duplicate name is dropped silently, without an exception. The lookup also asserts that the
  // list exists, which guards the Add below.
  if (GetQMExpertByName(wizard->GetName())) return;
  QMExpertList->Add(expert.get());
}

void RegisterQMIDEEnh(const IntfPtr<IInterface>& enhancement) {
  if (!Supports<IQMEWizard>(enhancement)) throw Exception(SExpertNeedsWizard);
  if (!Supports<IQMEIDEEnhConfigIntf>(enhancement)) throw Exception(SEnhNeedsConfigIntf);
  // Names are not looked up here, so the list needs its own check before Add.
  Assert(QMEIDEEnhList != nullptr, SEnhListIsNull, UnitName, EnhListCheckLine);
  QMEIDEEnhList->Add(enhancement.get());
}

IntfPtr<IInterface> GetQMExpertByName(const String& name) {
  Assert(QMExpertList != nullptr, SExpertListIsNull, UnitName, ExpertListCheckLine);
  return ByName(QMExpertList, name);
}

IntfPtr<IInterface> GetQMEEnhByName(const String& name) {
  Assert(QMEIDEEnhList != nullptr, SEnhListIsNull, UnitName, EnhListCheckLine);
  return ByName(QMEIDEEnhList, name);
}

IntfPtr<IInterface> GetQMExpertByIndex(int index) {
  return ByIndex(QMExpertList, index);
}

IntfPtr<IInterface> GetQMEEnhByIndex(int index) {
  return ByIndex(QMEIDEEnhList, index);
}

bool TurnOnExpert(const String& key) {
  TIniFile ini(Qmiolib::GetDllPath() + SwitchFileName);
  // "TRUE" and "True" switch the feature on; "1" or "yes" switch it off.
  return SysUtils::UpperCase(ini.ReadString(SwitchSection, key, "true")) == "TRUE";
}

String GetQMRegPath() {
  return QMOTALib::GetIDERegPath() + "\\" + RegKeyName + "\\";
}

void WriteStringToLog(const String& text) {
  const String path = Qmiolib::GetDllPath() + LogFileName;
  // fmCreate would empty an existing file, so it is used only when there is none.
  TFileStream log(path, SysUtils::FileExists(path) ? fmOpenWrite : fmCreate);
  // The comparison is strict: a log of exactly 1000000 bytes is still appended to, one of 1000001
  // is written from offset 0.
  if (log.Seek(0, soEnd) > LogWrapSize) log.Seek(0, soBeginning);
  // WriteBuffer takes a 32-bit count: a text beyond that is written in parts.
  constexpr std::size_t Chunk = static_cast<std::size_t>(std::numeric_limits<Longint>::max());
  // For example, 2147483657 bytes go out as 2147483647 and then 10. An empty text skips the loop,
  // though the file has been created by then.
  for (std::size_t done = 0; done < text.size();) {
    const std::size_t part = std::min(Chunk, text.size() - done);
    log.WriteBuffer(text.data() + done, static_cast<Longint>(part));
    done += part;
  }
}

void QMHelpContext(int context) {
  THtmlHelpA htmlHelp = LoadHtmlHelp();
  if (!htmlHelp) return;
  const String file = Qmiolib::GetDllPath() + HelpFileName;
  htmlHelp(nullptr, file.c_str(), HH_HELP_CONTEXT, static_cast<DWORD_PTR>(context));
}
}  // namespace QMExpert
