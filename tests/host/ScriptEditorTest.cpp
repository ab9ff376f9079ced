/*
 * Runs short scripts against a model of the IDE and checks what the editor, popup, window and
 * project commands print and change. Each test hands text to the fixture's runner, which acts on
 * the IDE held by the host fixture; echoed commands and their results gather in one stream, script
 * failures in another. Runner, IDE and streams live as long as the test, so a later run sees the
 * files and windows of an earlier one, and a test that wants fresh output has to empty the stream
 * itself.
 */
#include "Script.h"

#include "AddinLoader.h"
#include "HostFixture.h"
#include "IDEDebugger.h"
#include "IDEForms.h"
#include "IDEModules.h"
#include "IDEServices.h"

#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace SysUtils;

namespace {
// The IDE model with a script runner (no add-in is loaded by these scripts).
class ScriptEditorTest : public testing::Test {
 protected:
  // Members are built in the order they are declared: the host with its IDE, the loader on that
  // IDE, both streams, and last the runner, which is handed all of them.
  ScriptEditorTest()
      : Loader(*Host.IDE, Host.Home.Path()),
        Runner(*Host.IDE, Loader, QM_TEST_ADDIN_C6, Out, Err) {}
  // Shuts the runner down while the loader, the IDE and the streams it was given still exist.
  ~ScriptEditorTest() override { Runner.Shutdown(); }

  int Run(const String& script) {
    std::istringstream in(script);
    return Runner.Run(in, "test.qms", false);
  }
  // What the command on that line printed (up to the next command's echo).
  String OutputOf(const String& command) const {
    const String out = Out.str();
    const String echo = "> " + command + "\n";
    // The search starts at the top, so for a command given twice this is its first run.
    const std::size_t at = out.find(echo);
    if (at == String::npos) return "(not run)";
    const std::size_t from = at + echo.size();
    // Starts one character early, because the line feed that ends this echo may also begin the
    // next one. In "> undo\n> print caret\n" from is 7, the match is at 6 and the length 6 + 1 - 7
    // = 0: the command printed nothing.
    const std::size_t next = out.find("\n> ", from - 1);
    return out.substr(from, next == String::npos ? String::npos : next + 1 - from);
  }

  HostFixture Host;
  TAddinLoader Loader;
  std::ostringstream Out;
  std::ostringstream Err;
  TScriptRunner Runner;
};

// Tests append their own commands to this text, so it has to end with a line feed.
constexpr const char* UnitScript =
    "file Unit1.cpp <<END\n"
    "first line\n"
    "second line\n"
    "\n"
    "last\n"
    "END\n"
    "open Unit1.cpp\n";
}  // namespace

// print text shows the buffer exactly, one line per line; caret, type and undo act in the top
// view.
TEST_F(ScriptEditorTest, EditingCommandsActInTheTopView) {
  // Column 8 of "second line" is the l of "line", so the typing splits it into "second new" and
  // "line". The backslash and the n reach the type command as two characters, which it turns into
  // a line break. One undo takes back all that was typed; the next has nothing left.
  ASSERT_EQ(Run(String(UnitScript) +
                "print text\n"
                "caret 2 8\n"
                "print caret\n"
                "type \"new\\n\"\n"
                "print text\n"
                "undo\n"
                "print caret\n"
                "undo\n"),
            0)
      << Err.str();
  // The text ends with a line break, so the empty line after it is printed as well, which gives
  // the second line feed at the end.
  EXPECT_EQ(OutputOf("print text"), "first line\nsecond line\n\nlast\n\n");
  const String out = Out.str();
  // OutputOf would return the first print text, so the second one is looked for in the whole
  // output.
  EXPECT_NE(out.find("> print text\nfirst line\nsecond new\nline\n\nlast\n\n> undo"),
            String::npos)
      << out;
  EXPECT_NE(out.find("> print caret\n<home>/Unit1.cpp line 2 column 8\n"), String::npos)
      << out;
  EXPECT_NE(out.find("> undo\nundo: nothing to undo\n"), String::npos) << out;
  // The buffer holds CR LF, while the printout above shows bare line feeds.
  EXPECT_EQ(Host.TopView()->GetEditor()->GetBuffer().GetText(),
            "first line\r\nsecond line\r\n\r\nlast\r\n");
}

