#include "IDEProjects.h"

#include "HostFixture.h"
#include "HostRecorder.h"
#include "IDEDebugger.h"
#include "IDEModules.h"
#include "IDEServices.h"

#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

using namespace SysUtils;

namespace {
// Gives each test a fresh IDE host and an empty Log, together with helpers for a standard project
// and for listening.
class ProjectFixture : public testing::Test {
 protected:
  // Writes two units that compile and a project that lists them, then opens it. The files must be
  // on disk first, since the project is read from there. The result is not checked here.
  THostProject* OpenProject(const std::vector<std::pair<String, String>>& options = {}) {
    Host.Home.File("Unit1.cpp", "int x;\r\n");
    Host.Home.File("Unit2.cpp", "int y;\r\n");
    THostProject::WriteProjectFile(Host.Home / "Project1.bpr", {"Unit1.cpp", "Unit2.cpp"},
                                   options);
    return Host.Modules().OpenProject(Host.Home / "Project1.bpr", true);
  }
  TIDEServices& Services() { return Host.IDE->GetServicesObject(); }
  // The recorder is shared between the services and the caller, who can set its callbacks
  // afterwards. The extended kind receives the extended compile events in place of the plain ones.
  IntfPtr<TRecorder> Listen(bool extended) {
    IntfPtr<TRecorder> recorder(extended ? new TExtendedRecorder(Log) : new TRecorder(Log));
    Services().AddNotifier(IntfPtr<IOTAIDENotifier>(recorder.get()));
    return recorder;
  }

  HostFixture Host;
  // Shared by all recorders of a test, which is what makes the order between notifiers visible.
  std::vector<String> Log;
};

// Reads a 16-bit value with its low byte first: the bytes 0x34 0x00 give 52. The caller must make
// sure that at + 1 lies inside the block.
std::uint16_t Word16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The offset of a UTF-16 text in a block, or npos.
std::size_t FindUtf16(const std::vector<unsigned char>& block, const String& text) {
  // Widens each character with a zero high byte, which is right for the ASCII texts searched here.
  // The result counts bytes, not characters, and is that of the first match.
  std::vector<unsigned char> wide;
  for (char ch : text) {
    wide.push_back(static_cast<unsigned char>(ch));
    wide.push_back(0);
  }
  auto it = std::search(block.begin(), block.end(), wide.begin(), wide.end());
  return it == block.end() ? String::npos : static_cast<std::size_t>(it - block.begin());
}
}  // namespace

