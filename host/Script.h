// The script language of qmide: one command per line that plays the user of the IDE model
// (load the add-in, click menus, press keys, answer dialogs, let time pass) and prints what the
// IDE shows, with expectations on that output.
//
// Lines: words are split as a shell splits them (blanks separate words; '...' keeps its text as
// it is; "..." keeps its text but for \" \\ \$ \` ; a backslash outside quotes keeps the next
// character), without expansions of any kind; a '#' that begins a word starts a comment; blank
// lines do nothing. `|` and `<` are ordinary characters. Commands that take a text (a menu
// path, an expectation) join their remaining words with one blank, so quoting is needed only to
// keep several blanks or a leading '#'.
//
// Output: everything the IDE prints (the print commands, the errors that reach the IDE, message
// boxes, modal forms, the IDE's own commands) goes to the output stream. `expect` looks at the
// output of the last command that printed anything, whatever the command was (a print, or a
// load that failed). The home folder's path is printed as "<home>", so that scripts and their
// output do not depend on where the home folder lies. In script mode every command is echoed
// first as "> <command>" (not part of any command's output).
//
// What the IDE prints, line by line (see also qmide --help):
//   print menu      <index> "<caption>" name=<name> shortcut="<text>" enabled|disabled
//                   visible|hidden [checked] [action=<action>] [items=<count>]
//   print actions   <index> "<caption>" name=<name> category="<category>" shortcut="<text>"
//                   enabled|disabled visible|hidden [checked] image=<index>
//   print registry  the registry file's form: "[ROOT\path]", then "name"=value lines; then the
//                   sub-keys, depth first; "no key ROOT\path" for a key that does not exist
//   print calls     one recorded shell or help call per line; "(no calls)" when there is none
//   print form      the form of a class and its controls, one per line (see ScriptForms.h);
//                   "no form <class>" when the screen has none; also the dialog step `print`
//   message boxes   message box "<caption>" [<buttons>]: <text>, then "answered <button>"
//   file dialogs    open|save dialog "<title>" [<filter>]: then "answered <path>" or
//                   "answered Cancel"
//   modal forms     modal <class> "<caption>", when a dialog block takes the form
//   IDE commands    ide: <name of the action or menu item>
//   print text      the top view's buffer exactly as it is, one line per line, nothing added
//   print caret     <file> line <line> column <column> (the top view's cursor)
//   print block     block <type> visible|hidden <line>:<index> - <line>:<index> (BlockStart and
//                   BlockAfter as the source editor reports them), then the block's text
//   print messages  the message view's lines, or (no messages)
//   print modules   <index> <file> files=<count> [current], then one line per file editor slot:
//                   "  <index> source|form|resource|empty <file>"
//   print file      the IDE's current file (ToolServices), or (no current file)
//   print toolbar   toolbar <name> "<caption>" visible|hidden class=<class> parent=<name>
//                   buttons=<count>, then per button: "  <index> "<caption>" visible|hidden
//                   enabled|disabled action=<name> image=<index> hint="<hint>""
//   compile         compiled <project>: succeeded|failed
//   run             run <program> (process <id>), or run: nothing to run
//   exceptions      error: <message>; the loader's and the class library's notes: warning: ...
//
// Failures: a malformed command or a failed expectation stops a script with exit status 1 and
// the message "<script>:<line>: <reason>" on the error stream; interactively it is reported and
// the session goes on. An exception that reaches the IDE is printed ("error: <message>") and the
// script goes on, as the IDE would.
#pragma once

#include "rtl/System.h"
#include "vcl/QMHostHooks.h"

#include <deque>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

class TAddinLoader;
class TCustomForm;
class TMenuItem;
class TOpenDialog;
class TIDEModel;
class TOpenDialog;

QM_EXCEPTION(EScriptError, Exception)

namespace Script {
// The words of one command line (see above); EScriptError for an unterminated quote or a
// backslash at the end of the line.
std::vector<String> SplitWords(const String& line);
// The captions of a menu path "A|B|C"; EScriptError for an empty caption.
std::vector<String> SplitMenuPath(const String& path);
}  // namespace Script

class TScriptRunner {
 public:
  // `addinFile` is the library that `load` loads.
  TScriptRunner(TIDEModel& ide, TAddinLoader& loader, String addinFile, std::ostream& out,
                std::ostream& err);
  ~TScriptRunner();
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  // Runs the commands read from `in` (named `source` in messages) to its end. A script answers
  // 0, or 1 at the first malformed command or failed expectation. Interactively (a prompt
  // "qmide> " before each command) failures are reported and the answer is 0; `quit` ends.
  int Run(std::istream& in, const String& source, bool interactive);
  // What the IDE does when it closes: unloads a loaded add-in and writes the registry; failures
  // are shown.
  void Shutdown();

