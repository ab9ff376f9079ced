#include "enhancements/Misc/QMMisc.h"

#include "IDEProjects.h"
#include "IDEServices.h"
#include "core/QMCheckGroupBox.h"
#include "enhancements/Misc/QMFrmMisc.h"
#include "ideaccess/VersionInfo.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "src/ideaccess/ResourceCompiler.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {
using Keys = std::map<String, String>;

class QMMiscTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    QMCheckGroupBox::Initialize();
    SysUtils::SetNowFunction(
        [] { return SysUtils::EncodeDate(2026, 12, 26) + SysUtils::EncodeTime(9, 5, 7, 0); });
    Expert = new TQMMiscExpert;
    Hold = IntfPtr<IQMEWizard>(Expert);
  }
  void TearDown() override {
    SysUtils::SetNowFunction(nullptr);
    SysUtils::TimeSeparator = ':';
    SysUtils::DateSeparator = '/';
    Hold = nullptr;
    QMCheckGroupBox::Finalize();
    CoreFixture::TearDown();
  }

  // A project file of one unit with version information on, build 3 and the version keys
  // given; its path.
  String WriteProject(const String& name, const String& keys) {
    Files.File("Unit1.cpp", "int x;\r\n");
    return Files.File(name + ".bpr",
                      "[Project]\nUnit0=Unit1.cpp\n[Options]\nIncludeVersionInfo=-1\n"
                      "Build=3\n[VersionInfoKeys]\n" +
                          keys);
  }
  THostProject* OpenProject(const String& name, const String& keys) {
    return IDE().GetModules().OpenProject(WriteProject(name, keys), true);
  }
  static IntfPtr<IOTAResourceEntry> Entry(THostProject* project) {
    return project->GetResource()->FindEntry(RT_VERSION, MAKEINTRESOURCE(1));
  }
  // The keys of the project's version entry, read as the add-in reads them.
  static Keys VersionKeys(THostProject* project) {
    IntfPtr<IOTAResourceEntry> entry = Entry(project);
    TVersionInfo info(entry->GetData(), static_cast<std::size_t>(entry->GetDataSize()));
    Keys keys;
    for (int i = 0; i < info.GetKeyCount(); ++i)
      keys[info.GetKeyName(i)] = info.GetKeyData(i)->GetValue();
    return keys;
  }
  static String Build(THostProject* project) { return project->GetOptions().GetText("Build"); }

  // Stores the settings in the registry and loads them, as the add-in does at start.
  void Configure(bool includeTime, bool synProductVer, bool autoInc,
                 const String& format = QMMisc::DefaultTimeFormat) {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteBool("Misc", "IncludeTime", includeTime);
    ini.WriteBool("Misc", "SynProductVer", synProductVer);
    ini.WriteBool("Misc", "AutoIncBuildNo", autoInc);
    ini.WriteString("Misc", "TimeFormat", format);
    Expert->LoadSettings();
  }
  // Both compile events as the IDE sends them.
  void Compile(THostProject* project, bool succeeded = true, bool codeInsight = false) {
    bool cancel = false;
    Expert->BeforeCompile(IntfPtr<IOTAProject>(project), codeInsight, cancel);
    EXPECT_FALSE(cancel);
    Expert->AfterCompile(succeeded, codeInsight);
  }

  TTempFolder Files;
  TQMMiscExpert* Expert = nullptr;
  IntfPtr<IQMEWizard> Hold;
};

constexpr const char* ProjectKeys = "FileVersion=1.2.3.4\nProductVersion=1.0\nCompanyName=Acme\n";

