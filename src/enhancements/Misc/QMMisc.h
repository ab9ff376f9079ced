// Unit QMMisc: the version information enhancement. Around each compile of a project whose
// options include version information it edits the project's version resource: before the
// compile it can stamp the time of the compile into the string key "LastCompiledTime", in a
// format the user chooses, and make "ProductVersion" equal to "FileVersion"; after a successful
// compile it can raise the project's build number by one.
//
// The enhancement is one IDE notifier for the compile events, registered with the IDE services
// from the add-in's load to its unload whatever its settings: nothing is installed into the
// IDE, the options are consulted when a compile starts and ends. Its settings page is "Misc."
// (TFormMisc) and its settings live in the section "Misc" below the add-in's registry key:
// "AutoIncBuildNo", "IncludeTime", "SynProductVer" (booleans, false by default), "TimeFormat"
// (text, "yyyy:mm:dd hh:nn:ss" by default) and the sub-key "TimeFormats", whose value names are
// the remembered formats (each with an empty text). The section holds no "Active" value.
#pragma once

#include "core/QMComponentRef.h"
#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <memory>
#include <set>

class TComponent;
class TForm;
class TFormMisc;
class TStringList;

class TQMMiscExpert : public TCustomQMEnhExpert, public virtual IOTAIDENotifier50 {
  QM_CLASS(TQMMiscExpert, TCustomQMEnhExpert)
  QM_INTERFACES(IOTAIDENotifier50)
 public:
  // The settings at their defaults and an empty list of remembered formats.
  TQMMiscExpert();

  String GetRegPath() override;
  // Both empty: the enhancement has no identifier and no display name.
  String GetIDString() override;
  String GetName() override;
  // Reads the four values of section "Misc" and the value names of its sub-key "TimeFormats".
  // Nothing is installed. What is stored never makes it fail (TQMSettingsReader).
  void LoadSettings() override;
  // Takes the settings from the page when one is alive (the configuration dialog that made it is
  // still open), then writes the four values and every remembered format as a value name with an
  // empty text under "TimeFormats"; names remembered before and no longer listed stay there.
  void SaveSettings() override;
  // A new page owned by `owner`, showing the current settings; the enhancement keeps a reference
  // to it for SaveSettings as long as the page lives.
  TForm* GetConfigPage(TComponent* owner) override;
  String GetPageCaption() override;

  // IOTAIDENotifier: the plain events do nothing (the IDE sends this notifier the extended ones).
  void FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                        bool& cancel) override;
  void BeforeCompile(const IntfPtr<IOTAProject>& project, bool& cancel) override;
  void AfterCompile(bool succeeded) override;
  // Before a compile that is not code insight's: when the project's options include version
  // information, remembers the project and its build number, then rewrites the version entry
  // (type 16, name 1) of each of the project's resource editors that has one, with the time
  // stamped and the product version set as configured; the block is written back even with
  // both options off. A block that does not parse, or that would grow too large, is left as it
  // is, which a title message in the message view tells, naming the project; the compile goes
  // on. A "FileVersion" missing while the product version is to follow it raises "Key not
  // found" out of the notification. `cancel` is never changed.
  void BeforeCompile(const IntfPtr<IOTAProject>& project, bool isCodeInsight,
                     bool& cancel) override;
  // After a successful compile that is not code insight's, of a project that included version
  // information: raises the project's "Build" by one when AutoIncBuildNo is on and the number
  // is still the one read before the compile (the IDE did not raise it itself); otherwise, with
  // SynProductVer on, writes the number back as it stands. The project is the one compiled,
  // which in a project group need not be the active one. A build number at 2147483647 (the
  // option holds 32 bits) is kept, which a title message tells once for the project.
  void AfterCompile(bool succeeded, bool isCodeInsight) override;

  // The settings (the page's values once SaveSettings took them).
  bool GetAutoIncBuildNo() const noexcept { return FAutoIncBuildNo; }
  bool GetIncludeTime() const noexcept { return FIncludeTime; }
  bool GetSynProductVer() const noexcept { return FSynProductVer; }
  const String& GetTimeFormat() const noexcept { return FTimeFormat; }
  TStringList* GetTimeFormats() const noexcept { return FTimeFormats.get(); }

 protected:
  ~TQMMiscExpert() override;

 private:
  // Rewrites the version block of one resource entry of the project.
  void StampVersionBlock(const IntfPtr<IOTAProject>& project,
                         const IntfPtr<IOTAResourceEntry>& entry);

  TComponentRef<TFormMisc> FPage;  // the page last made, while it lives (its tab sheet owns it)
  bool FAutoIncBuildNo = false;
  bool FIncludeTime = false;
  bool FSynProductVer = false;
  String FTimeFormat;
  std::unique_ptr<TStringList> FTimeFormats;
  // What the last compile start found: whether version information was on, the build number
  // then, and the project compiled (held until its compile ends).
  bool FIncludeVerInfo = false;
  int FBuildNo = 0;
  IntfPtr<IOTAProject> FProject;
  // The projects (file names in lower case) told that their build number is at its largest,
  // until it is raised again: each is told once.
  std::set<String> FBuildNoAtLimit;
};

namespace QMMisc {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallMiscEnh";
inline constexpr const char* RegSection = "Misc";
inline constexpr const char* PageCaption = "Misc.";
inline constexpr const char* AutoIncBuildNoValue = "AutoIncBuildNo";
inline constexpr const char* IncludeTimeValue = "IncludeTime";
inline constexpr const char* SynProductVerValue = "SynProductVer";
inline constexpr const char* TimeFormatValue = "TimeFormat";
inline constexpr const char* TimeFormatsKey = "TimeFormats";
inline constexpr const char* DefaultTimeFormat = "yyyy:mm:dd hh:nn:ss";

// The project options read and written, and the value that switches version information on.
inline constexpr const char* IncludeVersionInfoOption = "IncludeVersionInfo";
inline constexpr const char* BuildOption = "Build";
inline constexpr const char* OptionOn = "-1";
// The keys of the version block.
inline constexpr const char* LastCompiledTimeKey = "LastCompiledTime";
inline constexpr const char* ProductVersionKey = "ProductVersion";
inline constexpr const char* FileVersionKey = "FileVersion";
// The version entry of the project's resource: type 16, name 1.
inline constexpr WORD VersionEntryName = 1;
// The message view's notes when a compile cannot stamp or count (the project's file name and
// the reason).
inline constexpr const char* SVersionNotStamped =
    "Version information of %s left as it is: %s";
inline constexpr const char* SVersionUnreadable = "its version resource cannot be read";
inline constexpr const char* SBuildNoAtLimit =
    "Build number of %s kept at 2147483647: it cannot be raised further";

// The enhancement the initialization made, or null (also after the finalization).
extern TQMMiscExpert* MiscExpert;

// When the install switch reads true: makes the enhancement, registers it with the IDE
// enhancements and, as one notifier, with the IDE services. The finalization removes that
// notifier (the registry releases the enhancement).
void Initialize();
void Finalize();
}  // namespace QMMisc