// A project reads its units and options from its file: booleans as -1 / 0, integers as
// integers, the version keys behind the pointer-sized "Keys".
TEST_F(ProjectFixture, AProjectReadsItsUnitsAndOptions) {
  Host.Home.File("Unit1.cpp", "");
  // Written by hand rather than with WriteProjectFile, so that reading is tested against plain
  // text, with one relative and one absolute unit.
  Host.Home.File("Project1.bpr",
                 "[Project]\nUnit0=Unit1.cpp\nUnit1=/abs/Other.cpp\n"
                 "[Options]\nOutputDir=out\nIncludeVersionInfo=1\nBuild=7\nCustom=x y\n"
                 "[VersionInfoKeys]\nCompanyName=Acme\nFileVersion=1.0.0.7\n");
  THostProject* project = Host.Modules().OpenProject(Host.Home / "Project1.bpr", true);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->GetModuleCount(), 2);
  // A relative unit name is resolved against the project's folder, while the absolute one below is
  // kept as it stands.
  EXPECT_EQ(project->GetModule(0)->GetFileName(), Host.Home / "Unit1.cpp");
  EXPECT_EQ(project->GetModule(1)->GetFileName(), "/abs/Other.cpp");
  EXPECT_EQ(project->GetModule(0)->GetModuleType(), omtUnit);
  EXPECT_EQ(project->GetModule(2), nullptr);
  IntfPtr<IOTAProjectOptions> options = project->GetProjectOptions();
  // The 1 in the file for IncludeVersionInfo reads as -1. AutoIncBuild and RunParams are not in
  // the file and give 0 and an empty text, while Custom keeps its text.
  const std::pair<const char*, const char*> texts[] = {
      {"OutputDir", "out"}, {"IncludeVersionInfo", "-1"}, {"AutoIncBuild", "0"},
      {"Build", "7"},       {"RunParams", ""},           {"Custom", "x y"},
      {"NoSuchOption", ""},
  };
  for (const auto& [name, text] : texts)
    EXPECT_EQ(Variants::VarToStr(options->GetValues(name)), text) << name;
  EXPECT_EQ(options->GetValues("Build").VarType(), varInteger);
  // Tells an unknown option from a blank one: both convert to an empty text above, but the unknown
  // one is an empty Variant.
  EXPECT_TRUE(options->GetValues("NoSuchOption").IsEmpty());
  // The option carries the address of the project's own string list as an integer, read at 64 bits
  // so that a pointer isn't cut short. The list still belongs to the project, so whoever reads the
  // option must not free it.
  auto* keys = reinterpret_cast<TStrings*>(
      static_cast<std::intptr_t>(options->GetValues("Keys").AsInt64()));
  ASSERT_EQ(keys, &project->GetVersionKeys());
  EXPECT_EQ(keys->GetValue("FileVersion"), "1.0.0.7");
  // Setting converts to the option's kind and marks the options changed.
  EXPECT_FALSE(options->GetModifiedState());
  // The text "8" is stored as the integer 8, because the option already has an integer kind.
  options->SetValues("Build", Variant("8"));
  EXPECT_EQ(options->GetValues("Build").AsInteger(), 8);
  EXPECT_TRUE(options->GetModifiedState());
  options->SetValues("IncludeVersionInfo", Variant(false));
  EXPECT_EQ(Variants::VarToStr(options->GetValues("IncludeVersionInfo")), "0");
  // A text that can't be converted throws, and the earlier 8 stays, as the saved file shows below.
  EXPECT_THROW(options->SetValues("Build", Variant("many")), EVariantError);
  // Saving writes the options back.
  EXPECT_TRUE(project->Save(false, false));
  // Reads the file through a separate object, so the values come from disk and not from the open
  // project. The unit is written back with its relative name.
  TMemIniFile written(Host.Home / "Project1.bpr");
  EXPECT_EQ(written.ReadString("Options", "Build", ""), "8");
  EXPECT_EQ(written.ReadString("Project", "Unit0", ""), "Unit1.cpp");
  EXPECT_EQ(written.ReadString("VersionInfoKeys", "CompanyName", ""), "Acme");
}

