/*
 * Checks how names are sorted into kinds by extension, how folders are told from files, and how
 * the running module finds its own file and folder. The folder test builds a small tree on disk
 * and removes it at the end; the others work on names and on the running program.
 */
#include "ideaccess/Qmiolib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace Qmiolib;

namespace {

TEST(Qmiolib, FileKinds) {
  struct Row {
    const char* Name;
    bool Cpp, RC;
  };
  const Row rows[] = {
      {"Unit1.cpp", true, false},   {"UNIT1.CPP", true, false},  {"Unit1.cpp.bak", false, false},
      {"Unit1.~cpp", false, false}, {"res/App.rc", false, true}, {"App.RC", false, true},
      {"App.Rc", false, true},      {"cpp", false, false},       {"dir.cpp/file", false, false},
      {"", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IsCpp(r.Name), r.Cpp) << r.Name;
    EXPECT_EQ(IsRC(r.Name), r.RC) << r.Name;
  }
}

TEST(Qmiolib, IsDirectoryTellsFoldersFromFilesAndMissingPaths) {
  namespace fs = std::filesystem;
  // The process id keeps runners started side by side out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("qm-iolib-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "file.txt") << "x";
  EXPECT_TRUE(IsDirectory(dir.string()));
  EXPECT_TRUE(IsDirectory(dir.string() + "/"));
  EXPECT_FALSE(IsDirectory((dir / "file.txt").string()));
  EXPECT_FALSE(IsDirectory((dir / "missing").string()));
  EXPECT_FALSE(IsDirectory(""));
  fs::remove_all(dir);
}

// The units are linked into this runner, so the module that holds their code is the runner.
TEST(Qmiolib, TheLibrarysOwnFileAndFolder) {
  namespace fs = std::filesystem;
  const String name = GetDllName();
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(fs::canonical(name), fs::canonical("/proc/self/exe"));
  const String path = GetDllPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.back(), '/');
  // The folder keeps its trailing slash, so adding the bare file name rebuilds the full name.
  EXPECT_EQ(path + fs::path(name).filename().string(), name);
}

}  // namespace
