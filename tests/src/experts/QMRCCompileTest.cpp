// The resource compiler expert: the command line it builds, compiling the current script with
// the compiler in the IDE's folder and showing its output, asking for a script when none is
// current, and the missing compiler.
#include "experts/RCCompile/QMRCCompile.h"

#include "IDEForms.h"
#include "IDEServices.h"
#include "ideaccess/QMOTALib.h"
#include "rtl/SysUtils.h"
#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/QMHostHooks.h"
#include "win/ShellApi.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

struct TQuoteCase {
  const char* Compiler;
  const char* Script;
};

// Each pair must come back from the command line as exactly these two arguments.
const TQuoteCase QuoteCases[] = {
    {"/ide/brcc32.exe", "/work/main.rc"},
    {"/Program Files/App/brcc32.exe", "/Program Files/App/main.rc"},
    {"/ide/brcc32.exe", "/work/a\tb  c.rc"},
    {"/ide/brcc32.exe", "/work/say \"hi\".rc"},
    {"/ide/brcc32.exe", "/work/back\\slash\\"},
    {"/ide/brcc32.exe", "/work/back\\\\\"quote"},
    {"/ide/brcc32.exe", ""},
    {"C:\\Program Files\\App\\brcc32.exe", "C:\\PROGRA~1\\App\\main.rc"},
};

TEST(QMRCCompile, TheCommandLineCarriesEachPathAsOneArgument) {
  for (const TQuoteCase& c : QuoteCases) {
    const String line = TQMRCCompileExpert::GetCommandLine(c.Compiler, c.Script);
    EXPECT_EQ(ShellApi::CommandLineToArgv(line), (std::vector<String>{c.Compiler, c.Script}))
        << line;
  }
  // A script path too long for the short form's buffer is named by its own path.
  const String deep = "/work/" + String(300, 'd') + "/main.rc";
  EXPECT_EQ(ShellApi::CommandLineToArgv(TQMRCCompileExpert::GetCommandLine("/ide/b.exe", deep)),
            (std::vector<String>{"/ide/b.exe", deep}));
  // No command line can carry a quote in its program.
  EXPECT_THROW(TQMRCCompileExpert::GetCommandLine("/ide \"x\"/brcc32.exe", "/a.rc"), Exception);
}

// ---------------------------------------------------------------------------------------------
// A stand-in compiler: a shell script that writes its arguments among blank and padded lines.
constexpr const char* FakeCompiler =
    "#!/bin/sh\n"
    "printf 'fake compiler\\n\\n   \\n'\n"
    "printf '  argc=%s  \\r\\n' \"$#\"\n"
    "printf '\\targ=[%s]\\n' \"$1\"\n";

class QMRCCompileCommand : public ExpertEditorFixture {
 protected:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Expert = new TQMRCCompileExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Expert)));
    QMHostHooks::THooks hooks;
    hooks.FileDialog = [this](TOpenDialog* dialog, bool&) {
      Dialogs.push_back(dialog->GetTitle() + " [" + dialog->GetFilter() + "] in " +
                        dialog->GetInitialDir());
      if (Choices.empty()) return false;
      dialog->SetFileName(Choices.front());
      Choices.pop_front();
      return true;
    };
    User = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }
  void TearDown() override {
    User.reset();
    ExpertEditorFixture::TearDown();
  }
  // The IDE's folder, holding the stand-in compiler (a folder with a blank in its name).
  void UseFakeCompiler() {
    const String compiler = Files.File("IDE Folder/brcc32.exe", FakeCompiler);
    ::chmod(compiler.c_str(), 0755);
    Application->SetExeName(Files / "IDE Folder/bcb.exe");
  }
  std::vector<String> Messages() { return Services().GetMessageServices().GetLines(); }
  bool MessageViewVisible() { return IDE().GetMessageView()->GetVisible(); }

  TQMRCCompileExpert* Expert = nullptr;
  std::deque<String> Choices;
  std::vector<String> Dialogs;
  std::unique_ptr<QMHostHooks::TScope> User;
};