// While version information is included the project's resource holds the version entry: a
// version information block of the options and keys.
TEST_F(ProjectFixture, TheResourceHoldsTheVersionInformation) {
  THostProject::WriteProjectFile(Host.Home / "V.bpr", {},
                                 {{"IncludeVersionInfo", "-1"}, {"MajorVersion", "2"},
                                  {"Build", "5"}});
  {
    // The version keys are added to the file in a second step. TMemIniFile keeps changes in memory
    // until UpdateFile, which therefore has to run before the project is opened.
    TMemIniFile ini(Host.Home / "V.bpr");
    ini.WriteString("VersionInfoKeys", "FileVersion", "2.0.0.5");
    ini.UpdateFile();
  }
  THostProject* project = Host.Modules().OpenProject(Host.Home / "V.bpr", true);
  // A project has a single file editor, the one for its resource, even when it lists no units.
  ASSERT_EQ(project->GetModuleFileCount(), 1);
  IntfPtr<IOTAProjectResource> resource;
  ASSERT_TRUE(Supports(project->GetModuleFileEditor(0), resource));
  EXPECT_EQ(resource->GetFileName(), Host.Home / "V.res");
  IntfPtr<IOTAResourceEntry> entry = resource->FindEntry(RT_VERSION, MAKEINTRESOURCE(1));
  ASSERT_NE(entry, nullptr);
  const auto* data = static_cast<const unsigned char*>(entry->GetData());
  // Copies the bytes, so that the offsets below can be checked with bounds known from the vector's
  // size.
  const std::vector<unsigned char> block(data, data + entry->GetDataSize());
  // Three 16-bit words make 6 bytes, "VS_VERSION_INFO" with its terminator 32 more, and padding
  // takes 38 to 40. The fixed part of 52 bytes then ends at 92, so the reads below stay inside the
  // block.
  ASSERT_GE(block.size(), 92u);
  EXPECT_EQ(Word16(block, 0), block.size());  // the root covers the whole block
  EXPECT_EQ(Word16(block, 2), 52);            // the fixed part
  EXPECT_EQ(FindUtf16(block, "VS_VERSION_INFO"), 6u);
  std::uint32_t signature = 0, versionMS = 0, versionLS = 0;
  // The fixed part starts at 40, with the signature first and the two halves of the file version
  // at 8 and 12 bytes into it. memcpy avoids reading through a misaligned pointer.
  std::memcpy(&signature, &block[40], 4);
  std::memcpy(&versionMS, &block[48], 4);
  std::memcpy(&versionLS, &block[52], 4);
  EXPECT_EQ(signature, 0xFEEF04BDu);
  // Major version 2 sits in the high 16 bits and minor version 0 in the low ones, giving
  // 0x00020000. In the second half release 0 and build 5 give 0x00000005.
  EXPECT_EQ(versionMS, 0x00020000u);
  EXPECT_EQ(versionLS, 0x00000005u);
  EXPECT_NE(FindUtf16(block, "040904E4"), String::npos);
  const std::size_t key = FindUtf16(block, "FileVersion");
  ASSERT_NE(key, String::npos);
  // A string node begins with its length, its value's length and its type, two bytes each, and
  // then the key. Four bytes before the key is thus the value's length: seven characters and a
  // terminator make 8.
  EXPECT_EQ(Word16(block, key - 4), 8);  // "2.0.0.5" and its terminator, in UTF-16 units
  // The key lies 6 bytes after the start of its node, so a start on a multiple of 4 leaves a
  // remainder of 2.
  EXPECT_EQ(key % 4, 2u);                // the string node starts on a multiple of 4
  // Entries can be made, found ignoring the name's case, and deleted.
  EXPECT_EQ(resource->CreateEntry(RT_VERSION, MAKEINTRESOURCE(1), 0, 0, 0, 0, 0), nullptr);
  // A named entry joins the version entry, so the count below is 2. Creating a second version
  // entry under the same type and name gave null above.
  IntfPtr<IOTAResourceEntry> named = resource->CreateEntry(RT_RCDATA, "Logo", 0, 0, 0, 0, 0);
  named->SetDataSize(3);
  EXPECT_EQ(resource->FindEntry(RT_RCDATA, "LOGO"), named);
  EXPECT_EQ(resource->GetEntryCount(), 2);
  // Deletion goes by the entry's handle, and the version entry stays.
  resource->DeleteEntry(named->GetEntryHandle());
  EXPECT_EQ(resource->GetEntryCount(), 1);
  // Without version information there is no entry.
  THostProject::WriteProjectFile(Host.Home / "N.bpr", {}, {});
  THostProject* plain = Host.Modules().OpenProject(Host.Home / "N.bpr", true);
  // The resource editor is there without version information too; it just has no entries. The
  // variable is reused, so it now refers to the second project's resource.
  ASSERT_TRUE(Supports(plain->GetModuleFileEditor(0), resource));
  EXPECT_EQ(resource->GetEntryCount(), 0);
}

