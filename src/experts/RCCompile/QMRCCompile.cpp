/*
 * Runs the external resource compiler on the script that is current in the IDE and passes its
 * output on to the message view. The constructor ties both handlers to the action the base made.
 * OnExecute settles which script to use, Compile checks the compiler and builds the command line
 * through GetCommandLine and QuoteArgument, and the runner hands each output line back to
 * OnOutput. The class adds no fields of its own, so every command looks up the file and the
 * compiler afresh.
 */
#include "experts/RCCompile/QMRCCompile.h"

#include "ideaccess/ConsoleRedirect.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmiolib.h"
#include "ideaccess/dvOTA.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TQMRCCompileExpert)

TQMRCCompileExpert::TQMRCCompileExpert() {
  FAction->SetCaption(QMRCCompile::ActionCaption);
  FAction->SetName(QMRCCompile::ActionName);
  FAction->SetHint(QMRCCompile::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMRCCompileExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMRCCompileExpert::OnUpdate));
}

String TQMRCCompileExpert::GetRegPath() {
  return QMRCCompile::RegSection;
}

String TQMRCCompileExpert::GetIDString() {
  return String();
}

String TQMRCCompileExpert::GetName() {
  return QMRCCompile::DisplayName;
}

String TQMRCCompileExpert::GetIconResID() {
  return QMRCCompile::IconResID;
}

String TQMRCCompileExpert::GetCompilerFileName() {
  return SysUtils::ExtractFilePath(Application->GetExeName()) + QMRCCompile::CompilerName;
}

// A run of backslashes is held back until the character after it is known, since that decides how
// many are written. For a\"b the count is 1 at the quote, so 2 * 1 + 1 = 3 backslashes go before
// it.
String TQMRCCompileExpert::QuoteArgument(const String& text) {
  String quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and the quote escaped; before anything else they
    // stand for themselves.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows this run: one trailing backslash becomes two, as a single one would
  // escape that quote and leave the argument open.
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

String TQMRCCompileExpert::GetCommandLine(const String& compiler, const String& script) {
  // The program's quotes only open and close its quoted part: a quote inside it cannot be
  // written at all.
  if (compiler.find('"') != String::npos)
    throw Exception(SysUtils::Format(QMRCCompile::SUnquotableProgram, {compiler}));
  String path = Windows::GetShortPathName(script);
  // 255 characters and the terminating zero just fill the buffer, so a size of 256 or more, like
  // an empty result, falls back to the script's own path.
  if (path.empty() || static_cast<int>(path.size()) >= QMRCCompile::ShortPathBufferSize)
    path = script;
  return "\"" + compiler + "\" " + QuoteArgument(path);
}

void TQMRCCompileExpert::Compile(const String& script) {
  TConsoleRedirect runner(nullptr);
  const String compiler = GetCompilerFileName();
  if (!SysUtils::FileExists(compiler)) throw Exception(QMRCCompile::SNoCompiler);
  runner.SetCommandLine(GetCommandLine(compiler, script));
  runner.SetOnOutput(TConsoleOutputEvent(this, &TQMRCCompileExpert::OnOutput));
  // A compiler that cannot be started reports nothing: Execute's result tells only that.
  runner.Execute();
}

void TQMRCCompileExpert::OnExecute(TObject*) {
  for (;;) {
    // Read again on each pass, because a file picked in the dialog is compiled only once the IDE
    // reports it as current.
    const String file = QMOTALib::GetCurrentFile();
    if (Qmiolib::IsRC(file)) {
      Compile(file);
      return;
    }
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(QMRCCompile::OpenFilter);
    dialog.SetInitialDir(SysUtils::GetCurrentDir());
    dialog.SetTitle(QMRCCompile::OpenTitle);
    if (!dialog.Execute()) return;
    QMOTALib::OTAOpenFile(dialog.GetFileName());
  }
}

void TQMRCCompileExpert::OnOutput(TObject*, const String& line) {
  const String text = SysUtils::Trim(line);
  // Tested before the view is shown, so blank output alone does not bring it up.
  if (text.empty()) return;
  QMOTALib::ViewMessageView();
  TOTA::AddTitleMessage(text);
}

void TQMRCCompileExpert::OnUpdate(TObject*) {}

namespace QMRCCompile {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMRCCompileExpert)));
}

void Finalize() {}
}  // namespace QMRCCompile