// select makes a block of each type; print block shows how the source editor reports it.
TEST_F(ScriptEditorTest, SelectMakesABlockOfEachType) {
  struct Case {
    const char* Select;
    const char* Printed;
  };
  // Commands count columns from 1, but the stream blocks print them from 0: column 2 becomes 1:1.
  // The inclusive block also takes the character at its end, "sec" instead of "se". A line block
  // ignores the columns given and runs from 0 to 11, the length of "second line". A column block
  // prints its columns unshifted and leaves the last one out: 2 to 4 yields "ir" and "ec".
  const Case cases[] = {
      {"select 1 2 2 3", "block noninclusive visible 1:1 - 2:2\nirst line\nse\n"},
      {"select 1 2 2 3 inclusive", "block inclusive visible 1:1 - 2:2\nirst line\nsec\n"},
      {"select 1 2 2 3 line", "block line visible 1:0 - 2:11\nfirst line\nsecond line\n\n"},
      {"select 1 2 2 4 column", "block column visible 1:2 - 2:4\nir\nec\n"},
  };
  ASSERT_EQ(Run(UnitScript), 0) << Err.str();
  for (const Case& c : cases) {
    // OutputOf finds the first echo, so the previous case's output has to go. The file opened
    // above stays open for every case.
    Out.str("");
    ASSERT_EQ(Run(String(c.Select) + "\nprint block\n"), 0) << Err.str();
    EXPECT_EQ(OutputOf("print block"), c.Printed) << c.Select;
  }
}

TEST_F(ScriptEditorTest, BadArgumentsAreMalformedAndMissingObjectsAreErrors) {
  struct Case {
    const char* Script;
    const char* Message;
  };
  // No file is open here, yet "caret one 2" complains about its argument: the words are checked
  // before an edit view is looked for. Such failures end the run with status 1 and go to Err.
  const Case malformed[] = {
      {"caret one 2", "\"one\" is no line"},
      {"select 1 1 2 2 diagonal", "\"diagonal\" is no block type"},
      {"popup nowhere", "\"nowhere\" is no popup menu"},
      {"tab x", "\"x\" is no tab number"},
      {"breakpoint a.cpp x", "\"x\" is no line"},
  };
  for (const Case& c : malformed) {
    Err.str("");
    EXPECT_EQ(Run(c.Script), 1) << c.Script;
    EXPECT_NE(Err.str().find(c.Message), String::npos) << c.Script << "\n" << Err.str();
  }
  // These commands are well formed but their object is missing. The message goes to Out as a
  // command's result and the run still returns 0, so a script can expect it.
  const Case errors[] = {
      {"caret 1 1", "error: No edit view is open"},
      {"open missing.cpp", "error: Cannot open file"},
      {"compile", "error: No project is open"},
      {"popup designer", "error: No form designer is in front"},
      {"window 7", "error: No edit window EditWindow_7"},
  };
  for (const Case& c : errors) {
    Out.str("");
    EXPECT_EQ(Run(c.Script), 0) << c.Script;
    EXPECT_NE(Out.str().find(c.Message), String::npos) << c.Script << "\n" << Out.str();
  }
  EXPECT_EQ(Run("print text\nexpect (no edit view)\n"), 0) << Err.str();
}