// A project group lists its projects and names the active one; a project opened alone joins a
// new group.
TEST_F(ProjectFixture, ProjectGroupsAndTheActiveProject) {
  THostProject::WriteProjectFile(Host.Home / "A.bpr", {}, {});
  THostProject::WriteProjectFile(Host.Home / "B.bpr", {}, {});
  // The last argument is the index of the active project, here 1 for B.bpr. Missing.bpr is never
  // written to disk.
  THostProjectGroup::WriteGroupFile(Host.Home / "All.bpg", {"A.bpr", "B.bpr", "Missing.bpr"}, 1);
  IntfPtr<TRecorder> recorder = Listen(false);
  THostModule* opened = Host.Modules().OpenFile(Host.Home / "All.bpg");
  // OpenFile returns the general module type, so the cast also proves that a .bpg file is opened
  // as a group.
  auto* group = dynamic_cast<THostProjectGroup*>(opened);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetProjectCount(), 2);  // the missing one is left out, shown as an error
  EXPECT_FALSE(Host.Printed.empty());
  EXPECT_EQ(group->GetActiveProject()->GetFileName(), Host.Home / "B.bpr");
  EXPECT_EQ(Host.Modules().GetProjectGroup(), group);
  // The projects come before their group in the module list.
  ASSERT_EQ(Host.Modules().GetModuleCount(), 3);
  // A.bpr and B.bpr take the indexes 0 and 1, which leaves 2 for the group.
  EXPECT_EQ(Host.Modules().GetModule(2), opened);
  Log.clear();
  // Switching the active project sends one notification, and the IDE's own idea of the active
  // project follows the group's.
  group->SetActiveProject(group->GetProject(0));
  EXPECT_EQ(Log, (std::vector<String>{"active project changed A.bpr"}));
  EXPECT_EQ(Host.IDE->GetActiveProject()->GetFileName(), Host.Home / "A.bpr");

  // Opening a project alone closes the group and makes a new one.
  THostProject::WriteProjectFile(Host.Home / "C.bpr", {}, {});
  Log.clear();
  THostProject* single = Host.Modules().OpenProject(Host.Home / "C.bpr", true);
  ASSERT_NE(single, nullptr);
  THostProjectGroup* made = Host.Modules().GetProjectGroup();
  ASSERT_NE(made, nullptr);
  // The group made for a single project gets a default name in that project's folder.
  EXPECT_EQ(made->GetFileName(), Host.Home / "ProjectGroup1.bpg");
  EXPECT_EQ(made->GetProjectCount(), 1);
  // The new project and its group are the two modules left; A.bpr, B.bpr and All.bpg have been
  // closed.
  EXPECT_EQ(Host.Modules().GetModuleCount(), 2);
  ASSERT_FALSE(Log.empty());
  // The old group's projects close before anything is heard of the new one. Just the first entry
  // is checked here.
  EXPECT_EQ(Log.front(), "file closing B.bpr");
}

// A file under a project's or project group's name that is not one is refused, naming it, and
// nothing open closes; blank lines, comments, sections and name=value lines are what such files
// hold. A project of the group that is not one is left out of it.
TEST_F(ProjectFixture, FilesThatAreNoProjectsAreRefused) {
  THostProject* project = OpenProject();
  ASSERT_NE(project, nullptr);
  const String group = Host.Modules().GetProjectGroup()->GetFileName();
  String noise;
  std::minstd_rand random(14);
  for (int i = 0; i < 600; ++i) noise += static_cast<char>(random() & 0xFF);
  const String refused[] = {
      noise,
      String("[Project]\r\nUnit0=Unit1.cpp\r\n") + String(1, '\0') + "\r\n",
      "[Project]\r\nUnit0=Unit1.cpp\r\nUnit1.cpp\r\n",
      "[Project\nUnit0=Unit1.cpp\n",
      "[Project]\r=Unit1.cpp\r",
      "MZ\x90",
  };
  for (const String& text : refused) {
    SCOPED_TRACE(text.substr(0, 40));
    for (const char* kind : {"project", "project group"}) {
      const String file = Host.Home.File(String("Junk.") + (kind[7] ? "bpg" : "bpr"), text);
      EXPECT_EQ(MessageOf<EFOpenError>([&] { Host.Modules().OpenFile(file); }),
                String("Cannot open ") + kind + " " + file + ": not a " + kind + " file");
      EXPECT_EQ(Host.Modules().FindModule(file), nullptr);
      ASSERT_NE(Host.Modules().GetProjectGroup(), nullptr);
      EXPECT_EQ(Host.Modules().GetProjectGroup()->GetFileName(), group);
      EXPECT_EQ(Host.IDE->GetActiveProject(), project);
    }
  }

  Host.Home.File("Junk.bpr", noise);
  Host.Home.File("Spaced.bpr",
                 "; the IDE's project\r\n\r\n  [Project]  \n\tUnit0 = Unit1.cpp\r[Options]\r\n"
                 "Build=7\r\n");
  THostProject::WriteProjectFile(Host.Home / "Other.bpr", {}, {});
  // The group's active project is the one its file names, also with one before it left out.
  Host.Home.File("All.bpg",
                 "[ProjectGroup]\nProject0=Junk.bpr\nProject1=Spaced.bpr\nProject2=Other.bpr\n"
                 "Active=1\n");
  Host.Printed.clear();
  auto* all = dynamic_cast<THostProjectGroup*>(Host.Modules().OpenFile(Host.Home / "All.bpg"));
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->GetProjectCount(), 2);
  auto* spaced = dynamic_cast<THostProject*>(all->GetProject(0).get());
  ASSERT_NE(spaced, nullptr);
  EXPECT_EQ(all->GetActiveProject()->GetFileName(), Host.Home / "Spaced.bpr");
  EXPECT_EQ(Host.IDE->GetActiveProject(), spaced);
  EXPECT_EQ(spaced->GetUnits(), (std::vector<String>{Host.Home / "Unit1.cpp"}));
  EXPECT_EQ(spaced->GetOptions().GetText("Build"), "7");
  ASSERT_EQ(Host.Printed.size(), 1u);
  EXPECT_NE(Host.Printed[0].find("Cannot open project " + Host.Home / "Junk.bpr" +
                                 ": not a project file"),
            String::npos)
      << Host.Printed[0];
}

