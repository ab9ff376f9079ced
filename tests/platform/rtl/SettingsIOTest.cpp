// The shared routine that replaces a file whole: kill -9 at random moments while it writes, a
// write that fails halfway or is refused, and the removal of the temporaries killed writers
// leave behind.
#include "rtl/SettingsIO.h"

#include "TestSupport.h"
#include "rtl/RegistryStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class SettingsIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qm-safe-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    ::chmod(tmpl, 0777);  // a child running as "nobody" may write here unless a case says not
    Target = (Dir / "target.txt").string();
  }
  void TearDown() override {
    ::chmod(Dir.c_str(), 0700);
    fs::remove_all(Dir);
  }
  void Write(const String& path, const String& bytes) const {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  String Read(const String& path) const {
    std::ifstream in(path, std::ios::binary);
    return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<String> Entries() const {
    std::set<String> names;
    for (const auto& e : fs::directory_iterator(Dir)) names.insert(e.path().filename().string());
    return names;
  }
  String TemporaryName(long pid, const char* n) const {
    return Target + ".tmp" + std::to_string(pid) + "-" + n;
  }

  fs::path Dir;
  String Target;
};

// Version k of the file: a header naming k, then a body whose length and bytes depend on k, so
// that a mix of two versions or a cut one is told from a whole one.
String Version(int k) {
  String body(60000 + static_cast<std::size_t>(k % 7) * 15000, static_cast<char>('a' + k % 26));
  return "version " + std::to_string(k) + "\n" + body + "\nend\n";
}

// The version the bytes are, whole, or -1.
int WholeVersion(const String& bytes) {
  int k = -1;
  if (std::sscanf(bytes.c_str(), "version %d\n", &k) != 1 || k < 0) return -1;
  return bytes == Version(k) ? k : -1;
}

// A process number that no process holds: a child that has ended and been reaped.
pid_t DeadProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST_F(SettingsIOTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileWholeAndItsTemporaryGoes) {
  Write(Target, Version(0));
  std::mt19937 random(14);
  std::uniform_int_distribution<int> wait(0, 15000);  // microseconds
  std::set<int> seen;
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int k = 1;; ++k) (void)SettingsIO::WriteFileAtomically(Target, Version(k));
    }
    ::usleep(static_cast<useconds_t>(wait(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const int version = WholeVersion(Read(Target));
    ASSERT_GE(version, 0) << "round " << round << ": the file is cut or mixed";
    seen.insert(version);
  }
  // The writers were stopped at different points (the file was replaced, not just kept).
  EXPECT_GT(seen.size(), 1u);

  // The next write removes what the killed writers left beside the file.
  ASSERT_EQ(SettingsIO::WriteFileAtomically(Target, Version(99)), "");
  EXPECT_EQ(Entries(), std::set<String>{"target.txt"});
  EXPECT_EQ(WholeVersion(Read(Target)), 99);
}

TEST_F(SettingsIOTest, OnlyTheTemporariesOfProcessesThatAreGoneAreRemoved) {
  const pid_t dead = DeadProcess();
  const pid_t live = ::fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    ::pause();
    ::_exit(0);
  }
  Write(TemporaryName(dead, "1"), "killed");
  Write(TemporaryName(dead, "27"), "killed");
  Write(TemporaryName(live, "3"), "still writing");
  Write(TemporaryName(::getpid(), "9"), "this process's own");
  Write(TemporaryName(dead, "x"), "not a temporary's name");
  Write(Target + ".tmp" + std::to_string(dead), "no number after the process");
  Write((Dir / "other.txt").string() + ".tmp" + std::to_string(dead) + "-1", "another file's");

  ASSERT_EQ(SettingsIO::WriteFileAtomically(Target, "new"), "");
  EXPECT_EQ(Read(Target), "new");
  std::set<String> expected{"target.txt",
                            fs::path(TemporaryName(live, "3")).filename().string(),
                            fs::path(TemporaryName(::getpid(), "9")).filename().string(),
                            fs::path(TemporaryName(dead, "x")).filename().string(),
                            "target.txt.tmp" + std::to_string(dead),
                            "other.txt.tmp" + std::to_string(dead) + "-1"};
  EXPECT_EQ(Entries(), expected);
  ::kill(live, SIGKILL);
  ::waitpid(live, nullptr, 0);

  // The registry file's store clears them when it is made, before anything is written.
  const String registry = (Dir / "registry.txt").string();
  const String stale = registry + ".tmp" + std::to_string(dead) + "-4";
  Write(stale, "killed");
  TFileRegistryStore store(registry);
  EXPECT_FALSE(fs::exists(stale));
}

// Whatever keeps a write from ending, the target stays as it was, no temporary stays, and the
// reason is the system's.
TEST_F(SettingsIOTest, AWriteThatFailsOrIsRefusedLeavesTheOldFileAndTellsWhy) {
  const String old = Version(1);
  const String big = Version(2);
  struct Case {
    const char* What;
    TChildLimits Limits;
    mode_t FolderMode;
    mode_t FileMode;
    int Errno;
  } cases[] = {
      {"the disk fills up halfway", {static_cast<long>(big.size() / 2), false}, 0777, 0644, EFBIG},
      {"the folder is read-only", {-1, true}, 0555, 0666, EACCES},
      {"the file is read-only", {-1, true}, 0777, 0444, EACCES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Write(Target, old);
    ::chmod(Target.c_str(), c.FileMode);
    ::chmod(Dir.c_str(), c.FolderMode);
    const String reason =
        RunInChild(c.Limits, [&] { return SettingsIO::WriteFileAtomically(Target, big); });
    ::chmod(Dir.c_str(), 0777);
    EXPECT_EQ(reason, std::strerror(c.Errno));
    EXPECT_EQ(Read(Target), old);
    EXPECT_EQ(Entries(), std::set<String>{"target.txt"});
    struct stat st {};
    ::stat(Target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, c.FileMode);
  }

  // A folder where the file should be, and a folder that does not exist.
  fs::create_directory(Dir / "folder");
  EXPECT_EQ(SettingsIO::WriteFileAtomically((Dir / "folder").string(), "x"), std::strerror(EISDIR));
  EXPECT_EQ(SettingsIO::WriteFileAtomically((Dir / "no" / "f.txt").string(), "x"),
            std::strerror(ENOENT));
  EXPECT_EQ(MessageOf<EFCreateError>(
                [&] { SettingsIO::WriteFileOrRaise((Dir / "folder").string(), "x"); }),
            "Cannot create file " + (Dir / "folder").string() + ": " + std::strerror(EISDIR));
}

}  // namespace