// What one compile does to the version block and the build number, by the settings, the
// project's option and the kind of compile.
TEST_F(QMMiscTest, ACompileStampsTheVersionBlockAndRaisesTheBuildAsConfigured) {
  struct TCase {
    const char* What;
    bool IncludeTime, SynProductVer, AutoInc;
    bool VersionInfoOn, Succeeded, CodeInsight;
    std::optional<String> LastCompiledTime;
    String ProductVersion;
    String Build;
  };
  const TCase cases[] = {
      {"all off", false, false, false, true, true, false, std::nullopt, "1.0", "3"},
      {"time", true, false, false, true, true, false, "2026:12:26 09:05:07", "1.0", "3"},
      {"product version", false, true, false, true, true, false, std::nullopt, "1.2.3.4", "3"},
      {"build", false, false, true, true, true, false, std::nullopt, "1.0", "4"},
      {"build, failed compile", false, false, true, true, false, false, std::nullopt, "1.0", "3"},
      {"all on, code insight", true, true, true, true, true, true, std::nullopt, "1.0", "3"},
      {"all on, option off", true, true, true, false, true, false, std::nullopt, "1.0", "3"},
      {"all on", true, true, true, true, true, false, "2026:12:26 09:05:07", "1.2.3.4", "4"},
  };
  int n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    THostProject* project = OpenProject("Project" + SysUtils::IntToStr(++n), ProjectKeys);
    ASSERT_NE(project, nullptr);
    if (!c.VersionInfoOn) project->GetOptions().Put("IncludeVersionInfo", Variant(0));
    Configure(c.IncludeTime, c.SynProductVer, c.AutoInc);
    Compile(project, c.Succeeded, c.CodeInsight);
    Keys keys = VersionKeys(project);
    EXPECT_EQ(keys["CompanyName"], "Acme");
    EXPECT_EQ(keys["FileVersion"], "1.2.3.4");
    EXPECT_EQ(keys["ProductVersion"], c.ProductVersion);
    if (c.LastCompiledTime)
      EXPECT_EQ(keys["LastCompiledTime"], *c.LastCompiledTime);
    else
      EXPECT_EQ(keys.count("LastCompiledTime"), 0u);
    EXPECT_EQ(Build(project), c.Build);
    IDE().GetModules().CloseAll();
  }
}

// The format is the user's; ':' writes the class library's time separator.
TEST_F(QMMiscTest, TheTimeIsWrittenInTheChosenFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"yyyy:mm:dd hh:nn:ss", "2026.12.26 09.05.07"},
      {"'built' dd/mm", "built 26/12"},
  };
  SysUtils::TimeSeparator = '.';
  SysUtils::DateSeparator = '/';
  THostProject* project = OpenProject("Project1", ProjectKeys);
  for (const auto& [format, stamp] : cases) {
    Configure(true, false, false, format);
    Compile(project);
    EXPECT_EQ(VersionKeys(project)["LastCompiledTime"], stamp) << format;
  }
}

// A build number the IDE raised during the compile is not raised again; the build is written
// back unchanged when only the product version follows.
TEST_F(QMMiscTest, ABuildNumberChangedDuringTheCompileIsNotRaisedAgain) {
  THostProject* project = OpenProject("Project1", ProjectKeys);
  Configure(false, true, true);
  bool cancel = false;
  Expert->BeforeCompile(IntfPtr<IOTAProject>(project), false, cancel);
  project->GetOptions().Put("Build", Variant(7));
  Expert->AfterCompile(true, false);
  EXPECT_EQ(Build(project), "7");
}

// The product version follows the file version: a missing one fails the compile start with the
// reader's message (and that compile leaves nothing for the next one's end), a blank one removes
// the product version.
TEST_F(QMMiscTest, TheProductVersionFollowsTheFileVersion) {
  Configure(false, true, true);
  THostProject* blank = OpenProject("Blank", "FileVersion= \nProductVersion=1.0\n");
  Compile(blank);
  EXPECT_EQ(VersionKeys(blank).count("ProductVersion"), 0u);
  EXPECT_EQ(Build(blank), "4");

  THostProject* missing = OpenProject("Missing", "ProductVersion=1.0\n");
  bool cancel = false;
  try {
    Expert->BeforeCompile(IntfPtr<IOTAProject>(missing), false, cancel);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Key not found");
  }
  EXPECT_FALSE(cancel);
  EXPECT_EQ(VersionKeys(missing)["ProductVersion"], "1.0");
  // A compile whose project has no options (here: none is open) ends without a build raised.
  IntfPtr<THostProject> keep(missing);
  IDE().GetModules().CloseAll();
  Compile(nullptr);
  EXPECT_EQ(Build(missing), "3");
}

