// The IDE's start on a registry file that holds a line that is neither a key nor a value, and
// a temporary that a killed IDE left beside it: the IDE starts, tells of the line (file and line
// number), keeps the rest, and the temporary goes.
#include "HostFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(RegistryFileStart, ALineThatIsNeitherKeyNorValueIsSkippedWithAMessageAndTheIDEStarts) {
  TTempFolder temp;
  const String registry = temp.File(
      "home/registry.txt",
      "[HKEY_CURRENT_USER\\Software\\Kept]\n\"a\"=\"1\"\nnot a registry line\n\"b\"=dword:2\n");
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const String stale = temp.File("home/registry.txt.tmp" + std::to_string(dead) + "-1", "cut");
  const String script = temp.File("s.qms", "print registry Software/Kept\n");

  const String command = String(QM_QMIDE) + " --home " + temp / "home" + " " + script + " >" +
                         temp / "out" + " 2>" + temp / "err";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadWholeFile(temp / "err");
  const String out = ReadWholeFile(temp / "out");
  EXPECT_NE(out.find("warning: Registry file " + registry +
                     ", line 3: neither a key nor a value; the line is skipped"),
            String::npos)
      << out;
  EXPECT_NE(out.find("\"a\"=\"1\""), String::npos) << out;
  EXPECT_NE(out.find("\"b\"=dword:00000002"), String::npos) << out;
  EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
