/*
 * Tests the script language from its words up to the finished program. The first tests split lines
 * and menu paths; the fixture then runs whole scripts against a model of the IDE, with extra
 * commands that show a message box or a dialog and record how it was closed. Answers and dialog
 * blocks have to be given before the command that opens the window, because that command does not
 * return until the window is closed. Results are read from the two streams, the recorded values,
 * or the files and registry left behind; the last part starts the program itself and looks at its
 * exit status.
 */
#include "Script.h"

#include "AddinLoader.h"
#include "HostFixture.h"
#include "IDEForms.h"

#include "rtl/IniFiles.h"
#include "rtl/RegistryStore.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/ShellApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

TEST(ScriptWords, SplitAsAShellSplits) {
  struct Case {
    const char* Line;
    std::vector<String> Words;
  };
  // Single quotes keep everything as it is. Inside double quotes a backslash escapes a quote or
  // another backslash, but \n stays two characters. Outside quotes it makes a blank or # part of
  // the word. A # starts a comment only at the beginning of a word, so e#f is one word. Quoted
  // parts join what they touch, x''y being xy, and a pair of quotes on its own is an empty word.
  const Case cases[] = {
      {"", {}},
      {"   # only a comment", {}},
      {"menu Quillmate|Help...|Contents...", {"menu", "Quillmate|Help...|Contents..."}},
      {"  key\tCtrl+Alt+X  ", {"key", "Ctrl+Alt+X"}},
      {"expect 'two  blanks' \"a \\\"quote\\\" \\\\ \\n\"",
       {"expect", "two  blanks", "a \"quote\" \\ \\n"}},
      {"a\\ b c\\#d e#f # comment", {"a b", "c#d", "e#f"}},
      {"x''y \"\" ''", {"xy", "", ""}},
      {"file src/a.cpp <<END", {"file", "src/a.cpp", "<<END"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Script::SplitWords(c.Line), c.Words) << c.Line;
  // An open quote and a backslash with nothing after it are errors; the rest of the line is not
  // guessed at.
  for (const char* bad : {"say 'open", "say \"open", "end\\"})
    EXPECT_THROW(Script::SplitWords(bad), EScriptError) << bad;
}

TEST(ScriptWords, MenuPathsSplitAtBars) {
  // Blanks around a bar are dropped, those within a caption are kept.
  EXPECT_EQ(Script::SplitMenuPath(" Run | Run Without Debugging "),
            (std::vector<String>{"Run", "Run Without Debugging"}));
  EXPECT_EQ(Script::SplitMenuPath("File"), (std::vector<String>{"File"}));
  // No part may be empty, so a leading, trailing or doubled bar is refused, as is an empty path.
  for (const char* bad : {"", "File||Open", "File|", "|File"})
    EXPECT_THROW(Script::SplitMenuPath(bad), EScriptError) << bad;
}

namespace {
// A dialog of the model's tests: an edit and two buttons.
class TTestDialog : public TForm {
  QM_CLASS(TTestDialog, TForm)
 public:
  // The dialog owns its controls, and their names are what the script's click and set steps use.
  explicit TTestDialog(TComponent* owner) : TForm(owner) {
    SetCaption("Test Dialog");
    edtName = new TEdit(this);
    edtName->SetName("edtName");
    edtName->SetParent(this);
    btnOK = new TButton(this);
    btnOK->SetName("btnOK");
    btnOK->SetParent(this);
    // Clicking a button with a modal result ends ShowModal with that value, which is how "click
    // btnOK" closes the dialog.
    btnOK->SetModalResult(mrOk);
    btnOff = new TButton(this);
    btnOff->SetName("btnOff");
    btnOff->SetParent(this);
    // Stays disabled so that a click step on it can be refused.
    btnOff->SetEnabled(false);
  }
  TEdit* edtName;
  TButton* btnOK;
  TButton* btnOff;
};

// Commands of the test that show a message box and the dialog, on Ctrl+Alt+B and Ctrl+Alt+D.
class TTestCommands : public TObject {
  QM_CLASS(TTestCommands, TObject)
 public:
  // Does not return until the box is answered, so an answer has to be waiting before the key that
  // runs this is pressed.
  void Ask(TObject*) {
    Answers.push_back(Application->MessageBox("Sure?", "Warning", MB_OKCANCEL));
  }
  // Keeps what the test needs from a dialog that is gone when the handler returns: how it was
  // closed, and the edit's MaxLength as proof that a set step reached it.
  void ShowDialog(TObject*) {
    auto dialog = std::make_unique<TTestDialog>(Application);
    Results.push_back(dialog->ShowModal());
    MaxLengths.push_back(dialog->edtName->GetMaxLength());
  }
  // Two dialogs of one class, one after the other (the second often takes the first's memory).
  void ShowTwoDialogs(TObject* sender) {
    ShowDialog(sender);
    ShowDialog(sender);
  }
  // Counts how often a menu it is attached to is opened.
  void OpenMenu(TObject*) { ++Opened; }
  // One entry for each window shown, oldest first; a test that wants only its latest results
  // clears the list.
  std::vector<int> Answers;
  std::vector<int> Results;
  std::vector<int> MaxLengths;
  int Opened = 0;
};
}  // namespace

QM_DEFINE_CLASS(TTestDialog)
QM_DEFINE_CLASS(TTestCommands)

namespace {
// The IDE model with a script runner; the add-in is the test add-in built for IDE 6.
class ScriptTest : public testing::Test {
 protected:
  // The script's home is a folder inside the host's temporary home; relative paths in the file and
  // delete commands end up there.
  ScriptTest()
      : Loader(*Host.IDE, Host.Home / "home"),
        Runner(*Host.IDE, Loader, QM_TEST_ADDIN_C6, Out, Err) {
    // Puts an action with a shortcut into the IDE's own action list, where the key command finds
    // it. The list owns the action, and its event calls a method on this fixture's Commands.
    auto add = [this](const char* name, const char* shortCut,
                      void (TTestCommands::*run)(TObject*)) {
      auto* action = new TAction(Host.IDE->GetActionList());
      action->SetName(name);
      action->SetShortCut(Menus::TextToShortCut(shortCut));
      action->SetOnExecute(TNotifyEvent(&Commands, run));
      action->SetActionList(Host.IDE->GetActionList());
    };
    add("TestAskCommand", "Ctrl+Alt+B", &TTestCommands::Ask);
    add("TestDialogCommand", "Ctrl+Alt+D", &TTestCommands::ShowDialog);
    add("TestTwoDialogsCommand", "Ctrl+Alt+E", &TTestCommands::ShowTwoDialogs);
  }
  // Shuts down before the members go, while the loader, the recorded commands and the streams are
  // still there.
  ~ScriptTest() override { Runner.Shutdown(); }

  // Every call reads a new stream and counts its lines from 1, but the runner, the IDE and the
  // collected output carry over from the call before.
  int Run(const String& script) {
    std::istringstream in(script);
    return Runner.Run(in, "test.qms", false);
  }

  // The order matters: members are built from the top and destroyed from the bottom, so the runner
  // at the end is made from finished objects and goes first.
  HostFixture Host;
  TAddinLoader Loader;
  std::ostringstream Out;
  std::ostringstream Err;
  TTestCommands Commands;
  TScriptRunner Runner;
};
}  // namespace

// A malformed command or a failed expectation stops the script with status 1 and names its line.
TEST_F(ScriptTest, FailuresStopTheScriptAndNameTheLine) {
  struct Case {
    const char* Script;
    const char* Message;  // what follows "test.qms:<line>: "
    // Counted from 1, with comments and empty lines included.
    int Line;
  };
  const Case cases[] = {
      {"idle\nbogus\nidle", "unknown command \"bogus\"", 2},
      {"print menu\nexpect NoSuchItem", "expect failed: \"NoSuchItem\"", 2},
      {"print menu\nexpect-not FileMenu", "expect-not failed: \"FileMenu\"", 2},
      {"tick soon", "\"soon\" is no number of milliseconds", 1},
      {"tick", "usage: tick MS", 1},
      {"idle now", "usage: idle", 1},
      {"answer Maybe", "\"Maybe\" is no answer", 1},
      {"# comment\n\nmenu File||Open", "empty caption in menu path", 3},
      {"menu File|Nothing", "no menu item \"Nothing\" under \"File\"", 1},
      {"menu File|-", "menu item \"File|-\" is a separator", 1},
      {"key Ctrl+Nothing", "\"Ctrl+Nothing\" is no shortcut", 1},
      {"print nothing", "unknown print command \"nothing\"", 1},
      {"print menu Nope", "no menu item \"Nope\"", 1},
      {"print actions NoList", "no editor action list \"NoList\"", 1},
      {"say 'open", "unterminated ' quote", 1},
      {"file a.txt", "usage: file PATH <<END", 1},
      {"idle\nfile a.txt <<END\nline\n", "no line \"END\" ends the file's text", 2},
      {"dialog TTestDialog\nclick btnOK\nfrob\nend", "\"frob\" is no step of a dialog block", 3},
      {"dialog TTestDialog\nclick btnOK", "no \"end\" closes the dialog block", 1},
      {"focus nowhere", "usage: focus editor|ide", 1},
      {"registry Software/T N word 1", "\"word\" is neither text, integer nor binary", 1},
      {"registry Software/T N integer 1x", "\"1x\" is no 32-bit integer", 1},
      {"registry Software/T N binary 0g", "\"0g\" is no list of hex bytes aa,bb", 1},
      {"registry Software/T N binary 01;02", "is no list of hex bytes", 1},
      {"toolbar Nothing 0", "the IDE has no toolbar \"Nothing\"", 1},
      {"toolbar StandardToolBar 9", "toolbar \"StandardToolBar\" has no button 9 (4 buttons)", 1},
      {"print toolbar Nothing", "the IDE has no toolbar \"Nothing\"", 1},
  };
  for (const Case& c : cases) {
    Err.str("");
    EXPECT_EQ(Run(c.Script), 1) << c.Script;
    const String prefix = "test.qms:" + std::to_string(c.Line) + ": ";
    // Searching backwards from position 0 can match only there, so this asks whether the message
    // starts with the prefix.
    EXPECT_EQ(Err.str().rfind(prefix, 0), 0u) << c.Script << "\n" << Err.str();
    EXPECT_NE(Err.str().find(c.Message), String::npos) << c.Script << "\n" << Err.str();
  }
}

// An exception that reaches the IDE is printed; the script goes on and may expect it.
TEST_F(ScriptTest, ErrorsReachingTheIDEArePrintedAndTheScriptGoesOn) {
  // The error is printed to Out as the result of unload, which is why expect can match it and Err
  // stays empty.
  EXPECT_EQ(Run("unload\n"
                "expect error: No add-in is loaded\n"
                "print menu\n"
                "expect '0 \"&File\" name=FileMenu shortcut=\"\" enabled visible items='\n"),
            0)
      << Err.str();
  EXPECT_NE(Out.str().find("> unload\nerror: No add-in is loaded\n"), String::npos) << Out.str();
  EXPECT_EQ(Err.str(), "");
}

TEST_F(ScriptTest, MenusAndKeysRunTheIDEsCommands) {
  TMenuItem* edit = Host.IDE->FindMenuItem({"Edit"});
  edit->SetOnClick(TNotifyEvent(&Commands, &TTestCommands::OpenMenu));
  // An expect looks at the output of the command before it, and several may follow one command. A
  // key that nothing holds is printed and does not stop the script. Ctrl+0 shows what focus
  // changes: it finds no action at first, and runs Goto0 once the editor has the focus.
  EXPECT_EQ(Run("menu Edit|Copy\n"
                "expect ide: EditCopyCommand\n"
                "key Ctrl+X\n"
                "expect ide: EditCutCommand\n"
                "key Ctrl+Alt+Q\n"
                "expect key Ctrl+Alt+Q: no action holds it\n"
                "key Ctrl+0\n"
                "expect no action holds it\n"
                "focus editor\n"
                "key Ctrl+0\n"
                "expect ide: Goto0\n"
                "menu File|Reopen\n"
                "expect ide: FileReopenItem\n"
                "print menu File|New\n"
                "expect '7 \"Other...\" name=FileNewItem shortcut=\"\" enabled visible'\n"
                "print menu Edit\n"
                "expect '\"&Copy\" name=EditCopyItem shortcut=\"Ctrl+C\" enabled visible "
                "action=EditCopyCommand'\n"
                "print actions\n"
                "expect '\"&Copy\" name=EditCopyCommand category=\"Edit\" shortcut=\"Ctrl+C\" "
                "enabled visible image=-1'\n"
                "print actions BookmarkActionList\n"
                "expect name=Goto9\n"),
            0)
      << Err.str() << Out.str();
  EXPECT_EQ(Commands.Opened, 1);  // the Edit menu opened once, for "Edit|Copy"
}

TEST_F(ScriptTest, FilesIniAndRegistry) {
  Host.IDE->GetRegistryStore().CreateKey(HKEY_CURRENT_USER, "Software\\Test\\Sub");
  // Quotes and a line break in the value make the printout show its escapes.
  Host.IDE->GetRegistryStore().SetValue(HKEY_CURRENT_USER, "Software\\Test", "Name",
                                        TRegValue::FromText("a \"b\"\r\n"));
  Host.IDE->GetRegistryStore().SetValue(HKEY_CURRENT_USER, "Software\\Test\\Sub", "Count",
                                        TRegValue::FromInteger(12));
  // Outside quotes a backslash has to be doubled, while single quotes take it as it is; slashes
  // serve as separators too. A key without a root is looked up under HKEY_CURRENT_USER. Integers
  // print as eight hex digits, so 12 becomes 0000000c.
  EXPECT_EQ(Run("file src/a.txt <<END\n"
                "line one\n"
                "# not a comment, 'not' \"split\"\n"
                "END\n"
                "ini InstallFavorites false\n"
                "ini InstallCodeFormat True\n"
                "print registry Software\\\\Test\n"
                "expect '[HKEY_CURRENT_USER\\Software\\Test]'\n"
                "expect '\"Name\"=\"a \\\"b\\\"\\r\\n\"'\n"
                "expect '[HKEY_CURRENT_USER\\Software\\Test\\Sub]'\n"
                "expect '\"Count\"=dword:0000000c'\n"
                "print registry HKEY_LOCAL_MACHINE/Software/Nothing\n"
                "expect no key HKEY_LOCAL_MACHINE\\\\Software\\\\Nothing\n"),
            0)
      << Err.str() << Out.str();
  // The lines up to END are copied as they stand; neither the # nor the quotes are treated as
  // script.
  EXPECT_EQ(ReadWholeFile(Loader.GetHome() + "/src/a.txt"),
            "line one\n# not a comment, 'not' \"split\"\n");
  // The ini command writes the value as given: "false" and "True" keep their case.
  TIniFile ini(Loader.GetHome() + "/Quillmate.ini");
  EXPECT_EQ(ini.ReadString("Quillmate", "InstallFavorites", ""), "false");
  EXPECT_EQ(ini.ReadString("Quillmate", "InstallCodeFormat", ""), "True");
}

// Registry values of each type (<base> the IDE's base key, <home> in a text the home folder),
// the IDE's toolbars and their buttons, deleted files.
TEST_F(ScriptTest, RegistryValuesToolbarsAndDeletedFiles) {
  // Hex bytes are read in either case and printed in lower case, so 0a,FF comes back as 0a,ff.
  // Toolbar buttons count from 0, which makes button 1 "&Save". The second delete finds no file;
  // that is an error of the IDE, so it is printed and the script goes on.
  EXPECT_EQ(Run("registry <base>/Tools Name text '<home>/a b'\n"
                "registry <base>/Tools Count integer 3\n"
                "registry HKEY_LOCAL_MACHINE/Software/T Data binary 0a,FF\n"
                "print registry <base>/Tools\n"
                "expect '[HKEY_CURRENT_USER\\Software\\Borland\\C++Builder\\6.0\\Tools]'\n"
                "expect '\"Name\"=\"<home>/a b\"'\n"
                "expect '\"Count\"=dword:00000003'\n"
                "print registry HKEY_LOCAL_MACHINE/Software/T\n"
                "expect '\"Data\"=hex:0a,ff'\n"
                "print toolbar StandardToolBar\n"
                "expect 'toolbar StandardToolBar \"Standard\" visible class=TToolBar "
                "parent=AppBuilder buttons=4'\n"
                "expect '  1 \"&Save\" visible enabled action=FileSaveCommand image=-1 hint=\"\"'\n"
                "toolbar StandardToolBar 1\n"
                "expect ide: FileSaveCommand\n"
                "file gone.txt <<END\n"
                "END\n"
                "delete gone.txt\n"
                "delete gone.txt\n"
                "expect error: Cannot delete file <home>/gone.txt\n"),
            0)
      << Err.str() << Out.str();
  EXPECT_FALSE(std::filesystem::exists(Loader.GetHome() + "/gone.txt"));
  // Only the bar is hidden, yet its button is reported as hidden too. Clicking it is a failure
  // that stops the script.
  Host.IDE->GetStandardToolBar()->SetVisible(false);
  EXPECT_EQ(Run("toolbar StandardToolBar 0\n"), 1);
  EXPECT_NE(Err.str().find("button 0 of toolbar \"StandardToolBar\" is hidden"), String::npos)
      << Err.str();
}

TEST_F(ScriptTest, MessageBoxesTakeTheScriptsAnswers) {
  // The answer is given first because the box opens and closes within the key command. An answer
  // the box does not offer is reported in the output and does not stop the script.
  EXPECT_EQ(Run("answer Cancel\n"
                "key Ctrl+Alt+B\n"
                "expect 'message box \"Warning\" [OK Cancel]: Sure?'\n"
                "expect answered Cancel\n"
                "answer Yes\n"
                "key Ctrl+Alt+B\n"
                "expect answer Yes is not offered\n"
                "key Ctrl+Alt+B\n"),
            0)
      << Err.str();
  // Unanswered (and answered with a button the box lacks), the box gives its default button.
  EXPECT_EQ(Commands.Answers, (std::vector<int>{IDCANCEL, IDOK, IDOK}));
}

TEST_F(ScriptTest, DialogBlocksAnswerTheNextModalFormOfTheirClass) {
  // The block is stored and its steps run once the key has opened the dialog; idle and tick work
  // inside its modal loop as well. A block serves one dialog, so the second key press finds none.
  EXPECT_EQ(Run("dialog TTestDialog\n"
                "  set edtName.MaxLength 5\n"
                "  idle\n"
                "  tick 10\n"
                "  click btnOK\n"
                "end\n"
                "key Ctrl+Alt+D\n"
                "expect 'modal TTestDialog \"Test Dialog\"'\n"
                "key Ctrl+Alt+D\n"),
            0)
      << Err.str() << Out.str();
  // The second dialog had no block: it closed with mrCancel.
  EXPECT_EQ(Commands.Results, (std::vector<int>{mrOk, mrCancel}));
  EXPECT_EQ(Commands.MaxLengths[0], 5);

  // Two blocks answer two dialogs shown by one command, in order.
  Commands.Results.clear();
  EXPECT_EQ(Run("dialog TTestDialog\nclick btnOK\nend\n"
                "dialog TTestDialog\nset edtName.MaxLength 7\nclick btnOK\nend\n"
                "key Ctrl+Alt+E\n"),
            0)
      << Err.str();
  EXPECT_EQ(Commands.Results, (std::vector<int>{mrOk, mrOk}));
  // MaxLengths was not cleared, so the last entry is the one from the second dialog, which the
  // second block set to 7.
  EXPECT_EQ(Commands.MaxLengths.back(), 7);

  struct Case {
    const char* Step;
    const char* Message;
  };
  // Each of these steps passes when the block is read and fails only once the dialog is open.
  const Case bad[] = {
      {"click btnMissing", "dialog TTestDialog: the form has no control \"btnMissing\""},
      {"click btnOff", "control \"btnOff\" is disabled"},
      {"set edtName.Nothing 1", "no writable property \"Nothing\""},
      {"set edtName.MaxLength many", "\"many\" is no integer"},
      {"set edtName 1", "usage: set NAME.PROP VALUE"}};
  for (const Case& c : bad) {
    Err.str("");
    Commands.Results.clear();
    EXPECT_EQ(Run(String("idle\ndialog TTestDialog\n") + c.Step + "\nend\nkey Ctrl+Alt+D\nidle\n"),
              1)
        << c.Step;
    EXPECT_EQ(Err.str().rfind("test.qms:3: ", 0), 0u) << Err.str();
    EXPECT_NE(Err.str().find(c.Message), String::npos) << Err.str();
    // The dialog is still closed after a failed step, with mrCancel, so the script is not left
    // waiting in the modal loop.
    EXPECT_EQ(Commands.Results, std::vector<int>{mrCancel});
  }
}

TEST_F(ScriptTest, CallsArePrintedOnceWithTheHomeFolderShortened) {
  // Made directly by the test; the model records the call instead of opening the file, and print
  // calls lists it.
  ShellApi::ShellExecute(nullptr, "open", Loader.GetHome() + "/readme.txt", "", "", SW_SHOWNORMAL);
  // Printing the calls also empties the list, so the second print has nothing to show.
  EXPECT_EQ(Run("print calls\n"
                "expect \"<home>/readme.txt\"\n"
                "print calls\n"
                "expect (no calls)\n"),
            0)
      << Err.str() << Out.str();
  // The real path must not appear anywhere in the output, or printouts would differ from one
  // temporary folder to the next.
  EXPECT_EQ(Out.str().find(Loader.GetHome()), String::npos);
}

TEST_F(ScriptTest, LoadAndUnloadTheAddinFromAScript) {
  // Checks that unloading removes the add-in's menu item, then loads it once more so that Shutdown
  // has something to unload.
  EXPECT_EQ(Run("load\n"
                "print menu Tools\n"
                "expect name=TestAddinCommandItem\n"
                "key Ctrl+Alt+T\n"
                "unload\n"
                "print menu Tools\n"
                "expect-not TestAddinCommandItem\n"
                "load\n"),
            0)
      << Err.str() << Out.str();
  // The IDE closing unloads what is loaded.
  Runner.Shutdown();
  const std::vector<String> log = ReadLines(Loader.GetHome() + "/TestAddin.log");
  // Stops here when the log is empty, because back() needs an element.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "final A");
  // The key was pressed once, while the add-in was loaded for the first time.
  EXPECT_EQ(std::count(log.begin(), log.end(), "command"), 1);
}

TEST_F(ScriptTest, InteractiveSessionsReportFailuresAndGoOn) {
  std::istringstream in("expect nothing\nbogus\nprint menu\nquit\nprint menu\n");
  // Failures are reported as they happen and do not change the status of an interactive session.
  EXPECT_EQ(Runner.Run(in, "<stdin>", true), 0);
  EXPECT_NE(Err.str().find("<stdin>:1: expect failed"), String::npos);
  EXPECT_NE(Err.str().find("<stdin>:2: unknown command"), String::npos);
  EXPECT_NE(Out.str().find("qmide> "), String::npos);
  EXPECT_EQ(Out.str().find("> print menu"), String::npos);  // no echo when interactive
  EXPECT_NE(Out.str().find("name=FileMenu"), String::npos);
}

// Like the editor commands' help test, this compares usage texts literally, so a renamed command
// or parameter has to be changed here as well.
TEST(ScriptHelp, ListsEveryCommand) {
  const String help = TScriptRunner::CommandHelp();
  for (const char* command :
       {"load", "unload", "ini KEY VALUE", "file PATH <<END", "menu A|B|C", "key SHORTCUT",
        "tick MS", "idle", "answer", "dialog CLASS", "print menu", "print actions",
        "print registry KEY", "print calls", "expect TEXT", "expect-not TEXT", "click NAME",
        "set NAME.PROP VALUE", "registry KEY NAME", "toolbar NAME INDEX", "print toolbar NAME",
        "delete PATH"})
    EXPECT_NE(help.find(command), String::npos) << command;
}

// The program itself: its exit status and the line it names.
TEST(QmideProgram, ExitStatusAndMessages) {
  TTempFolder temp;
  const String script = temp.File("s.qms", "print menu\n# a comment\nexpect Nothing Like This\n");
  struct Case {
    String Arguments;
    int Status;
    const char* Output;  // part of standard output
    const char* Error;   // part of standard error
  };
  // Status 0 means success, 1 a script that failed, and 2 a wrong command line or a script that
  // cannot be opened. The / binds tighter than the +, so temp / "h " is the home folder followed
  // by the blank that separates it from the script's path.
  const Case cases[] = {
      {"--help", 0, "print registry KEY", ""},
      {"--home " + temp / "h " + script, 1, "> expect Nothing Like This", "s.qms:3: expect failed"},
      {"--ide 7", 2, "", "--ide takes 6 or 5"},
      {"--frobnicate", 2, "", "unknown option"},
      {temp / "missing.qms", 2, "", "cannot open the script"},
  };
  for (const Case& c : cases) {
    // The shell sends the two outputs to files of their own, so that each can be searched
    // separately. The paths are not quoted and must not contain blanks.
    const String command =
        String(QM_QMIDE) + " " + c.Arguments + " >" + temp / "out" + " 2>" + temp / "err";
    const int raw = std::system(command.c_str());
    // The value from std::system is a wait status and not the exit code. WEXITSTATUS means
    // something only if the program ended by itself, hence the ASSERT.
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(WEXITSTATUS(raw), c.Status) << command;
    EXPECT_NE(ReadWholeFile(temp / "out").find(c.Output), String::npos)
        << ReadWholeFile(temp / "out");
    EXPECT_NE(ReadWholeFile(temp / "err").find(c.Error), String::npos)
        << ReadWholeFile(temp / "err");
  }
}

// `on` runs one dialog step on a form that is shown without a modal loop.
TEST_F(ScriptTest, OnRunsAStepOnAShownForm) {
  // Shown without ShowModal, so control comes straight back and the script can reach the dialog
  // through its class name.
  auto dialog = std::make_unique<TTestDialog>(Application);
  dialog->Show();
  EXPECT_EQ(Run("on TTestDialog set edtName.MaxLength 4\n"
                "on TTestDialog key edtName Del\n"
                "on TTestDialog print\n"
                "expect 'btnOK TButton enabled visible'\n"),
            0)
      << Err.str() << Out.str();
  EXPECT_EQ(dialog->edtName->GetMaxLength(), 4);

  struct Case {
    const char* Script;
    const char* Message;
  };
  // The steps are those of a dialog block, but their usage text starts with "on CLASS". The key
  // step takes plain keys such as Del and refuses modifiers.
  const Case bad[] = {
      {"on TNoSuchForm click btnOK", "no shown form TNoSuchForm"},
      {"on TTestDialog frob", "\"frob\" is no step of a dialog block"},
      {"on TTestDialog click", "usage: on CLASS click NAME"},
      {"on TTestDialog popup edtName|Cut", "control \"edtName\" has no popup menu"},
      {"on TTestDialog key edtName Ctrl+A", "\"Ctrl+A\" is no key without modifiers"},
  };
  for (const Case& c : bad) {
    Err.str("");
    EXPECT_EQ(Run(c.Script), 1) << c.Script;
    EXPECT_NE(Err.str().find(c.Message), String::npos) << Err.str();
  }
  // The dialog still exists but is no longer shown, and that is enough for "on" not to find it.
  dialog->Hide();
  Err.str("");
  EXPECT_EQ(Run("on TTestDialog click btnOK"), 1);
  EXPECT_NE(Err.str().find("no shown form TTestDialog"), String::npos) << Err.str();
}
