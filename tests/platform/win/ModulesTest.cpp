#include "win/Windows.h"

#include "rtl/TypInfo.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace {
// The test program's own resources: the same icon name as the test library's, other bytes.
const char ExeIcon[] = "exe-icon";
const char ExeForm[] = "object FormMain: TFormMain\r\nend\r\n";
const TResourceRegistration ExeResources(HInstance,
                                         {{RT_GROUP_ICON, "IDI_TEST", ExeIcon, sizeof ExeIcon - 1},
                                          {RT_RCDATA, "TFORMMAIN", ExeForm, sizeof ExeForm - 1}});

// Loads the test libraries with their unit log in a folder of the test's own.
class LibraryTest : public testing::Test {
 protected:
  void SetUp() override { setenv("QM_TEST_UNIT_LOG", (Temp / "units.log").c_str(), 1); }
  void TearDown() override { unsetenv("QM_TEST_UNIT_LOG"); }

  std::vector<String> Log() const {
    std::vector<String> lines;
    std::istringstream in(ReadWholeFile(Temp / "units.log"));
    for (String line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  TTempFolder Temp;
};

String Bytes(HMODULE module, HRSRC r) {
  HGLOBAL data = Windows::LoadResource(module, r);
  if (!data) return "<not loaded>";
  const auto* p = static_cast<const char*>(Windows::LockResource(data));
  return String(p, Windows::SizeofResource(module, r));
}

using TOwnModule = HMODULE (*)();

class TExeClass : public TObject {
  QM_CLASS(TExeClass, TObject)
};
}  // namespace

QM_DEFINE_CLASS(TExeClass)

TEST_F(LibraryTest, UnitsInitializeInOrderOnceAndFinalizeInReverse) {
  HMODULE lib = Windows::LoadLibrary(QM_TEST_UNITS_GOOD);
  ASSERT_NE(lib, nullptr) << Windows::GetLastErrorText();
  const std::vector<String> loaded = {"init A", "init B", String("init C ") + QM_TEST_UNITS_GOOD};
  EXPECT_EQ(Log(), loaded);

  // The library's own HInstance is the handle LoadLibrary gave.
  auto own = reinterpret_cast<TOwnModule>(Windows::GetProcAddress(lib, "QMTestOwnModule"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own(), lib);
  // Only the library's own exports: not those of the libraries it depends on.
  EXPECT_EQ(Windows::GetProcAddress(lib, "malloc"), nullptr);
  EXPECT_EQ(Windows::GetLastError(), ERROR_PROC_NOT_FOUND);

  // A second load counts; it does not initialize again, and its free does not finalize.
  EXPECT_EQ(Windows::LoadLibrary(QM_TEST_UNITS_GOOD), lib);
  EXPECT_TRUE(Windows::FreeLibrary(lib));
  EXPECT_EQ(Log(), loaded);

  EXPECT_TRUE(Windows::FreeLibrary(lib));
  std::vector<String> unloaded = loaded;
  unloaded.insert(unloaded.end(), {"final C", "final A"});  // UnitB has no finalization
  EXPECT_EQ(Log(), unloaded);

  EXPECT_FALSE(Windows::FreeLibrary(lib));
  EXPECT_EQ(Windows::GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(LibraryTest, AUnitThatRaisesFailsTheLoadWithItsMessage) {
  EXPECT_EQ(Windows::LoadLibrary(QM_TEST_UNITS_BAD), nullptr);
  EXPECT_EQ(Windows::GetLastError(), ERROR_DLL_INIT_FAILED);
  // The message outlives the library (the exception was of one of its classes).
  EXPECT_EQ(Windows::GetLastErrorText(), "Unit B cannot start: 设置缺失");
  // The raising unit is not finalized, the one before it is, the one after never starts.
  EXPECT_EQ(Log(), (std::vector<String>{"init A", "init B", "final A"}));
}

TEST_F(LibraryTest, ALibraryThatCannotBeOpenedFailsWithTheLinkersReason) {
  const String missing = Temp / "no-such-library.so";
  EXPECT_EQ(Windows::LoadLibrary(missing), nullptr);
  EXPECT_EQ(Windows::GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_NE(Windows::GetLastErrorText().find("no-such-library.so"), String::npos);
  EXPECT_TRUE(Log().empty());
}

TEST_F(LibraryTest, TheFileNameIsThePathLoadedUnderWithLinksKept) {
  // A link in a folder of its own, a link at the end of a path longer than 300 characters, and
  // a relative path (made absolute against the current folder, "." parts dropped).
  const String shortLink = Temp / "addin/Quillmate.so";
  String longFolder = Temp.Path();
  for (int i = 0; i < 3; ++i) longFolder += "/" + String(100, static_cast<char>('a' + i));
  const String longLink = longFolder + "/Quillmate.so";
  ASSERT_GT(longLink.size(), 300u);
  Temp.Folder("addin");
  std::filesystem::create_directories(longFolder);
  std::filesystem::create_symlink(QM_TEST_UNITS_GOOD, shortLink);
  std::filesystem::create_symlink(QM_TEST_UNITS_GOOD, longLink);

  const String start = std::filesystem::current_path().string();
  struct Row {
    String Load, Expected;
  };
  const Row rows[] = {
      {shortLink, shortLink}, {longLink, longLink}, {"./addin/./Quillmate.so", shortLink}};
  ASSERT_EQ(chdir(Temp.Path().c_str()), 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Load);
    HMODULE lib = Windows::LoadLibrary(r.Load);
    ASSERT_NE(lib, nullptr) << Windows::GetLastErrorText();
    EXPECT_EQ(Windows::GetModuleFileName(lib), r.Expected);
    EXPECT_EQ(Log().at(2), "init C " + r.Expected);  // also while its units run
    EXPECT_TRUE(Windows::FreeLibrary(lib));
    std::filesystem::remove(Temp / "units.log");
  }
  ASSERT_EQ(chdir(start.c_str()), 0);
}

TEST(Modules, TheMainProgramIsTheNullModule) {
  const String exe = Windows::GetModuleFileName(nullptr);
  EXPECT_TRUE(std::filesystem::equivalent(exe, "/proc/self/exe")) << exe;
  EXPECT_EQ(exe[0], '/');
  EXPECT_EQ(Windows::GetModuleHandle(nullptr), static_cast<HINSTANCE>(HInstance));
  EXPECT_EQ(Windows::GetModuleFileName(HInstance), exe);
  // A class belongs to the module that defines it.
  EXPECT_EQ(Windows::FindClassHInstance(TExeClass::StaticClass()),
            static_cast<HINSTANCE>(HInstance));
  HMODULE platform = Windows::FindClassHInstance(Exception::StaticClass());
  EXPECT_NE(platform, static_cast<HINSTANCE>(HInstance));
  EXPECT_EQ(std::filesystem::path(Windows::GetModuleFileName(platform)).filename(),
            "libqmplatform.so");
  EXPECT_EQ(Windows::GetModuleFileName(reinterpret_cast<HMODULE>(std::uintptr_t{16})), "");
  EXPECT_EQ(Windows::GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(LibraryTest, ResourcesAreFoundByNameAndTypePerModule) {
  HMODULE lib = Windows::LoadLibrary(QM_TEST_UNITS_GOOD);
  ASSERT_NE(lib, nullptr) << Windows::GetLastErrorText();
  HMODULE exe = HInstance;
  const String none;
  struct Row {
    HMODULE Module;
    TResourceId Name, Type;
    String Expected;  // "" : not found, with the error below
    DWORD Error;
  };
  const Row rows[] = {
      {lib, "IDI_TEST", RT_GROUP_ICON, "good-icon", 0},
      {lib, "idi_test", RT_GROUP_ICON, "good-icon", 0},  // names ignore case
      {lib, "Logo1", "GIF", "GIF89a-good", 0},
      {lib, "LOGO1", "gif", "GIF89a-good", 0},           // so do type names
      {lib, MAKEINTRESOURCE(1), RT_VERSION, String("\x5C\x00\x34\x00\x00\x00", 6), 0},
      {lib, "TFORMTEST", RT_RCDATA, "object FormTest: TFormTest\r\nend\r\n", 0},
      {exe, "IDI_TEST", RT_GROUP_ICON, "exe-icon", 0},
      {nullptr, "IDI_TEST", RT_GROUP_ICON, "exe-icon", 0},  // null: the main program
      {exe, "TFORMTEST", RT_RCDATA, none, ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib, "TFORMMAIN", RT_RCDATA, none, ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib, MAKEINTRESOURCE(2), RT_VERSION, none, ERROR_RESOURCE_NAME_NOT_FOUND},
      {lib, "1", RT_VERSION, none, ERROR_RESOURCE_NAME_NOT_FOUND},  // a name is not a number
      {lib, "IDI_TEST", RT_ICON, none, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {exe, "Logo1", "GIF", none, ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    HRSRC found = Windows::FindResource(r.Module, r.Name, r.Type);
    if (r.Expected.empty()) {
      EXPECT_EQ(found, nullptr);
      EXPECT_EQ(Windows::GetLastError(), r.Error);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Bytes(r.Module, found), r.Expected);
  }
  // A resource handle belongs to its module.
  HRSRC icon = Windows::FindResource(lib, "IDI_TEST", RT_GROUP_ICON);
  EXPECT_EQ(Windows::LoadResource(exe, icon), nullptr);
  EXPECT_EQ(Windows::SizeofResource(exe, icon), 0u);
  int notAResource = 0;
  EXPECT_EQ(Windows::LockResource(&notAResource), nullptr);

  EXPECT_TRUE(Windows::FreeLibrary(lib));
  // Unloaded, the library's resources are gone with it.
  EXPECT_EQ(Windows::FindResource(lib, "IDI_TEST", RT_GROUP_ICON), nullptr);
  EXPECT_NE(Windows::FindResource(exe, "IDI_TEST", RT_GROUP_ICON), nullptr);
}

TEST_F(LibraryTest, IconsLoadedByNameAreSharedAndCopiesAreOwned) {
  HMODULE lib = Windows::LoadLibrary(QM_TEST_UNITS_GOOD);
  ASSERT_NE(lib, nullptr) << Windows::GetLastErrorText();
  HICON icon = Windows::LoadIcon(lib, "IDI_TEST");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Windows::LoadIcon(lib, "idi_test"), icon);
  const TIconData* data = Windows::GetIconData(icon);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(String(data->Bytes.begin(), data->Bytes.end()), "good-icon");
  EXPECT_TRUE(data->Shared);

  HICON exeIcon = Windows::LoadIcon(HInstance, "IDI_TEST");
  ASSERT_NE(exeIcon, nullptr);
  EXPECT_NE(exeIcon, icon);
  EXPECT_EQ(Windows::GetIconData(exeIcon)->Bytes.size(), 8u);

  EXPECT_FALSE(Windows::DestroyIcon(icon));  // shared: left alone
  EXPECT_NE(Windows::GetIconData(icon), nullptr);
  HICON copy = Windows::CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(Windows::GetIconData(copy)->Shared);
  EXPECT_TRUE(Windows::DestroyIcon(copy));
  EXPECT_EQ(Windows::GetIconData(copy), nullptr);
  EXPECT_FALSE(Windows::DestroyIcon(copy));  // no double free

  EXPECT_EQ(Windows::LoadIcon(lib, "IDI_NONE"), nullptr);
  EXPECT_EQ(Windows::GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_TRUE(Windows::FreeLibrary(lib));
  EXPECT_EQ(Windows::GetIconData(icon), nullptr);  // it went with its module
}

// ---- Unit lists called directly -------------------------------------------------------------
namespace {
std::vector<String> gSteps;
void InitX() { gSteps.push_back("init X"); }
void FinalX() { gSteps.push_back("final X"); }
void InitY() { gSteps.push_back("init Y"); }
void FinalYRaises() {
  gSteps.push_back("final Y");
  throw EInvalidOperation("Y cannot stop");
}
void InitZRaises() {
  gSteps.push_back("init Z");
  throw std::runtime_error("Z cannot start");
}
void FinalZ() { gSteps.push_back("final Z"); }
}  // namespace

TEST(UnitLists, AFailedInitializationRaisesAfterUndoingInReverse) {
  const TUnitEntry units[] = {{"X", &InitX, &FinalX}, {"Y", &InitY, &FinalYRaises},
                              {"Z", &InitZRaises, &FinalZ}};
  gSteps.clear();
  std::size_t initialized = 0;
  EXPECT_THROW(Windows::InitializeUnits(units, 3, initialized), std::runtime_error);
  EXPECT_EQ(initialized, 0u);
  // Y's own failure while undoing does not hide Z's, and X is still finalized.
  EXPECT_EQ(gSteps, (std::vector<String>{"init X", "init Y", "init Z", "final Y", "final X"}));
}

TEST(UnitLists, FinalizationRunsEveryUnitAndRaisesTheFirstFailure) {
  const TUnitEntry units[] = {{"X", &InitX, &FinalX}, {"Y", &InitY, &FinalYRaises},
                              {"Z", nullptr, &FinalZ}};
  gSteps.clear();
  std::size_t initialized = 0;
  Windows::InitializeUnits(units, 3, initialized);
  EXPECT_EQ(initialized, 3u);
  Windows::InitializeUnits(units, 3, initialized);  // already initialized: nothing runs
  EXPECT_EQ(gSteps, (std::vector<String>{"init X", "init Y"}));
  gSteps.clear();
  EXPECT_THROW(Windows::FinalizeUnits(units, initialized), EInvalidOperation);
  EXPECT_EQ(initialized, 0u);
  EXPECT_EQ(gSteps, (std::vector<String>{"final Z", "final Y", "final X"}));
}