// A version entry that is no version block, or that a stamp would make too large, stays byte
// for byte, which the message view tells, naming the project; the compile goes on and the build
// number is still handled.
TEST_F(QMMiscTest, AVersionEntryThatCannotBeStampedIsLeftAsItIsAndReported) {
  // A key long enough that the stamp's key makes the block pass its 16-bit length.
  const struct {
    const char* What;
    String Keys;
    bool Junk;  // the entry holds ten bytes that are no version block
    const char* Reason;
  } cases[] = {
      {"no version block", ProjectKeys, true, "its version resource cannot be read"},
      {"too large once stamped", String(ProjectKeys) + "Big=" + String(32560, 'x') + "\n", false,
       "Version info block too large"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    THostProject* project = OpenProject("Project" + SysUtils::IntToStr(++n), c.Keys);
    IntfPtr<IOTAResourceEntry> entry = Entry(project);
    if (c.Junk) {
      entry->SetDataSize(10);
      std::memset(entry->GetData(), 0x41, 10);
    } else {
      ASSERT_GT(entry->GetDataSize(), 65535 - 80);
      ASSERT_LE(entry->GetDataSize(), 65535);
    }
    const std::vector<unsigned char> before(
        static_cast<unsigned char*>(entry->GetData()),
        static_cast<unsigned char*>(entry->GetData()) + entry->GetDataSize());
    Configure(true, true, true);
    Services().GetMessageServices().ClearAllMessages();
    Compile(project);
    EXPECT_EQ(std::vector<unsigned char>(
                  static_cast<unsigned char*>(entry->GetData()),
                  static_cast<unsigned char*>(entry->GetData()) + entry->GetDataSize()),
              before);
    EXPECT_EQ(Services().GetMessageServices().GetLines(),
              (std::vector<String>{"Version information of " + project->GetFileName() +
                                   " left as it is: " + c.Reason}));
    EXPECT_EQ(Build(project), "4");
    IDE().GetModules().CloseAll();
  }
}

// A string table holding a number, as the resource compiler writes VALUE "Build", 42: the compile
// stamps the other keys and leaves the number as it was.
TEST_F(QMMiscTest, ABlockHoldingANumberIsStamped) {
  if (!ResourceCompiler::Installed()) GTEST_SKIP() << "llvm-rc is not installed";
  const std::vector<Byte> block = ResourceCompiler::CompileFixture("NumericValue.rc");
  ASSERT_FALSE(block.empty());
  THostProject* project = OpenProject("Project1", ProjectKeys);
  IntfPtr<IOTAResourceEntry> entry = Entry(project);
  entry->SetDataSize(static_cast<int>(block.size()));
  std::memcpy(entry->GetData(), block.data(), block.size());
  Configure(true, true, false);
  Compile(project);
  EXPECT_EQ(VersionKeys(project), (Keys{{"FileVersion", "1.0.0.7"},
                                        {"Build", "*"},
                                        {"Wide", "*"},
                                        {"ProductVersion", "1.0.0.7"},
                                        {"LastCompiledTime", "2026:12:26 09:05:07"}}));
  IntfPtr<IOTAResourceEntry> stamped = Entry(project);
  TVersionInfo info(stamped->GetData(), static_cast<std::size_t>(stamped->GetDataSize()));
  ASSERT_EQ(info.GetKeyCount(), 5);
  EXPECT_TRUE(info.GetKeyData(1)->HasRawValue());
  EXPECT_EQ(info.GetKeyData(1)->GetRawBytes(), (std::vector<Byte>{0x2A, 0}));
}

// At the largest build number the build is kept, the message view tells so once, and the
// compiles go on succeeding.
TEST_F(QMMiscTest, TheLargestBuildNumberIsKept) {
  THostProject* project = OpenProject("Project1", ProjectKeys);
  project->GetOptions().Put("Build", Variant(2147483647));
  Configure(false, false, true);
  Services().GetMessageServices().ClearAllMessages();
  const int index = Services().AddNotifier(IntfPtr<IOTAIDENotifier>(Expert));
  EXPECT_TRUE(project->Compile(cmOTAMake));
  EXPECT_TRUE(project->Compile(cmOTAMake));
  Services().RemoveNotifier(index);
  EXPECT_EQ(Build(project), "2147483647");
  EXPECT_EQ(Services().GetMessageServices().GetLines(),
            (std::vector<String>{"Build number of " + project->GetFileName() +
                                 " kept at 2147483647: it cannot be raised further"}));
}

// Through the IDE's own compile, as one notifier among the IDE's: in a project group the
// project compiled gets its build raised, not the active one.
TEST_F(QMMiscTest, InAGroupTheProjectCompiledGetsItsBuildRaised) {
  WriteProject("Active", ProjectKeys);
  WriteProject("Other", ProjectKeys);
  THostProjectGroup::WriteGroupFile(Files / "Group.bpg", {"Active.bpr", "Other.bpr"}, 0);
  THostProjectGroup* group = IDE().GetModules().OpenProjectGroup(Files / "Group.bpg");
  ASSERT_NE(group, nullptr);
  THostProject* active = group->GetHostProject(0);
  THostProject* other = group->GetHostProject(1);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(IDE().GetActiveProject(), active);
  other->GetOptions().Put("Build", Variant(8));
  Configure(true, false, true);
  const int index = Services().AddNotifier(IntfPtr<IOTAIDENotifier>(Expert));
  EXPECT_TRUE(other->Compile(cmOTAMake));
  EXPECT_TRUE(active->Compile(cmOTAMake));
  Files.File("Unit1.cpp", "#error stop\r\n");
  EXPECT_FALSE(other->Compile(cmOTAMake));
  Services().RemoveNotifier(index);
  EXPECT_EQ(Build(other), "9");
  EXPECT_EQ(Build(active), "4");
  EXPECT_EQ(VersionKeys(other)["LastCompiledTime"], "2026:12:26 09:05:07");
}

// Settings: defaults without a registry section; the page shows what was loaded and gives back
// what the user set; the registry keeps every format ever remembered.
TEST_F(QMMiscTest, SettingsLoadShowOnThePageAndSaveFromIt) {
  Expert->LoadSettings();
  EXPECT_FALSE(Expert->GetIncludeTime());
  EXPECT_FALSE(Expert->GetSynProductVer());
  EXPECT_FALSE(Expert->GetAutoIncBuildNo());
  EXPECT_EQ(Expert->GetTimeFormat(), "yyyy:mm:dd hh:nn:ss");
  EXPECT_EQ(Expert->GetTimeFormats()->GetCount(), 0);
  EXPECT_EQ(Expert->GetPageCaption(), "Misc.");
  EXPECT_EQ(Expert->GetName(), "");
  EXPECT_EQ(Expert->GetIDString(), "");

  {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteBool("Misc", "AutoIncBuildNo", true);
    ini.WriteString("Misc", "TimeFormat", "hh:nn");
    ini.WriteString("Misc\\TimeFormats", "old", "");
    ini.WriteString("Misc\\TimeFormats", "hh:nn", "");
  }
  Expert->LoadSettings();
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  auto* page = static_cast<TFormMisc*>(Expert->GetConfigPage(owner.get()));
  EXPECT_EQ(page->cbTimeFormat->GetText(), "hh:nn");
  // The combo box lists the formats in the registry's order.
  EXPECT_EQ(page->cbTimeFormat->GetItems()->GetCommaText(), "old,hh:nn");
  EXPECT_FALSE(page->cgbIncludeTime->GetChecked());
  EXPECT_FALSE(page->cbTimeFormat->GetEnabled());
  EXPECT_TRUE(page->chbAutoinc->GetChecked());
  EXPECT_FALSE(page->chbAutoinc->GetEnabled());

  page->SetIncludeTime(true);
  EXPECT_TRUE(page->cbTimeFormat->GetEnabled());
  page->chkSynProductVer->SetChecked(true);
  page->cbTimeFormat->GetItems()->Delete(0);  // "old"
  page->cbTimeFormat->SetText("  ");
  Expert->SaveSettings();
  EXPECT_TRUE(Expert->GetIncludeTime());
  EXPECT_TRUE(Expert->GetSynProductVer());
  EXPECT_TRUE(Expert->GetAutoIncBuildNo());
  EXPECT_EQ(Expert->GetTimeFormat(), "yyyy:mm:dd hh:nn:ss");
  EXPECT_EQ(Expert->GetTimeFormats()->GetCommaText(), "hh:nn");

  TRegIniFile ini(QMExpert::GetQMRegPath());
  EXPECT_EQ(ini.ReadString("Misc", "IncludeTime", ""), "1");
  EXPECT_EQ(ini.ReadString("Misc", "SynProductVer", ""), "1");
  EXPECT_EQ(ini.ReadString("Misc", "TimeFormat", ""), "yyyy:mm:dd hh:nn:ss");
  EXPECT_EQ(ini.ReadString("Misc", "Active", "none"), "none");
  TStringList names;
  ini.ReadSection("Misc\\TimeFormats", &names);
  names.Sort();
  EXPECT_EQ(names.GetCommaText(), "hh:nn,old");

  // The page goes with its owner: the next save writes the settings as they stand.
  owner.reset();
  Expert->SaveSettings();
  Expert->LoadSettings();
  EXPECT_TRUE(Expert->GetIncludeTime());
  std::unique_ptr<TComponent> again(new TComponent(nullptr));
  page = static_cast<TFormMisc*>(Expert->GetConfigPage(again.get()));
  EXPECT_EQ(page->GetTimeFormat(), "yyyy:mm:dd hh:nn:ss");
  EXPECT_TRUE(page->GetIncludeTime());
}

// The page's list of formats: the combo box's list with its text added, sorted, each format
// once whatever its letter case, the text as it stands.
TEST_F(QMMiscTest, ThePageRemembersEachFormatOnceSorted) {
  struct TCase {
    std::vector<String> Items;
    String Text;
    String Formats;  // comma text
    String Format;
  };
  const TCase cases[] = {
      {{}, "", "", "yyyy:mm:dd hh:nn:ss"},
      {{"b", "a"}, " ", "a,b", "yyyy:mm:dd hh:nn:ss"},
      {{"hh:nn", "dd"}, "HH:NN", "dd,hh:nn", "HH:NN"},
      {{"x"}, " yy ", "\" yy \",x", " yy "},
  };
  TFormMisc page(nullptr);
  for (const TCase& c : cases) {
    TStringList items;
    for (const String& item : c.Items) items.Add(item);
    page.SetTimeFormat(c.Text);
    page.SetTimeFormats(&items);
    EXPECT_EQ(page.cbTimeFormat->GetText(), c.Text);
    EXPECT_EQ(page.GetTimeFormats()->GetCommaText(), c.Formats) << c.Text;
    EXPECT_EQ(page.GetTimeFormat(), c.Format);
  }
}

// The unit registers the enhancement and one IDE notifier, which the finalization removes; with
// its switch off it does nothing.
TEST_F(QMMiscTest, TheUnitRegistersOneNotifierWhileLoaded) {
  TAddinFiles files;
  for (const bool on : {true, false}) {
    files.Write(QMExpert::SwitchFileName, on ? "" : "[Quillmate]\nInstallMiscEnh=false\n");
    const int before = Services().GetNotifierCount();
    QMMisc::Initialize();
    EXPECT_EQ(QMMisc::MiscExpert != nullptr, on);
    EXPECT_EQ(QMExpert::QMEIDEEnhList->GetCount(), on ? 1 : 0);
    EXPECT_EQ(Services().GetNotifierCount(), before + (on ? 1 : 0));
    QMMisc::Finalize();
    EXPECT_EQ(QMMisc::MiscExpert, nullptr);
    EXPECT_EQ(Services().GetNotifierCount(), before);
    QMExpert::Finalize();
    QMExpert::Initialize();
  }
}
}  // namespace
