#include "enhancements/Misc/QMMisc.h"

#include "core/QMSettings.h"
#include "enhancements/Misc/QMFrmMisc.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/VersionInfo.h"
#include "ideaccess/dvOTA.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "win/Windows.h"

#include <algorithm>
#include <cstring>
#include <limits>

QM_DEFINE_CLASS(TQMMiscExpert)

namespace {
// The formats are kept as value names in a key of their own below the section, which is why
// ReadSection can load them as a list.
String TimeFormatsSection() {
  return String(QMMisc::RegSection) + "\\" + QMMisc::TimeFormatsKey;
}

// The project option as an integer, as the options' value reader converts it; a value that is
// no number raises the conversion's error.
int IntegerOption(const IntfPtr<IOTAProjectOptions>& options, const char* name) {
  return options->GetOptionValue(name).AsInteger();
}
}  // namespace

TQMMiscExpert::TQMMiscExpert()
    : FTimeFormat(QMMisc::DefaultTimeFormat), FTimeFormats(new TStringList) {}

TQMMiscExpert::~TQMMiscExpert() = default;

String TQMMiscExpert::GetRegPath() {
  return QMMisc::RegSection;
}

String TQMMiscExpert::GetIDString() {
  return String();
}

String TQMMiscExpert::GetName() {
  return String();
}

String TQMMiscExpert::GetPageCaption() {
  return QMMisc::PageCaption;
}

void TQMMiscExpert::LoadSettings() {
  TQMSettingsReader ini(QMExpert::GetQMRegPath());
  FAutoIncBuildNo = ini.ReadBool(QMMisc::RegSection, QMMisc::AutoIncBuildNoValue, false);
  FIncludeTime = ini.ReadBool(QMMisc::RegSection, QMMisc::IncludeTimeValue, false);
  FSynProductVer = ini.ReadBool(QMMisc::RegSection, QMMisc::SynProductVerValue, false);
  FTimeFormat =
      ini.ReadString(QMMisc::RegSection, QMMisc::TimeFormatValue, QMMisc::DefaultTimeFormat);
  ini.ReadSection(TimeFormatsSection(), FTimeFormats.get());
}

void TQMMiscExpert::SaveSettings() {
  // Without a live page (the dialog that made it is gone) the settings stand as they are.
  if (TFormMisc* page = FPage) {
    FAutoIncBuildNo = page->GetAutoIncBuildNo();
    FIncludeTime = page->GetIncludeTime();
    FSynProductVer = page->GetSynProductVer();
    FTimeFormat = page->GetTimeFormat();
    // Assign copies the entries, because the list belongs to the page and goes with it.
    FTimeFormats->Assign(page->GetTimeFormats());
  }
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(QMMisc::RegSection, QMMisc::AutoIncBuildNoValue, FAutoIncBuildNo);
  ini.WriteBool(QMMisc::RegSection, QMMisc::IncludeTimeValue, FIncludeTime);
  ini.WriteBool(QMMisc::RegSection, QMMisc::SynProductVerValue, FSynProductVer);
  ini.WriteString(QMMisc::RegSection, QMMisc::TimeFormatValue, FTimeFormat);
  const String formats = TimeFormatsSection();
  // The format is the value's name; its data carries nothing.
  for (int i = 0; i < FTimeFormats->GetCount(); ++i)
    ini.WriteString(formats, FTimeFormats->Get(i), String());
}

TForm* TQMMiscExpert::GetConfigPage(TComponent* owner) {
  auto* page = new TFormMisc(owner);
  FPage = page;
  page->SetAutoIncBuildNo(FAutoIncBuildNo);
  page->SetIncludeTime(FIncludeTime);
  page->SetSynProductVer(FSynProductVer);
  // SetTimeFormats keeps the text set here, even when the list does not contain it.
  page->SetTimeFormat(FTimeFormat);
  page->SetTimeFormats(FTimeFormats.get());
  return page;
}

// This and the next two notifications do nothing: the work is done in the overloads that also tell
// whether Code Insight started the compile.
void TQMMiscExpert::FileNotification(TOTAFileNotification, const String&, bool&) {}

void TQMMiscExpert::BeforeCompile(const IntfPtr<IOTAProject>&, bool&) {}

void TQMMiscExpert::AfterCompile(bool) {}