TEST_F(QMRCCompileCommand, TheActionAndItsFixedTexts) {
  TAction* action = Expert->GetAction();
  EXPECT_EQ(action->GetCaption(), "Compile Resource File");
  EXPECT_EQ(action->GetName(), "RCCAction");
  EXPECT_EQ(action->GetHint(), "Compile Resource File");
  EXPECT_EQ(action->GetCategory(), "Quillmate");
  EXPECT_EQ(Expert->GetRegPath(), "RCCompileExpert");
  EXPECT_EQ(Expert->GetIDString(), "");
  EXPECT_EQ(Expert->GetName(), "Resource File Compiler");
  EXPECT_EQ(Expert->GetIconResID(), "IDI_Compile");
  // The update handler leaves the action as it is.
  action->SetEnabled(true);
  Expert->OnUpdate(action);
  EXPECT_TRUE(action->GetEnabled());
}

TEST_F(QMRCCompileCommand, CompilesTheCurrentScriptAndShowsTheOutputTrimmed) {
  UseFakeCompiler();
  IDE().GetMessageView()->Hide();
  for (const char* name : {"My Scripts/main.rc", "MAIN.RC"}) {
    SCOPED_TRACE(name);
    Open(name, "STRINGTABLE\r\nBEGIN\r\nEND\r\n");
    Expert->OnExecute(nullptr);
    const std::vector<String> lines = Messages();
    ASSERT_GE(lines.size(), 3u);
    // Blank lines are dropped; earlier compiles' lines stay above.
    EXPECT_EQ(std::vector<String>(lines.end() - 3, lines.end()),
              (std::vector<String>{"fake compiler", "argc=1", "arg=[" + Files / name + "]"}));
    EXPECT_TRUE(MessageViewVisible());
  }
  EXPECT_EQ(Messages().size(), 6u);
  EXPECT_EQ(Dialogs, std::vector<String>{});
}

TEST_F(QMRCCompileCommand, AsksForAScriptWhenNoneIsCurrent) {
  UseFakeCompiler();
  const String script = Files.File("res/icons.rc", "STRINGTABLE\r\nBEGIN\r\nEND\r\n");
  const String other = Files.File("res/notes.txt", "notes\r\n");
  Open("Unit1.cpp", "int x;\r\n");
  // Cancelled: nothing else happens.
  Expert->OnExecute(nullptr);
  EXPECT_EQ(Messages(), std::vector<String>{});
  // A file that is no script brings the dialog back; the script is opened and compiled.
  Choices = {other, script};
  Expert->OnExecute(nullptr);
  const String asked =
      "Open Resource File [Resource files (*.RC)|*.RC] in " + SysUtils::GetCurrentDir();
  EXPECT_EQ(Dialogs, (std::vector<String>{asked, asked, asked}));
  EXPECT_EQ(QMOTALib::GetCurrentFile(), script);
  EXPECT_EQ(Messages().back(), "arg=[" + script + "]");
}

TEST_F(QMRCCompileCommand, WithoutTheCompilerNothingRuns) {
  Application->SetExeName(Files / "Empty IDE/bcb.exe");
  Open("main.rc", "STRINGTABLE\r\nBEGIN\r\nEND\r\n");
  IDE().GetMessageView()->Hide();
  try {
    Expert->OnExecute(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Can not find brcc32.exe in Application path");
  }
  EXPECT_EQ(Messages(), std::vector<String>{});
  EXPECT_FALSE(MessageViewVisible());
}

#ifdef QM_BRCC32
// The IDE model's own compiler: a good script gives its resource file and the compiler's
// banner; a broken one its errors, in the message view.
TEST_F(QMRCCompileCommand, TheIDEsCompilerCompilesAndReportsErrors) {
  Application->SetExeName(SysUtils::ExtractFilePath(QM_BRCC32) + "bcb.exe");
  Open("ok dir/good.rc", "STRINGTABLE\r\nBEGIN\r\n  1 \"hello\"\r\nEND\r\n");
  Expert->OnExecute(nullptr);
  EXPECT_TRUE(SysUtils::FileExists(Files / "ok dir/good.res"));
  EXPECT_EQ(Messages(), std::vector<String>{"Resource compiler of the IDE model (llvm-rc)"});

  Open("bad.rc", "STRINGTABLE\r\nBEGIN\r\n  1 hello\"\r\nEND\r\n");
  Expert->OnExecute(nullptr);
  const std::vector<String> lines = Messages();
  EXPECT_FALSE(SysUtils::FileExists(Files / "bad.res"));
  bool reported = false;
  for (const String& line : lines)
    reported = reported || line.find("not terminated") != String::npos;
  EXPECT_TRUE(reported) << ::testing::PrintToString(lines);
}
#endif

}  // namespace