// Compile notifications: the extended events to notifiers that answer IOTAIDENotifier50, the
// plain ones to the others, in registration order; a cancel stops the compile.
TEST_F(ProjectFixture, CompileNotificationsByNotifierKind) {
  THostProject* project = OpenProject();
  // The plain recorder is registered first, so its line precedes the extended one both before and
  // after the compile.
  IntfPtr<TRecorder> plain = Listen(false);
  IntfPtr<TRecorder> extended = Listen(true);
  Log.clear();
  EXPECT_TRUE(project->GetShouldBuild());
  EXPECT_TRUE(project->GetProjectBuilder()->BuildProject(cmOTAMake, false));
  EXPECT_EQ(Log, (std::vector<String>{"before compile Project1.bpr",
                                      "extended before compile Project1.bpr",
                                      "after compile true", "extended after compile true"}));
  EXPECT_TRUE(FileExists(Host.Home / "Project1.exe"));
  // A successful build leaves nothing to do until a source changes.
  EXPECT_FALSE(project->GetShouldBuild());

  // A unit's editor changes: the project should be built again; a unit with #error fails it.
  THostModule* unit = Host.Modules().OpenFile(Host.Home / "Unit2.cpp");
  // The text goes into the editor's buffer and is not saved by the test; the change alone makes
  // the project due for a build.
  unit->GetSourceEditors()[0]->GetBuffer().Insert(0, "#error not yet\r\n");
  EXPECT_TRUE(project->GetShouldBuild());
  Log.clear();
  EXPECT_FALSE(Host.IDE->CompileActiveProject());
  EXPECT_EQ(Log.back(), "extended after compile false");
  // The line number in the message is that of the inserted text, at the top of the unit.
  EXPECT_EQ(Services().GetMessageServices().GetLines(),
            (std::vector<String>{"[C++ Error] " + Host.Home / "Unit2.cpp" + "(1): #error not yet"}));
  // A failed compile leaves the project due for another.
  EXPECT_TRUE(project->GetShouldBuild());

  // Takes out exactly the inserted line: "#error not yet" has 14 characters and its line break 2.
  // Were the #error left in, the next compile could fail for that reason instead of the cancel.
  unit->GetSourceEditors()[0]->GetBuffer().Delete(0, 16);
  Log.clear();
  // A notifier that cancels: the compile fails, the others still hear that it ended.
  class TCancel : public TNotifierObject, public virtual IOTAIDENotifier {
   public:
    void FileNotification(TOTAFileNotification, const String&, bool&) override {}
    void BeforeCompile(const IntfPtr<IOTAProject>&, bool& cancel) override { cancel = true; }
    void AfterCompile(bool) override {}
    // Answers for IOTAIDENotifier first and leaves other interfaces to the base class. As
    // IOTAIDENotifier50 is not among its bases, this notifier is asked through the plain
    // BeforeCompile.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override {
      if (QMQueryInterfaces<IOTAIDENotifier>(this, iid, obj)) return S_OK;
      return TNotifierObject::QueryInterface(iid, obj);
    }
  };
  // Registered last, so both recorders have heard the compile begin by the time it is cancelled.
  // The interface pointer takes charge of the new object's lifetime.
  Services().AddNotifier(IntfPtr<IOTAIDENotifier>(new TCancel));
  EXPECT_FALSE(project->Compile(cmOTAMake));
  // Each recorder that heard the start also hears an end with false, so a notifier can undo in
  // AfterCompile what it set up before.
  EXPECT_EQ(Log, (std::vector<String>{"before compile Project1.bpr",
                                      "extended before compile Project1.bpr",
                                      "after compile false", "extended after compile false"}));
}