void TQMMiscExpert::BeforeCompile(const IntfPtr<IOTAProject>& project, bool isCodeInsight, bool&) {
  if (isCodeInsight) return;
  // Nothing of an earlier compile start (one that failed before its end was told) carries over.
  FProject = nullptr;
  FIncludeVerInfo = false;
  IntfPtr<IOTAProjectOptions> options = QMOTALib::GetProjectOptions(project);
  if (!options) return;
  FProject = project;
  FIncludeVerInfo = QMOTALib::GetProjectOptionValue(options, QMMisc::IncludeVersionInfoOption) ==
                    QMMisc::OptionOn;
  if (!FIncludeVerInfo) return;
  FBuildNo = IntegerOption(options, QMMisc::BuildOption);

  IntfPtr<IOTAModule> module(project);
  for (int i = 0; module && i < module->GetModuleFileCount(); ++i) {
    IntfPtr<IOTAProjectResource> resource;
    if (!Supports(QMOTALib::GetFileEditorForModule(module, i), resource)) continue;
    IntfPtr<IOTAResourceEntry> entry =
        resource->FindEntry(RT_VERSION, MAKEINTRESOURCE(QMMisc::VersionEntryName));
    if (entry) StampVersionBlock(project, entry);
  }
}

void TQMMiscExpert::StampVersionBlock(const IntfPtr<IOTAProject>& project,
                                      const IntfPtr<IOTAResourceEntry>& entry) {
  TMemoryStream stream;
  {
    // The reader works on the entry's bytes, which stay as they are until it has written the
    // new block.
    TVersionInfo info(entry->GetData(),
                      static_cast<std::size_t>(std::max(0, entry->GetDataSize())));
    // A block the reader cannot parse holds nothing it could stamp: it is left as it is, the
    // user is told, and the compile goes on with it.
    if (!info.GetInfo()) {
      TOTA::AddTitleMessage(SysUtils::Format(QMMisc::SVersionNotStamped,
                                             {project->GetFileName(), QMMisc::SVersionUnreadable}));
      return;
    }
    if (FIncludeTime)
      info.SetKeyValue(QMMisc::LastCompiledTimeKey,
                       SysUtils::FormatDateTime(FTimeFormat, SysUtils::Now()));
    if (FSynProductVer)
      info.SetKeyValue(QMMisc::ProductVersionKey, info.GetKeyValue(QMMisc::FileVersionKey));
    try {
      info.SaveToStream(&stream);
    } catch (const Exception& e) {
      // A stamped block that no longer fits its 16-bit length: the entry keeps the old one.
      TOTA::AddTitleMessage(
          SysUtils::Format(QMMisc::SVersionNotStamped, {project->GetFileName(), e.Message()}));
      return;
    }
  }
  const auto size = static_cast<int>(stream.GetSize());
  entry->SetDataSize(size);
  if (size > 0) std::memcpy(entry->GetData(), stream.GetMemory(), static_cast<std::size_t>(size));
}

void TQMMiscExpert::AfterCompile(bool succeeded, bool isCodeInsight) {
  if (isCodeInsight) return;
  // The project compiled is released whatever happens next.
  IntfPtr<IOTAProject> project = std::move(FProject);
  FProject = nullptr;
  if (!succeeded || !FIncludeVerInfo || !project) return;
  IntfPtr<IOTAProjectOptions> options = QMOTALib::GetProjectOptions(project);
  if (!options) return;
  const int buildNo = IntegerOption(options, QMMisc::BuildOption);
  if (FAutoIncBuildNo && buildNo == FBuildNo) {
    if (FBuildNo < std::numeric_limits<int>::max()) {
      QMOTALib::SetProjectOptionValue(options, QMMisc::BuildOption,
                                      SysUtils::Format("%d", {static_cast<Int64>(FBuildNo) + 1}));
      FBuildNoAtLimit.erase(SysUtils::AnsiLowerCase(project->GetFileName()));
    } else if (FBuildNoAtLimit.insert(SysUtils::AnsiLowerCase(project->GetFileName())).second) {
      // The option holds a 32-bit number: the largest stays, and the user is told once.
      TOTA::AddTitleMessage(SysUtils::Format(QMMisc::SBuildNoAtLimit, {project->GetFileName()}));
    }
  } else if (FSynProductVer)
    QMOTALib::SetProjectOptionValue(options, QMMisc::BuildOption,
                                    SysUtils::Format("%d", {buildNo}));
}

// ---------------------------------------------------------------------------------------------
namespace QMMisc {
// A plain pointer that holds no reference; null while the enhancement is switched off and after
// Finalize.
TQMMiscExpert* MiscExpert = nullptr;

namespace {
// Negative means no notifier is registered; 0 is a valid index.
int NotifierIndex = -1;
}  // namespace

void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  IntfPtr<TQMMiscExpert> expert(new TQMMiscExpert);
  // The object is handed over through one named interface, as it implements several.
  QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert.get())));
  MiscExpert = expert.get();
  NotifierIndex = TQMOTAServices::AddNotifier(
      IntfPtr<IOTAIDENotifier>(static_cast<IOTAIDENotifier50*>(expert.get())));
}

void Finalize() {
  // When Initialize stopped at the switch, the index is still -1 and nothing is removed; resetting
  // it makes a repeated call harmless.
  if (NotifierIndex >= 0) TQMOTAServices::RemoveNotifier(NotifierIndex);
  NotifierIndex = -1;
  MiscExpert = nullptr;
}
}  // namespace QMMisc