// A popup's item is clicked by its caption path once its menu loop started; without an item
// the popup's items are listed.
TEST_F(ScriptEditorTest, PopupsClickTheirItems) {
  // Lies beside the Unit1.cpp that the script writes, so that Toggle Form/Unit has a form to
  // switch to.
  Host.Home.File("Unit1.dfm", HostFixture::FormText);
  // The toggle has to come first: "popup designer" is an error unless a form designer is in front.
  ASSERT_EQ(Run(String(UnitScript) +
                "popup editor|Toggle Form/Unit\n"
                "expect ide: ecToggleFormUnit\n"
                "print file\n"
                "expect Unit1.dfm\n"
                "popup designer\n"
                "expect '\"Text &DFM\" name=TextDFMItem'\n"
                "popup designer|View as Text\n"
                "expect ide: ViewAsTextItem\n"
                "popup inspector|Hide\n"
                "expect ide: HideItem\n"
                "popup tab\n"
                "expect '\"&Paste\" name= shortcut=\"\" enabled visible action=EditPasteItem'\n"),
            0)
      << Err.str() << Out.str();
  // An item that the menu lacks stops the script, unlike a missing designer, which is merely
  // printed.
  EXPECT_EQ(Run("popup editor|Nothing\n"), 1);
  EXPECT_NE(Err.str().find("no item \"Nothing\" in the editor popup menu"), String::npos)
      << Err.str();
}

// Edit windows and their tabs; the IDE's tab handler brings the clicked page to the front.
TEST_F(ScriptEditorTest, WindowsAndTabs) {
  // Tabs and windows are numbered from 0. Opening Other.txt as the second tab puts it in front, so
  // tab 0 has to bring Unit1.cpp back. A bare "window" opens another edit window, while "window 0"
  // returns to the first, where tab 1 is still Other.txt.
  ASSERT_EQ(Run(String(UnitScript) +
                "file Other.txt <<END\nother\nEND\n"
                "open Other.txt\n"
                "tab 0\n"
                "print file\n"
                "expect Unit1.cpp\n"
                "window\n"
                "print modules\n"
                "expect current\n"
                "tab 0\n"
                "print caret\n"
                "expect Unit1.cpp line 1 column 1\n"
                "window 0\n"
                "tab 1\n"
                "print text\n"
                "expect other\n"),
            0)
      << Err.str() << Out.str();
  EXPECT_EQ(Host.Modules().GetEditWindowCount(), 2);
}

// Projects written by the script compile and run; breakpoints and messages show.
TEST_F(ScriptEditorTest, ProjectsCompileAndRun) {
  // The failed compile leaves nothing to run. Writing Unit1.cpp again replaces its text on disk,
  // and the second compile picks that up.
  ASSERT_EQ(Run("file Unit1.cpp <<END\n#error broken\nEND\n"
                "project Demo.bpr Unit1.cpp RunParams=-v\n"
                "open Demo.bpr\n"
                "breakpoint Unit1.cpp 1\n"
                "compile\n"
                "expect Demo.bpr: failed\n"
                "print messages\n"
                "expect '[C++ Error] <home>/Unit1.cpp(1): #error broken'\n"
                "run\n"
                "expect run: nothing to run\n"
                "file Unit1.cpp <<END\nint x;\nEND\n"
                "compile\n"
                "expect Demo.bpr: succeeded\n"
                "run\n"
                "expect 'run <home>/Demo.exe (process'\n"
                "environment AutoSaveDesktop -1\n"),
            0)
      << Err.str() << Out.str();
  THostDebugger& debugger = Host.IDE->GetServicesObject().GetDebugger();
  EXPECT_EQ(debugger.GetSourceBkptCount(), 1);
  // One process, although run was given twice: the first had no program to start.
  EXPECT_EQ(debugger.GetProcessCount(), 1);
  EXPECT_EQ(Run("reset\n"), 0);
  EXPECT_EQ(debugger.GetProcessCount(), 0);
  // The IDE closing saves the project's desktop, auto-save being on.
  Runner.Shutdown();
  EXPECT_TRUE(FileExists(Host.Home / "Demo.dsk"));
}

TEST(ScriptHelp, TheHelpListsTheEditorCommands) {
  // The help is static and needs neither an IDE nor a runner. The usage texts are compared
  // literally, so a changed spelling has to be changed here too.
  const String help = TScriptRunner::CommandHelp();
  for (const char* command :
       {"open PATH", "caret LINE COL", "select L1 C1 L2 C2 [inclusive|line|column|noninclusive]",
        "type TEXT", "undo", "popup WHAT[|ITEM|...]", "breakpoint FILE LINE", "compile", "run",
        "project PATH", "group PATH", "print text", "print caret", "print messages"})
    EXPECT_NE(help.find(command), String::npos) << command;
}