// Desktops are saved and loaded only while "AutoSaveDesktop" reads -1. A save writes the IDE's
// own sections first, keeping the others, and then notifies.
TEST_F(ProjectFixture, DesktopsFollowTheAutoSaveOption) {
  THostProject* project = OpenProject();
  IntfPtr<TRecorder> recorder = Listen(false);
  const String desktop = Host.Home / "Project1.dsk";
  String seenAtSave;
  // Reads the file during the notification itself. Looking at it after Close would not show
  // whether it was written before the notifiers were called.
  recorder->OnFile = [&](TOTAFileNotification code, const String& file) {
    if (code == ofnProjectDesktopSave) seenAtSave = ReadWholeFile(file);
  };
  Host.Modules().OpenFile(Host.Home / "Unit1.cpp");
  Log.clear();
  ASSERT_TRUE(project->Close());
  // Closing the project also closes its open unit, and the unit goes first.
  EXPECT_EQ(Log, (std::vector<String>{"file closing Unit1.cpp", "file closing Project1.bpr"}));
  EXPECT_FALSE(FileExists(desktop));

  IntfPtr<IOTAEnvironmentOptions> environment = Services().GetEnvironmentOptions();
  environment->SetValues("AutoSaveDesktop", Variant("-1"));
  EXPECT_EQ(Variants::VarToStr(environment->GetValues("AutoSaveDesktop")), "-1");
  // This desktop has a section the IDE doesn't write, Bookmarks, and an outdated module count of
  // 9. The save below has to keep the first and replace the second.
  Host.Home.File("Project1.dsk", "[Bookmarks]\r\nCount=1\r\n[Modules]\r\nCount=9\r\n");
  Services().GetDebugger().NewSourceBreakpoint(Host.Home / "Unit1.cpp", 12, nullptr);
  Log.clear();
  project = Host.Modules().OpenProject(Host.Home / "Project1.bpr", true);
  // The group left from the first opening is closed first. The project then opens, a new group
  // follows and the project becomes active, and the desktop is loaded last, when all of these
  // exist.
  EXPECT_EQ(Log, (std::vector<String>{"file closing ProjectGroup1.bpg",
                                      "file opening Project1.bpr", "file opened Project1.bpr",
                                      "file opened ProjectGroup1.bpg",
                                      "active project changed Project1.bpr",
                                      "project desktop load Project1.dsk"}));
  Host.Modules().OpenFile(Host.Home / "Unit1.cpp");
  Log.clear();
  ASSERT_TRUE(project->Close());
  ASSERT_FALSE(Log.empty());
  // The desktop is saved before any module closes, while the list of open modules is still
  // complete.
  EXPECT_EQ(Log.front(), "project desktop save Project1.dsk");
  EXPECT_NE(seenAtSave.find("[Bookmarks]"), String::npos) << seenAtSave;
  TMemIniFile saved(desktop);
  EXPECT_EQ(saved.ReadInteger("Bookmarks", "Count", 0), 1);
  // The 9 written above has become 1, for the single unit that was opened.
  EXPECT_EQ(saved.ReadInteger("Modules", "Count", 0), 1);
  EXPECT_EQ(saved.ReadString("Modules", "Module0", ""), Host.Home / "Unit1.cpp");
  // A breakpoint is stored as its file name in double quotes, a comma and the line number.
  EXPECT_EQ(saved.ReadString("Breakpoints", "Breakpoint0", ""),
            "\"" + Host.Home / "Unit1.cpp" + "\",12");
  // No desktop file: nothing to load.
  std::remove(desktop.c_str());
  Log.clear();
  Host.Modules().OpenProject(Host.Home / "Project1.bpr", true);
  // Counts the load entries alone, since the other notifications of opening are covered above.
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "project desktop load Project1.dsk"), 0);
}