  // The output of the last command that printed anything, one line per line, each ending with
  // "\n".
  const String& GetLastOutput() const noexcept { return FLastOutput; }

  // The list of commands, one per line with its arguments and meaning (for --help and `help`).
  static String CommandHelp();

 private:
  struct TCommand;
  struct TLineSource;
  struct TDialogScript;
  struct TCommandSpec;
  static const TCommandSpec Commands[];
  static const TCommandSpec PrintCommands[];
  static const TCommandSpec DialogCommands[];

  void Execute(TCommand& command);
  void Emit(const String& line);
  [[noreturn]] static void Malformed(const String& reason);
  String Home(const String& text) const;
  String ResolvePath(const String& path) const;

  void CmdLoad(TCommand& c);
  void CmdOpen(TCommand& c);
  void CmdClose(TCommand& c);
  void CmdShow(TCommand& c);
  void CmdCaret(TCommand& c);
  void CmdSelect(TCommand& c);
  void CmdType(TCommand& c);
  void CmdUndo(TCommand& c);
  void CmdPopup(TCommand& c);
  void CmdPick(TCommand& c);
  void CmdWindow(TCommand& c);
  void CmdTab(TCommand& c);
  void CmdBreakpoint(TCommand& c);
  void CmdCompile(TCommand& c);
  void CmdRun(TCommand& c);
  void CmdReset(TCommand& c);
  void CmdProject(TCommand& c);
  void CmdGroup(TCommand& c);
  void CmdEnvironment(TCommand& c);
  void CmdUnload(TCommand& c);
  void CmdIni(TCommand& c);
  void CmdFile(TCommand& c);
  void CmdMenu(TCommand& c);
  void CmdKey(TCommand& c);
  void CmdFocus(TCommand& c);
  void CmdTick(TCommand& c);
  void CmdIdle(TCommand& c);
  void CmdAnswer(TCommand& c);
  void CmdFileDialog(TCommand& c);
  void CmdInput(TCommand& c);
  void CmdDialog(TCommand& c);
  void CmdOn(TCommand& c);
  void CmdPrint(TCommand& c);
  void CmdExpect(TCommand& c);
  void CmdExpectNot(TCommand& c);
  void CmdHelp(TCommand& c);
  void CmdQuit(TCommand& c);
  void CmdRegistry(TCommand& c);
  void CmdToolbar(TCommand& c);
  void CmdDelete(TCommand& c);
  void CmdDrop(TCommand& c);
  void CmdRename(TCommand& c);

  void PrintMenu(TCommand& c);
  void PrintActions(TCommand& c);
  void PrintRegistry(TCommand& c);
  void PrintCalls(TCommand& c);
  void PrintText(TCommand& c);
  void PrintCaret(TCommand& c);
  void PrintBlock(TCommand& c);
  void PrintMessages(TCommand& c);
  void PrintModules(TCommand& c);
  void PrintFile(TCommand& c);
  void PrintClipboard(TCommand& c);
  void PrintVersion(TCommand& c);
  void PrintComponents(TCommand& c);
  void EmitMenuItems(TMenuItem* menu);
  void PrintForm(TCommand& c);
  void PrintToolbar(TCommand& c);

  void StepClick(TCommand& c);
  void StepSet(TCommand& c);
  void StepTick(TCommand& c);
  void StepIdle(TCommand& c);
  void StepCheck(TCommand& c);
  void StepSelect(TCommand& c);
  void StepType(TCommand& c);
  void StepPrint(TCommand& c);
  void StepEdit(TCommand& c);
  void StepDrag(TCommand& c);
  void StepPopup(TCommand& c);
  void StepKey(TCommand& c);

  int AnswerMessageBox(const QMHostHooks::TMessageBoxRequest& request);
  bool AnswerInput(const String& caption, const String& prompt, String& value, bool& answered);
  bool AnswerFileDialog(TOpenDialog* dialog, bool& answered);
  bool ModalStep(TCustomForm* form);
  void EndDialogs();

  TIDEModel& FIDE;
  TAddinLoader& FLoader;
  String FAddinFile;
  std::ostream& FOut;
  std::ostream& FErr;
  TLineSource* FSource = nullptr;
  String FCurrentOutput;
  String FLastOutput;
  bool FQuit = false;
  std::deque<int> FAnswers;
  // The answers to the next file dialogs: a path, or "" for Cancel.
  std::deque<String> FFileAnswers;
  // The answers to the next input boxes, in order: a text for OK, or none for Cancel.
  std::deque<std::optional<String>> FInputs;
  std::deque<std::unique_ptr<TDialogScript>> FDialogs;
  TCustomForm* FDialogForm = nullptr;  // the form of the dialog step running, if any
  // A failure met inside a modal loop, raised once the command that started the loop returns.
  String FPendingFailure;
  int FPendingLine = 0;
};
