// The IDE model's resource compiler, brcc32.exe: its options as llvm-rc takes them, the
// resource file it writes, and every message of llvm-rc on its standard output.
#include "HostFixture.h"

#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#ifdef QM_BRCC32
namespace {

TEST(Brcc32Program, CompilesWithTheIDEsOptionsAndReportsOnStandardOutput) {
  TTempFolder temp;
  temp.File("my res/good.rc", "STRINGTABLE\r\nBEGIN\r\n  1 \"hello\"\r\nEND\r\n");
  temp.File("my res/bad.rc", "STRINGTABLE\r\nBEGIN\r\n  1 hello\"\r\nEND\r\n");
  temp.File("inc/defs.h", "#define TEXT_HELLO \"hello\"\n");
  temp.File("uses.rc",
            "#include \"defs.h\"\n#ifdef GREETING\nSTRINGTABLE\nBEGIN\n  1 TEXT_HELLO\n"
            "END\n#endif\n");
  struct Case {
    String Arguments;  // as a shell reads them
    int Status;
    const char* Output;   // part of standard output
    const char* Written;  // a file that must exist afterwards, or ""
  };
  const String t = temp.Path();
  const Case cases[] = {
      {"'" + t + "/my res/good.rc'", 0, "Resource compiler of the IDE model", "my res/good.res"},
      {"-r '-fo" + t + "/out.res' '" + t + "/my res/good.rc'", 0, "", "out.res"},
      {"-fo '" + t + "/next arg.res' '" + t + "/my res/good.rc'", 0, "", "next arg.res"},
      {"-i" + t + "/inc -dGREETING=1 -fo " + t + "/uses.res " + t + "/uses.rc", 0, "", "uses.res"},
      {"'" + t + "/my res/bad.rc'", 1, "String literal not terminated", ""},
      {t + "/uses.rc", 1, "'defs.h' file not found", ""},
      {"", 2, "no script given", ""},
      {"-q " + t + "/uses.rc", 2, "unknown option -q", ""},
      {t + "/uses.rc " + t + "/uses.rc", 2, "more than one script", ""},
  };
  for (const Case& c : cases) {
    const String command =
        String(QM_BRCC32) + " " + c.Arguments + " >" + t + "/out 2>" + t + "/err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), c.Status) << command;
    const String out = ReadWholeFile(t + "/out");
    EXPECT_NE(out.find(c.Output), String::npos) << command << "\n" << out;
    EXPECT_EQ(ReadWholeFile(t + "/err"), "") << command;
    if (*c.Written) {
      EXPECT_TRUE(SysUtils::FileExists(temp / c.Written)) << command;
    }
  }
  EXPECT_FALSE(SysUtils::FileExists(temp / "my res/bad.res"));
}

}  // namespace
#endif