// The debugger: source breakpoints, and a process only while a run goes on.
TEST_F(ProjectFixture, TheDebuggerHasAProcessOnlyWhileARunGoesOn) {
  THostDebugger& debugger = Services().GetDebugger();
  IntfPtr<TRecorder> recorder(new TRecorder(Log));
  // The result is the notifier's index, 0 for the first one added.
  EXPECT_EQ(debugger.AddNotifier(IntfPtr<IOTADebuggerNotifier>(recorder.get())), 0);
  // Without an active project there is nothing to run, so this check has to come before the
  // project is opened.
  EXPECT_EQ(Host.IDE->RunActiveProject(), nullptr);  // no project
  OpenProject();
  debugger.NewSourceBreakpoint("Unit1.cpp", 3, nullptr);
  EXPECT_EQ(debugger.GetSourceBkptCount(), 1);
  EXPECT_EQ(debugger.GetSourceBkpt(0)->GetLineNumber(), 3);
  // An index past the end gives null rather than an exception.
  EXPECT_EQ(debugger.GetSourceBkpt(1), nullptr);
  EXPECT_FALSE(Supports<IOTAAddressBreakpoint>(debugger.GetSourceBkpt(0)));
  // Module breakpoints are not supported: the call returns null and adds no line to the Log.
  EXPECT_EQ(debugger.NewModuleBreakpoint("x.dll", nullptr), nullptr);
  // Opening a project and setting a breakpoint don't create a process; the run below does.
  EXPECT_EQ(debugger.GetCurrentProcess(), nullptr);
  THostProcess* process = Host.IDE->RunActiveProject();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(process->GetExeName(), Host.Home / "Project1.exe");
  EXPECT_EQ(debugger.GetProcessCount(), 1);
  IntfPtr<IOTAThread> thread = debugger.GetCurrentProcess()->GetCurrentThread();
  // The outputs start with values that differ from the expected ones, so the empty result below
  // proves that Evaluate wrote to the buffer even though it failed.
  char result[8] = "x";
  bool canModify = true;
  LongWord addr = 1, size = 1, val = 1;
  EXPECT_EQ(thread->Evaluate("i", result, sizeof result, canModify, false, "", addr, size, val),
            erError);
  EXPECT_EQ(result[0], 0);
  char memory[4];
  // The process has no memory to show, so a request for 4 bytes reads 0.
  EXPECT_EQ(debugger.GetCurrentProcess()->ReadProcessMemory(0x1000, 4, memory), 0);
  // Ends the run, after which the process pointer obtained above must no longer be used; the test
  // asks the debugger again instead.
  Host.IDE->ResetProgram();
  EXPECT_EQ(debugger.GetCurrentProcess(), nullptr);
  EXPECT_EQ(Log, (std::vector<String>{"breakpoint added Unit1.cpp 3", "process created",
                                      "process destroyed"}));
}

// The message view's lines, and what each clear removes.
TEST_F(ProjectFixture, TheMessageViewShowsEachKindOfMessage) {
  THostMessageServices& messages = Services().GetMessageServices();
  messages.AddTitleMessage("Title");
  // A tool message is shown as its tool in brackets, the file with the line, and the text:
  // "[brcc32] a.rc(3): syntax error". The column, 1 here, doesn't appear.
  messages.AddToolMessage("a.rc", "syntax error", "brcc32", 3, 1);
  // With no file and no tool the brackets and the position are left out, and the bare text
  // remains.
  messages.AddToolMessage("", "done", "", 0, 0);
  messages.AddMessage(THostMessageServices::mkCompiler, "u.cpp", "oops", "C++ Error", 2);
  EXPECT_EQ(messages.GetLines(),
            (std::vector<String>{"Title", "[brcc32] a.rc(3): syntax error", "done",
                                 "[C++ Error] u.cpp(2): oops"}));
  // Clearing the tool messages takes the title away as well, so of the four lines just the
  // compiler's is left.
  messages.ClearToolMessages();
  EXPECT_EQ(messages.GetLines(), (std::vector<String>{"[C++ Error] u.cpp(2): oops"}));
  messages.ClearCompilerMessages();
  EXPECT_TRUE(messages.GetLines().empty());
}
