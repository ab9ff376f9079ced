/*
 * Plays the user of the IDE model from a script or a prompt. Run splits a line into words, and
 * Execute looks the first one up in a table, checks the argument count and calls the handler;
 * print and the dialog steps have tables of their own. Answers to message boxes, input boxes, file
 * dialogs and modal forms must be queued before the command that opens them, since hooks take them
 * while it runs. Emitted text is printed and collected for expect. A TScriptFailure stops a
 * script; other exceptions of a command are shown as the IDE's errors.
 */
#include "Script.h"

#include "AddinLoader.h"
#include "IDEDebugger.h"
#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"
#include "IDEServices.h"
#include "ScriptForms.h"

#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/RegistryStore.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Clipbrd.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "win/ShellService.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

using namespace SysUtils;

// Raised by the parsing and form helpers. The runner catches it where it calls them and turns it
// into a TScriptFailure through Malformed; left alone it would reach Execute as an ordinary
// exception, be shown as an IDE error, and the script would go on.
QM_DEFINE_CLASS(EScriptError)

namespace {
// A failed expectation or a malformed command: stops a script. Not an Exception of the class
// library, so that nothing of the IDE's own handling takes it for one of its errors.
struct TScriptFailure {
  String Message;
};

// The answers of message boxes and dialogs, by name (ignoring case) and number.
struct TAnswerName {
  const char* Name;
  int Value;
};
// Read in both directions: CmdAnswer turns a name into its number, AnswerName a number into its
// name.
constexpr TAnswerName Answers[] = {
    {"OK", IDOK},           {"Cancel", IDCANCEL},     {"Abort", IDABORT}, {"Retry", IDRETRY},
    {"Ignore", IDIGNORE},   {"Yes", IDYES},           {"No", IDNO},       {"All", mrAll},
    {"NoToAll", mrNoToAll}, {"YesToAll", mrYesToAll},
};

String AnswerName(int value) {
  for (const TAnswerName& a : Answers)
    if (a.Value == value) return a.Name;
  // A button without a name in the table is printed as its number, so the output still tells which
  // one it was.
  return IntToStr(value);
}

// Joins the words from index `from` on with single blanks; `from` at or past the end gives an
// empty text. Blanks inside a quoted word survive, runs of blanks between words do not: a   'b  c'
// comes back as "a b  c".
String Join(const std::vector<String>& words, std::size_t from) {
  String text;
  for (std::size_t i = from; i < words.size(); ++i) {
    if (i > from) text += ' ';
    text += words[i];
  }
  return text;
}

String Quoted(const String& text) {
  return "\"" + text + "\"";
}

String EnabledText(bool enabled) {
  return enabled ? "enabled" : "disabled";
}
String VisibleText(bool visible) {
  return visible ? "visible" : "hidden";
}
}  // namespace

// ---- Word splitting -------------------------------------------------------------------------

std::vector<String> Script::SplitWords(const String& line) {
  // Splits as a shell does. Quoted and plain pieces that touch form one word, so a'b c'd gives "ab
  // cd". The word ends at a blank or at the end of the line, not at a closing quote.
  std::vector<String> words;
  String word;
  // Tells an empty word from no word at all: '' sets it without adding a character, so that input
  // '' passes one empty argument.
  bool inWord = false;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n) {
    const char ch = line[i];
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      if (inWord) words.push_back(std::exchange(word, String()));
      inWord = false;
      ++i;
    } else if (ch == '#' && !inWord) {
      // A # starts a comment just at the beginning of a word; in a#b it is an ordinary character.
      break;
    } else if (ch == '\'') {
      // Nothing is an escape between single quotes, not even a backslash, so the next ' ends the
      // piece.
      const std::size_t close = line.find('\'', i + 1);
      if (close == String::npos) throw EScriptError("unterminated ' quote");
      word.append(line, i + 1, close - i - 1);
      inWord = true;
      i = close + 1;
    } else if (ch == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = line[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        // Between double quotes a backslash escapes only ", \, $ and `. Before another character
        // it stays in the word, so "a\nb" keeps both the backslash and the n for TypedText to
        // read.
        if (c == '\\' && i + 1 < n &&
            (line[i + 1] == '"' || line[i + 1] == '\\' || line[i + 1] == '$' ||
             line[i + 1] == '`')) {
          word += line[i + 1];
          i += 2;
        } else {
          word += c;
          ++i;
        }
      }
      if (!closed) throw EScriptError("unterminated \" quote");
      inWord = true;
    } else if (ch == '\\') {
      // Outside quotes a backslash is dropped and the next character is taken as it is: \# begins
      // a word with #, and a\nb becomes "anb". A line cannot be continued, so a backslash at its
      // end is an error.
      if (i + 1 >= n) throw EScriptError("a backslash ends the line");
      word += line[i + 1];
      inWord = true;
      i += 2;
    } else {
      word += ch;
      inWord = true;
      ++i;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::vector<String> Script::SplitMenuPath(const String& path) {
  // Cuts at each bar and trims the pieces: "File| Open " gives "File" and "Open". An empty piece
  // throws, also for an empty path, so the result holds at least one caption and callers may use
  // front() unchecked.
  std::vector<String> captions;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = path.find('|', start);
    String caption = Trim(path.substr(start, bar == String::npos ? String::npos : bar - start));
    if (caption.empty()) throw EScriptError("empty caption in menu path \"" + path + "\"");
    captions.push_back(caption);
    if (bar == String::npos) break;
    start = bar + 1;
  }
  return captions;
}

// ---- The runner -----------------------------------------------------------------------------

struct TScriptRunner::TLineSource {
  // The input of one Run. CmdFile and CmdDialog read their following lines through the same
  // object, which keeps the line count right for later error messages.
  std::istream& In;
  String Name;
  bool Interactive;
  std::ostream& Out;
  int Line = 0;

  // Returns false at the end of the input. The prompt is written only in a session at the
  // keyboard, and a CR left over from a CR LF line end is removed, so that a terminator such as
  // END compares equal.
  bool Next(String& line, const char* prompt) {
    if (Interactive) Out << prompt << std::flush;
    if (!std::getline(In, line)) return false;
    ++Line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
};

// One split line. The argument accessors count from First, and a handler may call Arg(i) without a
// check for any i below the MinArgs of its table entry, because the count was compared before the
// call.
struct TScriptRunner::TCommand {
  int Line = 0;
  String Text;
  std::vector<String> Words;
  // The words after the command's own (after "print menu" for a print command).
  std::size_t First = 1;

  // Needs First to be no larger than the number of words, else the unsigned subtraction wraps
  // around.
  std::size_t ArgCount() const { return Words.size() - First; }
  const String& Arg(std::size_t i) const { return Words[First + i]; }
  String Rest() const { return Join(Words, First); }
};

// One dialog block, queued by CmdDialog, bound to a form by ModalStep and removed by EndDialogs.
struct TScriptRunner::TDialogScript {
  String ClassName;
  int Line = 0;
  std::vector<TCommand> Steps;
  // Index of the step to run next; equal to the number of steps once they are used up.
  std::size_t Next = 0;
  TCustomForm* Form = nullptr;  // the form it answers, once that form showed
  // Set once the form's modal result is set or the steps are used up: the block answers that
  // form no more (another form of the class may come at the same address).
  bool Done = false;
};

// A row of a command table. The name is compared exactly, case included; MinArgs and MaxArgs count
// the words after the command's own name, and Args doubles as the text of the usage message.
struct TScriptRunner::TCommandSpec {
  const char* Name;
  const char* Args;
  const char* Help;
  void (TScriptRunner::*Run)(TCommand&);
  int MinArgs;
  int MaxArgs;  // -1: any number
};

// A new command needs a row here and a handler. Execute does the count check from the last two
// numbers, so a handler has to check by itself only what a count cannot say.
const TScriptRunner::TCommandSpec TScriptRunner::Commands[] = {
    {"load", "", "load the add-in: its unit initializations, then INITWIZARD0001",
     &TScriptRunner::CmdLoad, 0, 0},
    {"unload", "", "call the add-in's terminate routine, then unload it (unit finalizations)",
     &TScriptRunner::CmdUnload, 0, 0},
    {"ini", "KEY VALUE",
     "write KEY of section \"Quillmate\" of \"Quillmate.ini\" beside the add-in",
     &TScriptRunner::CmdIni, 1, -1},
    {"file", "PATH <<END",
     "write the lines up to a line END into PATH (relative: in the home folder)",
     &TScriptRunner::CmdFile, 2, 3},
    {"open", "PATH", "open a file, a project (.bpr) or a project group (.bpg) in the IDE",
     &TScriptRunner::CmdOpen, 1, 1},
    {"close", "[PATH]", "close the file's module (alone: the current module)",
     &TScriptRunner::CmdClose, 0, 1},
    {"show", "PATH", "bring an open file's editor (a form file: its designer) to the front",
     &TScriptRunner::CmdShow, 1, 1},
    {"caret", "LINE COL", "move the top edit view's cursor", &TScriptRunner::CmdCaret, 2, 2},
    {"select", "L1 C1 L2 C2 [inclusive|line|column|noninclusive]",
     "select in the top edit view (columns from 1; column: C2 is the column after the block)",
     &TScriptRunner::CmdSelect, 4, 5},
    {"type", "TEXT",
     "type TEXT at the top edit view's cursor (\\n: a line break, \\t: a tab, \\\\: a "
     "backslash)",
     &TScriptRunner::CmdType, 1, -1},
    {"undo", "", "take back the last change of the top edit view's buffer",
     &TScriptRunner::CmdUndo, 0, 0},
    {"popup", "WHAT[|ITEM|...]",
     "show a popup menu (editor, tab, inspector, designer) and click the item of that caption "
     "path; without an item, list its items",
     &TScriptRunner::CmdPopup, 1, -1},
    {"pick", "[NAME ...]",
     "select those components (the form by its name) in the form designer in front; alone: "
     "select nothing",
     &TScriptRunner::CmdPick, 0, -1},
    {"window", "[N]", "open a new edit window (with N: bring EditWindow_N to the front)",
     &TScriptRunner::CmdWindow, 0, 1},
    {"tab", "N",
     "click page tab N (from 0) of the edit window in front, now (two clicks with no tick "
     "between fall within the double-click time)",
     &TScriptRunner::CmdTab, 1, 1},
    {"breakpoint", "FILE LINE", "set a source breakpoint", &TScriptRunner::CmdBreakpoint, 2, 2},
    {"compile", "", "compile the active project (compile notifications)",
     &TScriptRunner::CmdCompile, 0, 0},
    {"run", "", "run the active project's program under the debugger (built first when needed)",
     &TScriptRunner::CmdRun, 0, 0},
    {"reset", "", "end the program the debugger runs", &TScriptRunner::CmdReset, 0, 0},
    {"project", "PATH [UNIT ...] [OPTION=VALUE ...]",
     "write a project file of those units and options", &TScriptRunner::CmdProject, 1, -1},
    {"group", "PATH [PROJECT ...]", "write a project group file of those projects",
     &TScriptRunner::CmdGroup, 1, -1},
    {"environment", "NAME VALUE", "set an environment option (\"AutoSaveDesktop\" -1: on)",
     &TScriptRunner::CmdEnvironment, 2, -1},
    {"menu", "A|B|C", "click a main-menu item by its captions, opening each parent first",
     &TScriptRunner::CmdMenu, 1, -1},
    {"key", "SHORTCUT", "press a shortcut (Ctrl+Alt+X): the IDE runs the action that holds it",
     &TScriptRunner::CmdKey, 1, -1},
    {"focus", "editor|ide",
     "give the focus to the edit window's editor or to the IDE's main window",
     &TScriptRunner::CmdFocus, 1, 1},
    {"tick", "MS", "advance the clock by MS milliseconds (timers fire)", &TScriptRunner::CmdTick, 1,
     1},
    {"idle", "", "run one idle pass (OnIdle, action updates)", &TScriptRunner::CmdIdle, 0, 0},
    {"answer", "OK|Cancel|Yes|No|...", "the answer to the next message box",
     &TScriptRunner::CmdAnswer, 1, 1},
    {"filedialog", "PATH|Cancel",
     "the answer to the next file dialog: the file chosen (relative: in the home folder), or "
     "Cancel",
     &TScriptRunner::CmdFileDialog, 1, 1},
    {"dialog", "CLASS ... end",
     "how to answer the next modal form of CLASS: the lines up to \"end\" are its steps (a "
     "step's NAME may name a control of a form embedded in it, such as a settings page)",
     &TScriptRunner::CmdDialog, 1, 1},
    {"on", "CLASS STEP ...",
     "run one dialog step (click, set, type, select, check, popup, print, ...) on the shown "
     "form of CLASS in front, a modeless window say",
     &TScriptRunner::CmdOn, 2, -1},
    {"print", "WHAT", "show state (see the print commands below)", &TScriptRunner::CmdPrint, 1, -1},
    {"expect", "TEXT", "fail unless the last command's output contains TEXT",
     &TScriptRunner::CmdExpect, 1, -1},
    {"expect-not", "TEXT", "fail when the last command's output contains TEXT",
     &TScriptRunner::CmdExpectNot, 1, -1},
    {"input", "TEXT|Cancel",
     "the answer to the next input box: OK with TEXT (input '' for an empty text), or Cancel",
     &TScriptRunner::CmdInput, 1, -1},
    {"drop", "CLASS", "put a new component of CLASS on the form in front, as the palette does",
     &TScriptRunner::CmdDrop, 1, 1},
    {"rename", "OLD NEW", "rename a component of the form in front, as the object inspector does",
     &TScriptRunner::CmdRename, 2, 2},
    {"help", "", "list the commands", &TScriptRunner::CmdHelp, 0, 0},
    {"quit", "", "end the session (the IDE closes: the add-in is unloaded)",
     &TScriptRunner::CmdQuit, 0, 0},
    {"registry", "KEY NAME text|integer|binary VALUE",
     "write a value into a registry key, made when absent (KEY as for print registry; in a text "
     "<home> stands for the home folder; binary: hex bytes aa,bb)",
     &TScriptRunner::CmdRegistry, 3, -1},
    {"toolbar", "NAME INDEX", "click button INDEX (from 0) of the IDE's toolbar NAME",
     &TScriptRunner::CmdToolbar, 2, 2},
    {"delete", "PATH", "delete a file (relative: in the home folder)", &TScriptRunner::CmdDelete, 1,
     1},
};

// Looked up by CmdPrint with the second word of the line; the argument counts leave out both
// "print" and that word.
const TScriptRunner::TCommandSpec TScriptRunner::PrintCommands[] = {
    {"menu", "[A|B|...]",
     "the items of a main-menu item (alone: the top level): index, caption, name, shortcut, "
     "enabled, visible",
     &TScriptRunner::PrintMenu, 0, -1},
    {"actions", "[LIST]",
     "the actions of the main action list (or of the editor's action list LIST)",
     &TScriptRunner::PrintActions, 0, 1},
    {"registry", "KEY",
     "the values of a registry key and its sub-keys (below HKEY_CURRENT_USER unless KEY begins "
     "with a root key; '/' separates names as '\\' does; <base>: the IDE's base key)",
     &TScriptRunner::PrintRegistry, 1, -1},
    {"calls", "", "the shell and help calls recorded since the last print calls",
     &TScriptRunner::PrintCalls, 0, 0},
    {"text", "", "the top edit view's buffer exactly as it is, one line per line",
     &TScriptRunner::PrintText, 0, 0},
    {"caret", "", "the top edit view's file and cursor", &TScriptRunner::PrintCaret, 0, 0},
    {"block", "", "the block of the top edit view's source editor, then its text",
     &TScriptRunner::PrintBlock, 0, 0},
    {"messages", "", "the lines of the message view", &TScriptRunner::PrintMessages, 0, 0},
    {"modules", "", "the open modules with their file editors", &TScriptRunner::PrintModules, 0,
     0},
    {"file", "", "the IDE's current file", &TScriptRunner::PrintFile, 0, 0},
    {"toolbar", "NAME", "an IDE toolbar (by component name) and its buttons",
     &TScriptRunner::PrintToolbar, 1, 1},
    {"clipboard", "", "the clipboard's text, quoted, with \\r, \\n and \\\\ for CR, LF and \\",
     &TScriptRunner::PrintClipboard, 0, 0},
    {"version", "",
     "the active project's options IncludeVersionInfo and Build, then the keys of its version "
     "resource",
     &TScriptRunner::PrintVersion, 0, 0},
    {"components", "", "the components of the form in front, one per line: <name> <class>",
     &TScriptRunner::PrintComponents, 0, 0},
    {"form", "CLASS",
     "the form of that class in front and its controls: captions, states, rows and pages",
     &TScriptRunner::PrintForm, 1, 1},
};

// Steps for CmdDialog, which checks them while reading, and for ModalStep and CmdOn, which run
// them. The handlers work on FDialogForm. The two expect rows use the same handlers as the
// commands and so search FLastOutput, which StepPrint refreshes in the middle of a command.
const TScriptRunner::TCommandSpec TScriptRunner::DialogCommands[] = {
    {"click", "NAME", "click the form's control NAME", &TScriptRunner::StepClick, 1, 1},
    {"set", "NAME.PROP VALUE", "set a published property of the form's component NAME",
     &TScriptRunner::StepSet, 2, -1},
    {"tick", "MS", "advance the clock while the form is shown", &TScriptRunner::StepTick, 1, 1},
    {"idle", "", "run one idle pass while the form is shown", &TScriptRunner::StepIdle, 0, 0},
    {"check", "NAME [ROW] on|off",
     "check or uncheck a check box, or the check box of a list's row (index from 0 or caption)",
     &TScriptRunner::StepCheck, 2, 3},
    {"select", "NAME ROW",
     "click a row of a list, a node of a tree (caption path A|B), a tab of a page or tab "
     "control, or pick a combo box item",
     &TScriptRunner::StepSelect, 2, 2},
    {"type", "NAME TEXT",
     "type TEXT into the form's control NAME as the user does (escapes as for type; \\n: Enter)",
     &TScriptRunner::StepType, 2, -1},
    {"edit", "NAME TEXT",
     "end the in-place edit of the tree NAME (started by F2 or a command) with TEXT and Enter",
     &TScriptRunner::StepEdit, 1, -1},
    {"drag", "NAME FROM TO",
     "press the mouse on node FROM of the tree NAME, move it onto node TO and release it there "
     "(nodes by caption path A|B or index)",
     &TScriptRunner::StepDrag, 3, 3},
    {"print", "", "show the form as print form does", &TScriptRunner::StepPrint, 0, 0},
    {"popup", "NAME|ITEM[|...]",
     "show the popup menu of the form's control NAME and click the item of that caption path",
     &TScriptRunner::StepPopup, 1, -1},
    {"key", "NAME KEY",
     "press a key without modifiers (Ins, Del, Enter, Up, ...) in the form's control NAME",
     &TScriptRunner::StepKey, 2, 2},
    {"expect", "TEXT", "fail unless the last output contains TEXT", &TScriptRunner::CmdExpect, 1,
     -1},
    {"expect-not", "TEXT", "fail when the last output contains TEXT",
     &TScriptRunner::CmdExpectNot, 1, -1},
};

namespace {
constexpr const char* OutputHelp[] = {
    "print menu      <index> \"<caption>\" name=<name> shortcut=\"<text>\" enabled|disabled",
    "                visible|hidden [checked] [action=<action>] [items=<count>]",
    "print actions   <index> \"<caption>\" name=<name> category=\"<category>\" shortcut=\"<text>\"",
    "                enabled|disabled visible|hidden [checked] image=<index>",
    "print registry  [ROOT\\path] then \"name\"=value lines, then the sub-keys; or no key ...",
    "print calls     one shell or help call per line, or (no calls)",
    "print form      form <class> \"<caption>\" visible|hidden, then one control per line,",
    "                indented by depth: <name> <class> [\"<caption>\"] enabled|disabled",
    "                visible|hidden [checked|unchecked] [text=..] [hotkey=..] [page=..] [tab=..],",
    "                and a list's rows: row <index> [[x]|[ ]] \"<caption>\" | ... [selected],",
    "                and a tree's nodes, indented by level: node \"<text>\" image=<index>",
    "                [expanded] [selected]",
    "input boxes     input \"<caption>\": <prompt> -> OK \"<text>\"|Cancel",
    "message boxes   message box \"<caption>\" [<buttons>]: <text>, then answered <button>",
    "file dialogs    open|save dialog \"<title>\" [<filter>], then answered <path>|Cancel",
    "modal forms     modal <class> \"<caption>\" when a dialog block takes the form",
    "dialog steps    NAME: a component of the form, or of a settings page the form hosts",
    "IDE commands    ide: <name of the action or menu item>",
    "print text      the buffer's lines, exactly as they are; (no edit view) without one",
    "print caret     <file> line <line> column <column>",
    "print block     block <type> visible|hidden <line>:<index> - <line>:<index>, then its text",
    "print messages  the message view's lines, or (no messages)",
    "print modules   <index> <file> files=<count> [current], then its file editor slots",
    "print file      the current file, or (no current file)",
    "print clipboard clipboard \"<text>\" (CR, LF, backslash as \\r, \\n, \\\\), or (no text)",
    "print version   version <project> IncludeVersionInfo=<text> Build=<text>, then one",
    "                key <name>=\"<value>\" per string of the version entry (type 16, name 1),",
    "                or (no version entry)",
    "print components <name> <class> for each component the form in front owns",
    "file dialogs    file dialog \"<title>\" open|save: <path>, or cancelled",
    "compile         compiled <project>: succeeded|failed",
    "run             run <program> (process <id>), or run: nothing to run",
    "exceptions      error: <message>     notes of the IDE: warning: ...",
    "paths           the home folder is shown as <home>",
};

template <std::size_t N>
const auto* FindSpec(const auto(&table)[N], const String& name) {
  // A linear search that takes the first row of that name; it works for tables of any length
  // because N is deduced from the array.
  for (const auto& entry : table)
    if (name == entry.Name) return &entry;
  // The cast gives this return the same pointer type as the one in the loop, which the deduced
  // return type requires.
  return static_cast<decltype(&table[0])>(nullptr);
}
}  // namespace

String TScriptRunner::CommandHelp() {
  // Builds the help from the same tables that run the commands, so a new row shows up here by
  // itself.
  std::ostringstream out;
  auto list = [&out](const auto& table, const char* prefix) {
    for (const auto& entry : table) {
      String head = String(prefix) + entry.Name + (*entry.Args ? String(" ") + entry.Args : String());
      out << "  " << head;
      // Pads the command part to 30 characters so the descriptions line up. A longer one is not
      // cut; its description follows after one blank.
      for (std::size_t i = head.size(); i < 30; ++i) out << ' ';
      out << ' ' << entry.Help << '\n';
    }
  };
  out << "Commands (one per line; words split as a shell splits them; # starts a comment):\n";
  list(Commands, "");
  out << "Print commands:\n";
  list(PrintCommands, "print ");
  out << "Steps of a dialog block:\n";
  list(DialogCommands, "");
  out << "Output (expect looks at the output of the last command that printed anything):\n";
  for (const char* line : OutputHelp) out << "  " << line << '\n';
  return out.str();
}

TScriptRunner::TScriptRunner(TIDEModel& ide, TAddinLoader& loader, String addinFile,
                             std::ostream& out, std::ostream& err)
    : FIDE(ide), FLoader(loader), FAddinFile(std::move(addinFile)), FOut(out), FErr(err) {
  // The hooks and the output callback hold `this`, so the runner must outlive every call the IDE
  // makes through them. The hooks are a single shared set: constructing a second runner while one
  // is alive would take them over.
  FIDE.SetOutput([this](const String& line) { Emit(line); });
  QMHostHooks::Hooks().MessageBox = [this](const QMHostHooks::TMessageBoxRequest& request) {
    return AnswerMessageBox(request);
  };
  QMHostHooks::Hooks().ModalStep = [this](TCustomForm* form) { return ModalStep(form); };
  QMHostHooks::Hooks().FileDialog = [this](TOpenDialog* dialog, bool& answered) {
    return AnswerFileDialog(dialog, answered);
  };
  QMHostHooks::Hooks().InputQuery = [this](const String& caption, const String& prompt,
                                           String& value, bool& answered) {
    return AnswerInput(caption, prompt, value, answered);
  };
}

TScriptRunner::~TScriptRunner() {
  // Clears what the constructor set, so that no callback is left pointing at the destroyed runner.
  QMHostHooks::Hooks().MessageBox = nullptr;
  QMHostHooks::Hooks().ModalStep = nullptr;
  QMHostHooks::Hooks().FileDialog = nullptr;
  QMHostHooks::Hooks().InputQuery = nullptr;
  FIDE.SetOutput(nullptr);
}

String TScriptRunner::Home(const String& text) const {
  // Replaces the home folder by <home>, which keeps the output the same wherever the folder lies:
  // with home /tmp/h, /tmp/h/a.cpp becomes <home>/a.cpp. A home of "/" or an empty one is skipped,
  // since replacing each slash would wreck the text.
  const String& home = FLoader.GetHome();
  if (home.size() <= 1) return text;
  return StringReplace(text, home, "<home>", {rfReplaceAll});
}

void TScriptRunner::Emit(const String& line) {
  // A line with line breaks of its own (a message box's text) is printed as several lines.
  String text = Home(StringReplace(line, "\r\n", "\n", {rfReplaceAll}));
  FOut << text << '\n';
  // The collected text is the printed one, so expect has to look for <home> rather than for the
  // real folder.
  FCurrentOutput += text;
  FCurrentOutput += '\n';
}

void TScriptRunner::Malformed(const String& reason) {
  // Does not return. Handlers rely on this and use a pointer or an iterator right after a check
  // that ends in Malformed.
  throw TScriptFailure{reason};
}

String TScriptRunner::ResolvePath(const String& path) const {
  // An absolute path stays; anything else lies below the home folder. The result is never empty,
  // which lets CmdFileDialog use an empty string for Cancel.
  if (!path.empty() && path[0] == '/') return path;
  return FLoader.GetHome() + "/" + path;
}

int TScriptRunner::Run(std::istream& in, const String& source, bool interactive) {
  // The reader lives on the stack of this call; FSource points to it for the commands that read
  // further lines and is reset before returning.
  TLineSource reader{in, source, interactive, FOut};
  FSource = &reader;
  int status = 0;
  String line;
  // CmdQuit just sets FQuit, so the command in progress finishes and no further line is read. The
  // result is 0, or 1 when a script stopped at a failure.
  while (!FQuit && reader.Next(line, "qmide> ")) {
    TCommand command;
    command.Line = reader.Line;
    command.Text = Trim(line);
    try {
      try {
        command.Words = Script::SplitWords(line);
      } catch (EScriptError& e) {
        // A quoting error in the script has to stop it like any other malformed line.
        Malformed(e.Message());
      }
      // Blank lines and pure comments are skipped before the echo and before Execute, so they
      // leave the collected output alone.
      if (command.Words.empty()) continue;
      // A script's commands are echoed, which makes its output read like a session; at the prompt
      // the user has typed them already.
      if (!interactive) FOut << "> " << command.Text << '\n';
      Execute(command);
      // A dialog step that failed could not throw through the IDE's modal loop, so ModalStep left
      // its message here. It is raised now that the command has unwound, with the line of the step
      // instead of the line of the command that opened the form.
      if (!FPendingFailure.empty()) {
        command.Line = FPendingLine;
        Malformed(std::exchange(FPendingFailure, String()));
      }
    } catch (TScriptFailure& f) {
      // Both streams may go to the same place; flushing first puts the error after the output that
      // led to it.
      FOut.flush();
      FErr << source << ':' << command.Line << ": " << f.Message << '\n';
      // At the prompt a failure is only reported and the next line is read; a script ends at its
      // first one.
      if (!interactive) {
        status = 1;
        break;
      }
    }
  }
  FSource = nullptr;
  return status;
}

void TScriptRunner::Execute(TCommand& command) {
  // The caller guarantees at least one word. Lookup and count checks come before the output is
  // cleared, so a mistyped command at the prompt leaves the last output for expect.
  const TCommandSpec* entry = FindSpec(Commands, command.Words[0]);
  if (!entry) Malformed("unknown command \"" + command.Words[0] + "\" (help lists the commands)");
  const int args = static_cast<int>(command.Words.size()) - 1;
  if (args < entry->MinArgs || (entry->MaxArgs >= 0 && args > entry->MaxArgs))
    Malformed(String("usage: ") + entry->Name + (*entry->Args ? String(" ") + entry->Args : String()));

  FCurrentOutput.clear();
  try {
    (this->*entry->Run)(command);
    // Delivers the messages the command posted before the next line runs. It stands inside the try
    // block, so an exception from a message handler is treated like one from the command.
    Application->ProcessMessages();
  } catch (TScriptFailure&) {
    // A failure still removes the dialog blocks that met their form and keeps the output so far,
    // then goes on to Run.
    EndDialogs();
    if (!FCurrentOutput.empty()) FLastOutput = FCurrentOutput;
    throw;
  } catch (...) {
    // An error of the IDE or the add-in is part of what a script observes: it is shown, and the
    // script continues. Whatever this emits joins the command's output, where a following expect
    // can look for it.
    FIDE.ShowCurrentException();
  }
  // Runs before the output is kept, so that its warnings about unused steps can be expected too. A
  // command that emits nothing leaves FLastOutput as it was: after "print caret" and a silent
  // "tick 100", expect still searches the caret line.
  EndDialogs();
  if (!FCurrentOutput.empty()) FLastOutput = FCurrentOutput;
}

// ---- Commands -------------------------------------------------------------------------------

void TScriptRunner::CmdLoad(TCommand&) {
  FLoader.Load(FAddinFile);
}

void TScriptRunner::CmdUnload(TCommand&) {
  FLoader.Unload();
}

void TScriptRunner::CmdIni(TCommand& c) {
  // The table admits a key alone, so the missing value is caught here. Word 0 is the command and
  // word 1 the key; the value is the rest, joined by single blanks.
  if (c.ArgCount() < 2) Malformed("usage: ini KEY VALUE");
  TIniFile ini(FLoader.GetHome() + "/Quillmate.ini");
  ini.WriteString("Quillmate", c.Arg(0), Join(c.Words, 2));
}

void TScriptRunner::CmdFile(TCommand& c) {
  // "file PATH <<END" or "file PATH << END".
  String terminator;
  if (c.ArgCount() == 2 && c.Arg(1).size() > 2 && c.Arg(1).compare(0, 2, "<<") == 0)
    terminator = c.Arg(1).substr(2);
  else if (c.ArgCount() == 3 && c.Arg(1) == "<<")
    terminator = c.Arg(2);
  else
    Malformed("usage: file PATH <<END");
  const int start = c.Line;
  String content;
  String line;
  // The lines are taken raw, without word splitting, so quotes and # reach the file unchanged. The
  // terminator must fill the whole line, with no blanks around it. Each line is written with LF,
  // whatever its end was in the script.
  for (;;) {
    if (!FSource->Next(line, "> ")) {
      c.Line = start;
      Malformed("no line \"" + terminator + "\" ends the file's text");
    }
    if (line == terminator) break;
    content += line;
    content += '\n';
  }
  const String path = ResolvePath(c.Arg(0));
  std::error_code ec;
  // Makes missing parent folders. An error is not raised here; it shows when the file cannot be
  // opened below.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw EFCreateError(Format(RtlConsts::SFCreateError, {path}));
  file << content;
  // Closing writes out the buffer, so a full disk may become known only now; hence the second test
  // of the stream.
  file.close();
  if (!file) throw EWriteError(RtlConsts::SWriteError);
}

// ---- The IDE's files, editors, projects -------------------------------------------------------

namespace {
int ScriptNumber(const String& text, const char* what) {
  // The entire text has to be a number. `what` completes the message, as in "x" is no line.
  int n = 0;
  if (!TryStrToInt(text, n)) throw TScriptFailure{"\"" + text + "\" is no " + what};
  return n;
}

THostEditView& TopView(TIDEModel& ide) {
  // For commands that need an open editor. The exception is one of the class library, so Execute
  // shows it as an IDE error and the script goes on, unlike a TScriptFailure.
  THostEditView* view = ide.GetModules().GetTopView();
  if (!view || !view->GetEditor()) throw EInvalidOperation("No edit view is open");
  return *view;
}

struct TBlockTypeName {
  const char* Name;
  TOTABlockType Type;
};
constexpr TBlockTypeName BlockTypeNames[] = {
    {"inclusive", btInclusive},
    {"line", btLine},
    {"column", btColumn},
    {"noninclusive", btNonInclusive},
};

String BlockTypeName(TOTABlockType type) {
  for (const TBlockTypeName& n : BlockTypeNames)
    if (n.Type == type) return n.Name;
  return "unknown";
}

// The text of `type`: \n is a line break (CR LF, what the editor's Enter inserts), \t a tab,
// \\ a backslash; any other backslash stays.
String TypedText(const String& text) {
  // Runs after SplitWords, so the escapes must be quoted in the script: type 'a\nb' arrives with
  // its backslash and gives two lines, while an unquoted a\nb arrives as "anb". Two backslashes
  // and an n give a backslash and an n, because the pair is consumed first.
  String out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == 'n') {
        out += "\r\n";
        ++i;
        continue;
      }
      if (next == 't') {
        out += '\t';
        ++i;
        continue;
      }
      if (next == '\\') {
        out += '\\';
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// Splits a buffer into its lines at CR LF, CR and LF (a text ending with a break has an empty
// last line).
std::vector<String> BufferLines(const String& text) {
  // CR LF counts as one break. "a", CR LF, "b", LF gives "a", "b" and an empty line; an empty text
  // gives one empty line, so the result is never empty.
  std::vector<String> lines;
  String line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(std::exchange(line, String()));
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += ch;
    }
  }
  lines.push_back(line);
  return lines;
}
}  // namespace

void TScriptRunner::CmdOpen(TCommand& c) {
  const String path = ResolvePath(c.Arg(0));
  // A false result is reported as output and does not stop the script, so a script can test a
  // refused open with expect.
  if (!FIDE.GetModules().OpenFile(path))
    Emit("open " + path + ": cancelled");
}

void TScriptRunner::CmdClose(TCommand& c) {
  TIDEModules& modules = FIDE.GetModules();
  THostModule* module = c.ArgCount() > 0 ? modules.FindModule(ResolvePath(c.Arg(0)))
                                         : modules.GetCurrentModule();
  if (!module) throw EInvalidOperation("No such module is open");
  // The module is used again only when closing was refused and it is therefore still open; after a
  // successful close the pointer must not be touched.
  if (!modules.CloseModule(module)) Emit("close " + module->GetFileName() + ": cancelled");
}

void TScriptRunner::CmdShow(TCommand& c) {
  // Expanded to a full path first, since the same path is then compared with the editors' file
  // names.
  const String path = ExpandFileName(ResolvePath(c.Arg(0)));
  TIDEModules& modules = FIDE.GetModules();
  THostModule* module = modules.FindModule(path);
  if (!module) throw EInvalidOperation("The file " + path + " is not open");
  // A module can hold a form file beside its source files. If the path names the form file, its
  // designer is shown; otherwise the source editor of that path, and failing that the module's own
  // choice.
  if (THostFormEditor* form = module->GetFormEditor())
    if (IDEModules::SameFileName(form->GetFileName(), path)) {
      form->Show();
      return;
    }
  if (THostSourceEditor* editor = module->FindSourceEditor(path))
    editor->Show();
  else
    modules.ShowSourceEditor(module, nullptr);
}

void TScriptRunner::CmdCaret(TCommand& c) {
  const int line = ScriptNumber(c.Arg(0), "line");
  const int col = ScriptNumber(c.Arg(1), "column");
  THostEditView& view = TopView(FIDE);
  // Moving the caret in the IDE hides a visible block.
  view.GetEditor()->SetBlockVisible(false);
  // The column is a 16-bit field, so it is brought into 1 to 32767 before the cast: 0 becomes 1
  // and 40000 becomes 32767 instead of wrapping to a negative number. The line is passed on as
  // given.
  view.SetCursorPos({static_cast<std::int16_t>(std::clamp(col, 1, 32767)), line});
  view.MoveViewToCursor();
}

void TScriptRunner::CmdSelect(TCommand& c) {
  const int l1 = ScriptNumber(c.Arg(0), "line");
  const int c1 = ScriptNumber(c.Arg(1), "column");
  const int l2 = ScriptNumber(c.Arg(2), "line");
  const int c2 = ScriptNumber(c.Arg(3), "column");
  // Used when the fifth argument is left out.
  TOTABlockType type = btNonInclusive;
  if (c.ArgCount() > 4) {
    const TBlockTypeName* found = nullptr;
    for (const TBlockTypeName& n : BlockTypeNames)
      if (SameText(c.Arg(4), n.Name)) found = &n;
    if (!found) Malformed("\"" + c.Arg(4) + "\" is no block type (inclusive, line, column, noninclusive)");
    type = found->Type;
  }
  THostEditView& view = TopView(FIDE);
  THostSourceEditor& editor = *view.GetEditor();
  THostBlock& block = editor.Block();
  // Only states the IDE itself can make: the lines within the buffer, and no visible block that
  // selects nothing (the IDE shows none then).
  const int lines = editor.GetBuffer().GetLineCount();
  auto row = [lines](int value) { return std::clamp(value, 1, lines); };
  auto col = [](int value) { return static_cast<std::int16_t>(std::clamp(value, 1, 32767)); };
  block.Type = type;
  block.Start = {col(c1), row(l1)};
  block.End = {col(c2), row(l2)};
  block.Visible = true;
  // Type, start and end have to be in place already, because GetBlockText works from them. A
  // column block is judged by its width instead of its text: "select 1 5 3 5 column" has column 5
  // on both sides, selects nothing and is hidden, though it spans three lines.
  const bool empty = type == btColumn ? block.Start.Col == block.End.Col
                                      : editor.GetBlockText().empty();
  if (empty) block.Visible = false;
  // The caret ends at the second position given, even when that lies before the first.
  view.SetCursorPos({col(c2), row(l2)});
  view.MoveViewToCursor();
}

void TScriptRunner::CmdType(TCommand& c) {
  THostEditView& view = TopView(FIDE);
  IntfPtr<IOTAEditPosition> position = view.GetPosition();
  // Goes through the edit position interface an add-in would use. Rest() joins words with single
  // blanks, so text with several blanks in a row needs quotes.
  position->InsertText(TypedText(c.Rest()));
  view.MoveViewToCursor();
}

void TScriptRunner::CmdUndo(TCommand&) {
  THostEditView& view = TopView(FIDE);
  if (!view.GetEditor()->Undo()) Emit("undo: nothing to undo");
}

void TScriptRunner::CmdPopup(TCommand& c) {
  std::vector<String> path;
  try {
    // The first piece says which menu, the others are the captions to follow: "editor|Edit|Cut"
    // looks for Cut inside Edit in the editor's menu. "editor" alone lists the items.
    path = Script::SplitMenuPath(c.Rest());
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
  const String what = LowerCase(path.front());
  path.erase(path.begin());
  TPopupMenu* menu = nullptr;
  TComponent* shownFor = nullptr;
  if (what == "editor" || what == "tab") {
    TEditWindow* window = FIDE.GetModules().GetFrontWindow();
    if (!window) throw EInvalidOperation("No edit window is open");
    menu = window->GetLocalMenu();
    // The editor and tab menus are one menu object of the window; only the component it is shown
    // for differs.
    shownFor = what == "editor" ? static_cast<TComponent*>(window->GetEditor())
                                : static_cast<TComponent*>(window->GetTabControl());
  } else if (what == "inspector") {
    TComponent* inspector = FIDE.GetPropertyInspector();
    menu = inspector ? dynamic_cast<TPopupMenu*>(inspector->FindComponent("LocalPopupMenu"))
                     : nullptr;
    shownFor = inspector;
  } else if (what == "designer") {
    THostModule* module = FIDE.GetModules().GetCurrentModule();
    THostFormEditor* form = module ? module->GetFormEditor() : nullptr;
    if (!form || !module->GetDesignerFront())
      throw EInvalidOperation("No form designer is in front");
    menu = form->MakePopupMenu();
    shownFor = form->GetRoot();
  } else {
    Malformed("\"" + path.front() + "\" is no popup menu (editor, tab, inspector, designer)");
  }
  if (!menu) throw EInvalidOperation("The IDE has no such popup menu");
  // Set before the menu opens, so that handlers run by it can see what it was opened on.
  menu->SetPopupComponent(shownFor);

  // The item is looked for once the menu loop has started (the add-in may add items then).
  String failure;
  bool listed = false;
  QMHostHooks::THooks& hooks = QMHostHooks::Hooks();
  // The lambda refers to local variables of this call, so the former hook must be put back on both
  // ways out, by exception or not.
  auto saved = hooks.PopupChoice;
  hooks.PopupChoice = [&](TPopupMenu* shown) -> TMenuItem* {
    // A handler may open another menu meanwhile; that one is left to the hook that was there
    // before.
    if (shown != menu) return saved ? saved(shown) : nullptr;
    if (path.empty()) {
      // Without captions the items are listed and null is returned, meaning that nothing is
      // picked.
      EmitMenuItems(menu->GetItems());
      listed = true;
      return nullptr;
    }
    TMenuItem* item = menu->GetItems();
    for (const String& caption : path) {
      item = item->Find(caption);
      if (!item) {
        // Noted instead of thrown, since this runs inside the menu's own loop. The failure is
        // raised after Popup has returned and the hook is back.
        failure = "no item \"" + caption + "\" in the " + what + " popup menu";
        return nullptr;
      }
    }
    return item;
  };
  try {
    menu->Popup(0, 0);
  } catch (...) {
    hooks.PopupChoice = saved;
    throw;
  }
  hooks.PopupChoice = saved;
  if (!failure.empty()) Malformed(failure);
  // Covers a menu that returned without asking for a choice. When it did ask, EmitMenuItems has
  // already written its own line for an empty menu.
  if (path.empty() && !listed) Emit("(no items)");
}

void TScriptRunner::CmdPick(TCommand& c) {
  THostModule* module = FIDE.GetModules().GetCurrentModule();
  THostFormEditor* form = module ? module->GetFormEditor() : nullptr;
  // A module with a form is not enough: its designer has to be in front, or the command ends as an
  // IDE error.
  if (!form || !module->GetDesignerFront())
    throw EInvalidOperation("No form designer is in front");
  TComponent* root = form->GetRoot();
  std::vector<TComponent*> selection;
  for (std::size_t i = 0; i < c.ArgCount(); ++i) {
    const String& name = c.Arg(i);
    // The form is not found among its own components, so its name is compared separately, ignoring
    // case.
    TComponent* component = SameText(name, root->GetName()) ? root : root->FindComponent(name);
    if (!component) Malformed("the form has no component \"" + name + "\"");
    selection.push_back(component);
  }
  // Set once, after all names were found; an unknown name fails earlier and leaves the old
  // selection. Without names the list is empty and nothing stays selected.
  form->SetSelection(selection);
}

void TScriptRunner::CmdWindow(TCommand& c) {
  TIDEModules& modules = FIDE.GetModules();
  if (c.ArgCount() == 0) {
    modules.NewEditWindow();
    return;
  }
  // Edit windows are found by component name, so N is the number in the name and not a position in
  // the window order. The cast also refuses a component of that name that is no edit window.
  auto* window = dynamic_cast<TEditWindow*>(Application->FindComponent("EditWindow_" + c.Arg(0)));
  if (!window) throw EInvalidOperation("No edit window EditWindow_" + c.Arg(0));
  modules.BringToFront(window);
}

void TScriptRunner::CmdTab(TCommand& c) {
  const int index = ScriptNumber(c.Arg(0), "tab number");
  TEditWindow* window = FIDE.GetModules().GetFrontWindow();
  if (!window) throw EInvalidOperation("No edit window is open");
  TTabControl* tabs = window->GetTabControl();
  const TRect r = tabs->TabRect(index);
  // An empty rectangle is taken to mean that the tab does not exist.
  if (r.Right <= r.Left) throw EInvalidOperation("The edit window has no tab " + c.Arg(0));
  // The middle of the tab, packed into one message parameter: a tab from 10 to 70 across and 0 to
  // 20 down is clicked at 40, 10.
  const LPARAM at = MakeLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // A click happens now: its messages carry the clock's reading as their time (two clicks
  // without a tick between them fall within the double-click time).
  Windows::SetMessageTime(Windows::GetTickCount());
  tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
  tabs->Perform(WM_LBUTTONUP, 0, at);
}

void TScriptRunner::CmdBreakpoint(TCommand& c) {
  const int line = ScriptNumber(c.Arg(1), "line");
  FIDE.GetServicesObject().GetDebugger().NewSourceBreakpoint(ExpandFileName(ResolvePath(c.Arg(0))),
                                                             line, nullptr);
}

void TScriptRunner::CmdCompile(TCommand&) {
  THostProject* project = FIDE.GetActiveProject();
  if (!project) throw EInvalidOperation("No project is open");
  // Read before the compile, so the report below needs nothing from the project object once
  // notifications have run.
  const String file = project->GetFileName();
  const bool succeeded = FIDE.CompileActiveProject();
  Emit("compiled " + file + ": " + (succeeded ? "succeeded" : "failed"));
}

void TScriptRunner::CmdRun(TCommand&) {
  THostProcess* process = FIDE.RunActiveProject();
  // Having no program to start is reported as output, not as an error.
  if (!process) {
    Emit("run: nothing to run");
    return;
  }
  Emit("run " + process->GetExeName() + " (process " +
       IntToStr(static_cast<Int64>(process->GetProcessId())) + ")");
}

void TScriptRunner::CmdReset(TCommand&) {
  FIDE.ResetProgram();
}

void TScriptRunner::CmdProject(TCommand& c) {
  std::vector<String> units;
  std::vector<std::pair<String, String>> options;
  for (std::size_t i = 1; i < c.ArgCount(); ++i) {
    const String& word = c.Arg(i);
    // A word with an equals sign is an option, any other a unit. The first sign splits, so "A=b=c"
    // sets A to "b=c"; a unit path containing one would be read as an option.
    const std::size_t eq = word.find('=');
    if (eq == String::npos)
      units.push_back(word);
    else
      options.emplace_back(word.substr(0, eq), word.substr(eq + 1));
  }
  THostProject::WriteProjectFile(ResolvePath(c.Arg(0)), units, options);
}

void TScriptRunner::CmdGroup(TCommand& c) {
  std::vector<String> projects;
  // The project names are passed on as written; only the path of the group file itself is resolved
  // against the home folder.
  for (std::size_t i = 1; i < c.ArgCount(); ++i) projects.push_back(c.Arg(i));
  THostProjectGroup::WriteGroupFile(ResolvePath(c.Arg(0)), projects, 0);
}

void TScriptRunner::CmdEnvironment(TCommand& c) {
  // The value is handed over as text, also when it looks like a number, and may consist of several
  // words.
  FIDE.GetServicesObject().GetEnvironment().SetOptionValue(c.Arg(0), Variant(Join(c.Words, 2)));
}

void TScriptRunner::CmdMenu(TCommand& c) {
  std::vector<String> captions;
  try {
    captions = Script::SplitMenuPath(c.Rest());
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
  // Walks down as a user would. For "File|Open" the first round clicks File and updates its items,
  // the second finds Open and clicks it. The tests for hidden and disabled come after the parent's
  // click, and so see the state its handler has left.
  TMenuItem* item = FIDE.GetMainMenu()->GetItems();
  String path;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    TMenuItem* child = item->Find(captions[i]);
    if (!child)
      Malformed("no menu item \"" + captions[i] + "\"" +
                (path.empty() ? String(" in the main menu") : " under \"" + path + "\""));
    path += (path.empty() ? "" : "|") + captions[i];
    if (!child->GetVisible()) Malformed("menu item \"" + path + "\" is hidden");
    if (child->IsLine()) Malformed("menu item \"" + path + "\" is a separator");
    if (!child->GetEnabled()) {
      // A disabled item is a state a script may want to test, so it is reported and the command
      // ends normally. A missing, hidden or separator item stops the script.
      Emit("menu: \"" + path + "\" is disabled");
      return;
    }
    const bool last = i + 1 == captions.size();
    if (last) {
      child->Click();
      return;
    }
    // Opening a submenu: its item's click runs, then the actions of its items are updated,
    // before the user can pick one. The item may be gone afterwards (freed by its handler).
    child->Click();
    // Looks the item up again and compares only the pointers, so a freed item is never
    // dereferenced. An item whose caption changed when it was opened also counts as gone.
    TMenuItem* again = item->Find(captions[i]);
    if (again != child) Malformed("menu item \"" + path + "\" went away when it was opened");
    // Brings the enabled state of the items up to date before the next round tests one of them.
    for (int k = 0; k < child->GetCount(); ++k) child->GetItem(k)->InitiateAction();
    item = child;
  }
}

void TScriptRunner::CmdKey(TCommand& c) {
  const String text = c.Rest();
  const TShortCut shortCut = Menus::TextToShortCut(text);
  // TextToShortCut answers 0 for a text it does not know, which is a mistake in the script. A
  // valid shortcut that no action holds is merely reported below.
  if (shortCut == 0) Malformed("\"" + text + "\" is no shortcut");
  if (!FIDE.PressShortCut(shortCut))
    Emit("key " + Menus::ShortCutToText(shortCut) + ": no action holds it");
}

void TScriptRunner::CmdFocus(TCommand& c) {
  if (SameText(c.Arg(0), "editor"))
    FIDE.SetEditorFocused(true);
  else if (SameText(c.Arg(0), "ide"))
    FIDE.SetEditorFocused(false);
  else
    Malformed("usage: focus editor|ide");
}

namespace {
Int64 Milliseconds(const String& text) {
  // Negative values are refused, so a script can move the clock forward only.
  Int64 ms = 0;
  if (!TryStrToInt64(text, ms) || ms < 0)
    throw TScriptFailure{"\"" + text + "\" is no number of milliseconds"};
  return ms;
}
}  // namespace

void TScriptRunner::CmdTick(TCommand& c) {
  Application->AdvanceClock(Milliseconds(c.Arg(0)));
}

void TScriptRunner::CmdIdle(TCommand&) {
  Application->Idle();
}

void TScriptRunner::CmdAnswer(TCommand& c) {
  for (const TAnswerName& a : Answers)
    if (SameText(c.Arg(0), a.Name)) {
      // Queued: with two answers given before one command, its first message box takes the first
      // and its second the other. Unused answers stay for later commands.
      FAnswers.push_back(a.Value);
      return;
    }
  Malformed("\"" + c.Arg(0) +
            "\" is no answer (OK, Cancel, Yes, No, Abort, Retry, Ignore, All, "
            "NoToAll, YesToAll)");
}

void TScriptRunner::CmdDialog(TCommand& c) {
  // Reads the block and checks each step's name and argument count now, so that a mistake is
  // reported at its own line before any form opens. Nothing is run here; ModalStep runs the steps
  // when a form of the class is shown.
  auto dialog = std::make_unique<TDialogScript>();
  dialog->ClassName = c.Arg(0);
  dialog->Line = c.Line;
  String line;
  for (;;) {
    // The command's line is left unchanged for this message, so a block that never ends is
    // reported where it began.
    if (!FSource->Next(line, "dialog> ")) Malformed("no \"end\" closes the dialog block");
    TCommand step;
    step.Line = FSource->Line;
    step.Text = Trim(line);
    try {
      step.Words = Script::SplitWords(line);
    } catch (EScriptError& e) {
      // The command is shared with Run by reference; moving its line makes the report point at the
      // faulty step.
      c.Line = step.Line;
      Malformed(e.Message());
    }
    if (step.Words.empty()) continue;
    // Ends the block only when it stands alone on the line.
    if (step.Words.size() == 1 && step.Words[0] == "end") break;
    const TCommandSpec* entry = FindSpec(DialogCommands, step.Words[0]);
    const int args = static_cast<int>(step.Words.size()) - 1;
    if (!entry || args < entry->MinArgs || (entry->MaxArgs >= 0 && args > entry->MaxArgs)) {
      c.Line = step.Line;
      Malformed(entry ? String("usage: ") + entry->Name + " " + entry->Args
                     : "\"" + step.Words[0] +
                           "\" is no step of a dialog block (click, set, check, select, type, "
                           "popup, key, tick, idle, print, expect, expect-not, end)");
    }
    dialog->Steps.push_back(std::move(step));
  }
  // Blocks are kept in order, so two blocks for the same class answer two forms shown one after
  // the other.
  FDialogs.push_back(std::move(dialog));
}

void TScriptRunner::CmdOn(TCommand& c) {
  TCustomForm* form = ScriptForms::FindForm(c.Arg(0));
  // Hidden forms are refused, since a user could not reach them either.
  if (!form || !form->GetVisible()) Malformed("no shown form " + c.Arg(0));
  TCommand step = c;
  // Removes "on" and the class, so the step looks like one from a dialog block: "on TFoo click
  // Button1" becomes "click Button1". The table asks for at least two arguments, so a word is
  // left.
  step.Words.erase(step.Words.begin(), step.Words.begin() + 2);
  step.First = 1;
  const TCommandSpec* entry = FindSpec(DialogCommands, step.Words[0]);
  const int args = static_cast<int>(step.Words.size()) - 1;
  if (!entry || args < entry->MinArgs || (entry->MaxArgs >= 0 && args > entry->MaxArgs))
    Malformed(entry ? String("usage: on CLASS ") + entry->Name + " " + entry->Args
                    : "\"" + step.Words[0] + "\" is no step of a dialog block");
  // The step can open a modal form whose own steps change FDialogForm in ModalStep. Keeping the
  // former value and restoring it on both ways out lets such calls nest.
  TCustomForm* outer = std::exchange(FDialogForm, form);
  try {
    (this->*entry->Run)(step);
  } catch (...) {
    FDialogForm = outer;
    throw;
  }
  FDialogForm = outer;
}

void TScriptRunner::CmdPrint(TCommand& c) {
  const TCommandSpec* entry = FindSpec(PrintCommands, c.Words[1]);
  if (!entry)
    Malformed("unknown print command \"" + c.Words[1] + "\" (help lists them)");
  // Makes the argument accessors skip "print" and its keyword; from here on ArgCount counts what
  // the print commands' table means.
  c.First = 2;
  const int args = static_cast<int>(c.ArgCount());
  if (args < entry->MinArgs || (entry->MaxArgs >= 0 && args > entry->MaxArgs))
    Malformed(String("usage: print ") + entry->Name + " " + entry->Args);
  (this->*entry->Run)(c);
}

void TScriptRunner::CmdExpect(TCommand& c) {
  const String text = c.Rest();
  // A plain search with case significant. A command without output does not change the searched
  // text, so several expects in a row test the same output. Text with double blanks must be
  // quoted, as Rest() joins words with one.
  if (FLastOutput.find(text) == String::npos)
    Malformed("expect failed: \"" + text +
              "\" is not in the output of the last command that printed");
}

void TScriptRunner::CmdExpectNot(TCommand& c) {
  const String text = c.Rest();
  if (FLastOutput.find(text) != String::npos)
    Malformed("expect-not failed: \"" + text +
              "\" is in the output of the last command that printed");
}

void TScriptRunner::CmdHelp(TCommand&) {
  std::istringstream help(CommandHelp());
  // Emitted line by line, so that help counts as output and can be searched by expect.
  for (String line; std::getline(help, line);) Emit(line);
}

void TScriptRunner::CmdQuit(TCommand&) {
  FQuit = true;
}

// ---- Print commands -------------------------------------------------------------------------

void TScriptRunner::PrintMenu(TCommand& c) {
  TMenuItem* menu = FIDE.GetMainMenu()->GetItems();
  if (c.ArgCount() > 0) {
    std::vector<String> captions;
    try {
      captions = Script::SplitMenuPath(c.Rest());
    } catch (EScriptError& e) {
      Malformed(e.Message());
    }
    // Receives the index of the caption that was not found, so the message can name it instead of
    // the whole path.
    std::size_t failedAt = 0;
    menu = FIDE.FindMenuItem(captions, &failedAt);
    if (!menu)
      Malformed("no menu item \"" + captions[failedAt] + "\" on the path \"" + c.Rest() + "\"");
  }
  EmitMenuItems(menu);
}

// Shared by print menu and by popup without an item. Optional parts are added only when they
// apply, so their absence tells that the item is unchecked, has no action or has no submenu.
void TScriptRunner::EmitMenuItems(TMenuItem* menu) {
  if (menu->GetCount() == 0) Emit("(no items)");
  for (int i = 0; i < menu->GetCount(); ++i) {
    TMenuItem* item = menu->GetItem(i);
    String line = IntToStr(i) + " " + Quoted(item->GetCaption()) + " name=" + item->GetName() +
                  " shortcut=" + Quoted(Menus::ShortCutToText(item->GetShortCut())) + " " +
                  EnabledText(item->GetEnabled()) + " " + VisibleText(item->GetVisible());
    if (item->GetChecked()) line += " checked";
    if (TBasicAction* action = item->GetAction()) line += " action=" + action->GetName();
    if (item->GetCount() > 0) line += " items=" + IntToStr(item->GetCount());
    Emit(line);
  }
}

void TScriptRunner::PrintActions(TCommand& c) {
  TCustomActionList* list = FIDE.GetActionList();
  if (c.ArgCount() > 0) {
    TComponent* found = FIDE.GetEditorActionLists()->FindComponent(c.Arg(0));
    // Gives null both for an unknown name and for a component that is not an action list.
    list = dynamic_cast<TCustomActionList*>(found);
    if (!list) Malformed("no editor action list \"" + c.Arg(0) + "\"");
  }
  if (list->GetActionCount() == 0) Emit("(no actions)");
  for (int i = 0; i < list->GetActionCount(); ++i) {
    TContainedAction* action = list->GetAction(i);
    String line = IntToStr(i);
    // Caption, shortcut, state and image exist from TCustomAction on; a plainer action is printed
    // with its name, class and category.
    if (auto* a = dynamic_cast<TCustomAction*>(action)) {
      line += " " + Quoted(a->GetCaption()) + " name=" + a->GetName() +
              " category=" + Quoted(a->GetCategory()) +
              " shortcut=" + Quoted(Menus::ShortCutToText(a->GetShortCut())) + " " +
              EnabledText(a->GetEnabled()) + " " + VisibleText(a->GetVisible());
      if (a->GetChecked()) line += " checked";
      line += " image=" + IntToStr(a->GetImageIndex());
    } else {
      line += " name=" + action->GetName() + " class=" + action->ClassName() +
              " category=" + Quoted(action->GetCategory());
    }
    Emit(line);
  }
}

void TScriptRunner::PrintRegistry(TCommand& c) {
  // '/' separates key names too, so that a path needs no quoting: "Software/Borland"; <base> is
  // the IDE's base key.
  String path =
      StringReplace(StringReplace(c.Rest(), "<base>", FIDE.GetBaseRegistryKey(), {rfReplaceAll}),
                    "/", "\\", {rfReplaceAll});
  HKEY root = HKEY_CURRENT_USER;
  // If the first name is a root key, it is cut off and becomes the root:
  // HKEY_LOCAL_MACHINE/Software leaves "Software". Otherwise the whole path lies below
  // HKEY_CURRENT_USER. With no separator, substr takes the whole text.
  const std::size_t slash = path.find('\\');
  HKEY named = 0;
  if (RegistryStore::FindRootKey(path.substr(0, slash), named)) {
    root = named;
    path = slash == String::npos ? String() : path.substr(slash + 1);
  }
  path = RegistryStore::NormalizeKeyPath(path);
  const TRegistryStore& store = FIDE.GetRegistryStore();
  const String rootName = RegistryStore::RootKeyName(root);
  if (!store.KeyExists(root, path)) {
    Emit("no key " + rootName + (path.empty() ? String() : "\\" + path));
    return;
  }
  // The key, then its sub-keys depth first, each with its values in the order written.
  std::vector<String> pending{path};
  while (!pending.empty()) {
    const String key = pending.back();
    pending.pop_back();
    Emit("[" + rootName + (key.empty() ? String() : "\\" + key) + "]");
    std::vector<String> names;
    store.GetValueNames(root, key, names);
    for (const String& name : names) {
      TRegValue value;
      if (store.GetValue(root, key, name, value))
        Emit(RegistryStore::QuoteText(name) + "=" + RegistryStore::FormatValue(value));
    }
    std::vector<String> subKeys;
    store.GetKeyNames(root, key, subKeys);
    // The list is used as a stack, so the sub-keys go on in reverse to come off in order. With
    // sub-keys B and C, C is pushed first; B and everything below it is then printed before C.
    for (auto it = subKeys.rbegin(); it != subKeys.rend(); ++it)
      pending.push_back(RegistryStore::JoinKeyPath(key, *it));
  }
}

void TScriptRunner::PrintCalls(TCommand&) {
  TShellService& shell = ShellService::GetShellService();
  if (shell.GetCalls().empty()) Emit("(no calls)");
  for (const TShellCall& call : shell.GetCalls()) Emit(call.ToString());
  // Each printout empties the record, so the next one shows only what was called since.
  shell.ClearCalls();
}

void TScriptRunner::PrintText(TCommand&) {
  THostEditView* view = FIDE.GetModules().GetTopView();
  // Reported as output here, whereas print caret and print block raise an error without a view.
  if (!view || !view->GetEditor()) {
    Emit("(no edit view)");
    return;
  }
  for (const String& line : BufferLines(view->GetEditor()->GetBuffer().GetText())) Emit(line);
}

void TScriptRunner::PrintCaret(TCommand&) {
  THostEditView& view = TopView(FIDE);
  const TOTAEditPos pos = view.GetCursorPos();
  Emit(view.GetEditor()->GetFileName() + " line " + IntToStr(pos.Line) + " column " +
       IntToStr(pos.Col));
}

void TScriptRunner::PrintBlock(TCommand&) {
  THostEditView& view = TopView(FIDE);
  THostSourceEditor& editor = *view.GetEditor();
  const TOTACharPos start = editor.GetBlockStart();
  const TOTACharPos after = editor.GetBlockAfter();
  // CharIndex counts characters from 0, while the columns of caret and select count from 1.
  Emit("block " + BlockTypeName(editor.GetBlockType()) + " " +
       (editor.GetBlockVisible() ? "visible" : "hidden") + " " + IntToStr(start.Line) + ":" +
       IntToStr(start.CharIndex) + " - " + IntToStr(after.Line) + ":" +
       IntToStr(after.CharIndex));
  if (editor.GetBlockVisible())
    for (const String& line : BufferLines(editor.GetBlockText())) Emit(line);
}

void TScriptRunner::PrintMessages(TCommand&) {
  const std::vector<String> lines = FIDE.GetServicesObject().GetMessageServices().GetLines();
  if (lines.empty()) Emit("(no messages)");
  for (const String& line : lines) Emit(line);
}

void TScriptRunner::PrintModules(TCommand&) {
  TIDEModules& modules = FIDE.GetModules();
  if (modules.GetModuleCount() == 0) Emit("(no modules)");
  THostModule* current = modules.GetCurrentModule();
  for (int i = 0; i < modules.GetModuleCount(); ++i) {
    THostModule* module = modules.GetModule(i);
    Emit(IntToStr(i) + " " + module->GetFileName() + " files=" +
         IntToStr(module->GetModuleFileCount()) + (module == current ? " current" : ""));
    for (int k = 0; k < module->GetSlotCount(); ++k) {
      // A slot can be empty; it is still printed, so that the slot numbers stay visible.
      IntfPtr<IOTAEditor> editor = module->GetModuleFileEditor(k);
      String kind = "empty";
      if (editor) {
        // The kind comes from the interface the editor answers. Whatever is neither a source nor a
        // form editor is printed as a resource.
        if (Supports<IOTASourceEditor>(editor))
          kind = "source";
        else if (Supports<IOTAFormEditor>(editor))
          kind = "form";
        else
          kind = "resource";
      }
      Emit("  " + IntToStr(k) + " " + kind + (editor ? " " + editor->GetFileName() : String()));
    }
  }
}

void TScriptRunner::PrintVersion(TCommand&) {
  THostProject* project = FIDE.GetActiveProject();
  if (!project) throw EInvalidOperation("No project is open");
  THostProjectOptions& options = project->GetOptions();
  Emit("version " + project->GetFileName() + " IncludeVersionInfo=" +
       options.GetText("IncludeVersionInfo") + " Build=" + options.GetText("Build"));
  THostProjectResource* resource = project->GetResource();
  // A project without a resource and a resource without a version entry end in the same message.
  IntfPtr<IOTAResourceEntry> entry =
      resource ? resource->FindEntry(RT_VERSION, MAKEINTRESOURCE(1)) : nullptr;
  if (!entry) {
    Emit("(no version entry)");
    return;
  }
  for (const auto& [name, value] : IDEProjects::ReadVersionKeys(
           entry->GetData(), static_cast<std::size_t>(entry->GetDataSize())))
    Emit("key " + name + "=" + Quoted(value));
}

void TScriptRunner::PrintFile(TCommand&) {
  // ToolServices may be null, for which no current file is reported.
  const String file = ToolServices ? ToolServices->GetCurrentFile() : String();
  Emit(file.empty() ? String("(no current file)") : file);
}

void TScriptRunner::PrintClipboard(TCommand&) {
  TClipboard* clipboard = Clipbrd::Clipboard();
  if (!clipboard->HasFormat(CF_TEXT)) {
    Emit("(no text)");
    return;
  }
  String text;
  // Line breaks are written as escapes to keep the text on one line and to stop Emit from turning
  // CR LF into LF. The backslash is doubled, so a real CR differs from a backslash followed by r.
  for (char ch : clipboard->GetAsText()) {
    if (ch == '\r')
      text += "\\r";
    else if (ch == '\n')
      text += "\\n";
    else if (ch == '\\')
      text += "\\\\";
    else
      text += ch;
  }
  Emit("clipboard " + Quoted(text));
}

void TScriptRunner::CmdFileDialog(TCommand& c) {
  // An empty string in the queue stands for Cancel; ResolvePath cannot produce one.
  FFileAnswers.push_back(SameText(c.Arg(0), "Cancel") ? String() : ResolvePath(c.Arg(0)));
}

// ---- Message boxes, file dialogs and modal forms --------------------------------------------

// Unanswered (no filedialog given), the dialog is left to its default, which cancels it and
// says so.
bool TScriptRunner::AnswerFileDialog(TOpenDialog* dialog, bool& answered) {
  Emit(String(dialog->IsSaveDialog() ? "save dialog " : "open dialog ") +
       Quoted(dialog->GetTitle()) + " [" + dialog->GetFilter() + "]");
  if (FFileAnswers.empty()) {
    // Set to false only when no answer is queued. When one is taken, the flag keeps the value the
    // caller gave it, and the result alone tells a chosen file from Cancel.
    answered = false;
    return false;
  }
  const String answer = FFileAnswers.front();
  FFileAnswers.pop_front();
  if (answer.empty()) {
    Emit("answered Cancel");
    return false;
  }
  dialog->SetFileName(answer);
  Emit("answered " + answer);
  return true;
}

int TScriptRunner::AnswerMessageBox(const QMHostHooks::TMessageBoxRequest& request) {
  String buttons;
  for (int b : request.Buttons) buttons += (buttons.empty() ? "" : " ") + AnswerName(b);
  Emit("message box " + Quoted(request.Caption) + " [" + buttons + "]: " + request.Text);
  // With nothing queued the result is 0, a number no name in Answers has. The box was printed
  // before, so the output shows it either way.
  if (FAnswers.empty()) return 0;
  const int answer = FAnswers.front();
  FAnswers.pop_front();
  // An answer the box has no button for is pointed out in the output but still returned.
  if (std::find(request.Buttons.begin(), request.Buttons.end(), answer) == request.Buttons.end())
    Emit("answer " + AnswerName(answer) + " is not offered");
  else
    Emit("answered " + AnswerName(answer));
  return answer;
}

bool TScriptRunner::ModalStep(TCustomForm* form) {
  // Called again and again by the modal loop, one step per call; true means that a step was run. A
  // block of two steps binds and runs the first on call one, the second on call two, and on call
  // three becomes done and returns false.
  auto bound = std::find_if(FDialogs.begin(), FDialogs.end(),
                            [form](const auto& d) { return d->Form == form && !d->Done; });
  if (bound == FDialogs.end()) {
    // No block belongs to this form yet: the oldest unbound one for its class, ignoring case,
    // takes it. Without one the form is left alone.
    bound = std::find_if(FDialogs.begin(), FDialogs.end(), [form](const auto& d) {
      return !d->Form && SameText(d->ClassName, form->ClassName());
    });
    if (bound == FDialogs.end()) return false;
    (*bound)->Form = form;
    Emit("modal " + form->ClassName() + " " + Quoted(form->GetCaption()));
  }
  TDialogScript* dialog = bound->get();
  if (dialog->Next >= dialog->Steps.size()) {
    dialog->Done = true;
    return false;
  }
  // Advanced before the step runs: if the step itself leads back here for the same form, the
  // following step is next and this one is not repeated.
  TCommand& step = dialog->Steps[dialog->Next++];
  const TCommandSpec* entry = FindSpec(DialogCommands, step.Words[0]);
  TCustomForm* outer = std::exchange(FDialogForm, form);
  try {
    (this->*entry->Run)(step);
  } catch (TScriptFailure& f) {
    FDialogForm = outer;
    // Only the first failure is kept, with its own line; Run raises it when the command has ended.
    if (FPendingFailure.empty()) {
      FPendingFailure = "dialog " + dialog->ClassName + ": " + f.Message;
      FPendingLine = step.Line;
    }
    // Skips the remaining steps, so that EndDialogs does not warn about them on top of the
    // failure.
    dialog->Next = dialog->Steps.size();
    dialog->Done = true;
    return false;
  } catch (...) {
    FDialogForm = outer;
    // Other exceptions belong to the IDE or the add-in and go on to the code that runs the modal
    // loop.
    throw;
  }
  FDialogForm = outer;
  // A set modal result means that the form is about to close, so no further step may reach it.
  if (form->GetModalResult() != mrNone) dialog->Done = true;
  return true;
}

void TScriptRunner::EndDialogs() {
  // A modal loop ends within the command that started it: the dialogs that found their form
  // are done when the command ends.
  for (auto it = FDialogs.begin(); it != FDialogs.end();) {
    TDialogScript* d = it->get();
    // This block has not met its form yet; it stays queued for a later command.
    if (!d->Form) {
      ++it;
      continue;
    }
    // Steps remain when the form closed early: with 5 steps and Next at 3 the warning says 2 steps
    // left. It is a warning only and does not stop the script.
    if (d->Next < d->Steps.size())
      Emit("warning: dialog " + d->ClassName + " (line " + IntToStr(d->Line) + ") closed with " +
           IntToStr(static_cast<int>(d->Steps.size() - d->Next)) + " steps left");
    it = FDialogs.erase(it);
  }
}

void TScriptRunner::StepClick(TCommand& c) {
  const String& name = c.Arg(0);
  auto* control = dynamic_cast<TControl*>(ScriptForms::FindComponent(FDialogForm, name));
  if (!control) Malformed("the form has no control \"" + name + "\"");
  // Click() would run for a hidden or disabled control too, so what a user could not do is refused
  // first.
  if (!control->GetVisible() || !control->GetEnabled())
    Malformed("control \"" + name + "\" is " + (control->GetVisible() ? "disabled" : "hidden"));
  control->Click();
}

void TScriptRunner::StepSet(TCommand& c) {
  const String& target = c.Arg(0);
  // Splits at the first dot and wants something on both sides: "Edit1.Text" sets Text of Edit1,
  // while ".Text" and "Edit1." are usage errors.
  const std::size_t dot = target.find('.');
  if (dot == String::npos || dot == 0 || dot + 1 == target.size())
    Malformed("usage: set NAME.PROP VALUE");
  const String name = target.substr(0, dot);
  const String propName = target.substr(dot + 1);
  const String value = Join(c.Words, 2);
  TComponent* component = ScriptForms::FindComponent(FDialogForm, name);
  if (!component) Malformed("the form has no component \"" + name + "\"");
  PPropInfo prop = TypInfo::GetPropInfo(component, propName);
  // Only published properties have type information, so others are reported like missing ones.
  if (!prop || !prop->Writable())
    Malformed("\"" + name + "\" has no writable property \"" + propName + "\"");
  // The value arrives as text and is converted by the property's kind. What cannot be converted
  // stops the script before the property is touched.
  switch (prop->Kind()) {
    case tkString:
    case tkLString:
    case tkWString:
      TypInfo::SetStrProp(component, prop, value);
      break;
    case tkInteger:
    case tkInt64: {
      Int64 n = 0;
      if (!TryStrToInt64(value, n)) Malformed("\"" + value + "\" is no integer");
      TypInfo::SetInt64Prop(component, prop, n);
      break;
    }
    case tkChar:
      if (value.size() != 1) Malformed("\"" + value + "\" is no character");
      // Through unsigned char, so that a character from 128 up does not become a negative ordinal.
      TypInfo::SetOrdProp(component, prop, static_cast<unsigned char>(value[0]));
      break;
    case tkEnumeration: {
      // The value is given by its name in the enumeration; Boolean properties are enumerations as
      // well and take True or False.
      const int ordinal = TypInfo::GetEnumValue(prop->PropType, value);
      if (ordinal < 0) Malformed("\"" + value + "\" is no value of " + prop->PropType->Name);
      TypInfo::SetOrdProp(component, prop, ordinal);
      break;
    }
    case tkSet:
      TypInfo::SetSetProp(component, prop, value);
      break;
    case tkFloat: {
      double d = 0;
      if (!TryStrToFloat(value, d)) Malformed("\"" + value + "\" is no number");
      TypInfo::SetFloatProp(component, prop, d);
      break;
    }
    default:
      Malformed("property \"" + propName + "\" cannot be set from a script");
  }
}

// ---- Forms and their controls (see ScriptForms.h) -------------------------------------------

void TScriptRunner::PrintForm(TCommand& c) {
  TCustomForm* form = ScriptForms::FindForm(c.Arg(0));
  if (!form) {
    Emit("no form " + c.Arg(0));
    return;
  }
  for (const String& line : ScriptForms::Describe(form)) Emit(line);
}

void TScriptRunner::StepPrint(TCommand&) {
  // The dialog's printout is the output a following expect step looks at.
  const String before = FCurrentOutput;
  FCurrentOutput.clear();
  for (const String& line : ScriptForms::Describe(FDialogForm)) Emit(line);
  FLastOutput = FCurrentOutput;
  FCurrentOutput = before + FCurrentOutput;
}

void TScriptRunner::StepEdit(TCommand& c) {
  try {
    // The text may be left out, which ends the edit with an empty one. The helpers of ScriptForms
    // report misuse as EScriptError; here and in the steps like it, this becomes a failure of the
    // script.
    ScriptForms::EndEdit(FDialogForm, c.Arg(0), Join(c.Words, c.First + 1));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
}

void TScriptRunner::StepDrag(TCommand& c) {
  try {
    ScriptForms::Drag(FDialogForm, c.Arg(0), c.Arg(1), c.Arg(2));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
}

void TScriptRunner::StepCheck(TCommand& c) {
  try {
    // Passes on the words after the step's name as they are; the helper tells the form with a row
    // from the one without.
    ScriptForms::Check(FDialogForm, std::vector<String>(c.Words.begin() + 1, c.Words.end()));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
}

void TScriptRunner::StepType(TCommand& c) {
  const String& name = c.Arg(0);
  auto* control = dynamic_cast<TWinControl*>(ScriptForms::FindComponent(FDialogForm, name));
  if (!control) Malformed("the form has no windowed control \"" + name + "\"");
  if (!control->GetVisible() || !control->GetEnabled())
    Malformed("control \"" + name + "\" is " + (control->GetVisible() ? "disabled" : "hidden"));
  // One character message per byte, as the keyboard sends them; a line break is Enter.
  const String text = TypedText(Join(c.Words, 2));
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    // CR LF is sent as one Enter: at the CR the LF is skipped, and a lone LF is turned into CR.
    // The text "ab" with a line break arrives as a, b and CR. The cast below keeps bytes from 128
    // up in the range 0 to 255.
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    if (ch == '\n') ch = '\r';
    control->Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
  }
}

void TScriptRunner::StepSelect(TCommand& c) {
  try {
    ScriptForms::Select(FDialogForm, c.Arg(0), c.Arg(1));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
}

void TScriptRunner::StepPopup(TCommand& c) {
  std::vector<String> path;
  try {
    path = Script::SplitMenuPath(c.Rest());
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
  const String name = path.front();
  path.erase(path.begin());
  auto* control = dynamic_cast<TControl*>(FDialogForm->FindComponent(name));
  if (!control) Malformed("the form has no control \"" + name + "\"");
  TPopupMenu* menu = control->GetPopupMenu();
  if (!menu) Malformed("control \"" + name + "\" has no popup menu");
  // Unlike the popup command, a step needs an item; it does not list the menu.
  if (path.empty()) Malformed("usage: popup NAME|ITEM[|...]");
  menu->SetPopupComponent(control);
  // The item is looked for once the menu loop has started, as the popup command does.
  String failure;
  QMHostHooks::THooks& hooks = QMHostHooks::Hooks();
  auto saved = hooks.PopupChoice;
  hooks.PopupChoice = [&](TPopupMenu* shown) -> TMenuItem* {
    // Menus other than this one go to the hook that was there before. As in CmdPopup, a failure is
    // noted and raised once the menu has closed and the hook has been put back.
    if (shown != menu) return saved ? saved(shown) : nullptr;
    TMenuItem* item = menu->GetItems();
    for (const String& caption : path) {
      item = item->Find(caption);
      if (!item) {
        failure = "no item \"" + caption + "\" in the popup menu of \"" + name + "\"";
        return nullptr;
      }
    }
    if (!item->GetEnabled()) failure = "item \"" + path.back() + "\" is disabled";
    return item;
  };
  try {
    menu->Popup(0, 0);
  } catch (...) {
    hooks.PopupChoice = saved;
    throw;
  }
  hooks.PopupChoice = saved;
  if (!failure.empty()) Malformed(failure);
}

void TScriptRunner::StepKey(TCommand& c) {
  const String& name = c.Arg(0);
  auto* control = dynamic_cast<TWinControl*>(FDialogForm->FindComponent(name));
  if (!control) Malformed("the form has no windowed control \"" + name + "\"");
  if (!control->GetVisible() || !control->GetEnabled())
    Malformed("control \"" + name + "\" is " + (control->GetVisible() ? "disabled" : "hidden"));
  const TShortCut key = Menus::TextToShortCut(c.Arg(1));
  // Modifiers are held in the bits above the low byte, so a larger value has at least one: Del is
  // 0x2E and passes, Ctrl+A is 0x4041 and is refused. 0 means that the text names no key.
  if (key == 0 || key > 0xFF) Malformed("\"" + c.Arg(1) + "\" is no key without modifiers");
  control->Perform(WM_KEYDOWN, key, 0);
  control->Perform(WM_KEYUP, key, 0);
}

void TScriptRunner::StepTick(TCommand& c) {
  Application->AdvanceClock(Milliseconds(c.Arg(0)));
}

void TScriptRunner::StepIdle(TCommand&) {
  Application->Idle();
}

// ---- Registry values, toolbars, deleted files ------------------------------------------------

namespace {
// A key path of the script: '/' separates names as '\' does; <base> stands for the IDE's base
// key; a first name that is a root key names the root, else the path lies below
// HKEY_CURRENT_USER.
void ScriptKeyPath(const TIDEModel& ide, const String& text, HKEY& root, String& path) {
  // Fills `root` and `path`, whatever they held. The path comes back normalized and without the
  // root's name.
  path = StringReplace(StringReplace(text, "<base>", ide.GetBaseRegistryKey(), {rfReplaceAll}), "/",
                       "\\", {rfReplaceAll});
  root = HKEY_CURRENT_USER;
  const std::size_t slash = path.find('\\');
  HKEY named = 0;
  if (RegistryStore::FindRootKey(path.substr(0, slash), named)) {
    root = named;
    path = slash == String::npos ? String() : path.substr(slash + 1);
  }
  path = RegistryStore::NormalizeKeyPath(path);
}
}  // namespace

void TScriptRunner::CmdRegistry(TCommand& c) {
  HKEY root = HKEY_CURRENT_USER;
  String path;
  ScriptKeyPath(FIDE, c.Arg(0), root, path);
  const String& name = c.Arg(1);
  const String& type = c.Arg(2);
  // The words are registry, KEY, NAME, type and then the value, which may be missing. Only text
  // accepts an empty value; the checks for integer and binary reject it.
  const String value = Join(c.Words, c.First + 3);
  TRegValue data;
  if (SameText(type, "text")) {
    data = TRegValue::FromText(StringReplace(value, "<home>", FLoader.GetHome(), {rfReplaceAll}));
  } else if (SameText(type, "integer")) {
    Int64 number = 0;
    // Takes the signed and the unsigned 32-bit range together, -2147483648 to 4294967295, since
    // both are stored as the same 32 bits: -1 is kept as 0xFFFFFFFF.
    if (!TryStrToInt64(value, number) || number < INT32_MIN || number > UINT32_MAX)
      Malformed("\"" + value + "\" is no 32-bit integer");
    data = TRegValue::FromInteger(static_cast<Cardinal>(number));
  } else if (SameText(type, "binary")) {
    std::vector<Byte> bytes;
    // Steps over two digits and a comma at a time. For "aa,bb", of length 5, it reads at 0 and 3
    // and stops at 6. The <= makes "aa," fail: at 3 the part is empty and is refused. An empty
    // value fails in the same way.
    for (std::size_t at = 0; at <= value.size(); at += 3) {
      const String part = value.substr(at, 2);
      int byte = 0;
      if (part.size() != 2 || !TryStrToInt("$" + part, byte) ||
          (at + 2 < value.size() && value[at + 2] != ','))
        Malformed("\"" + value + "\" is no list of hex bytes aa,bb");
      bytes.push_back(static_cast<Byte>(byte));
    }
    data = TRegValue::FromBinary(bytes.data(), bytes.size());
  } else {
    Malformed("\"" + type + "\" is neither text, integer nor binary");
  }
  TRegistryStore& store = FIDE.GetRegistryStore();
  // The key is made first, as a value can only be written into a key that exists; || keeps
  // SetValue from running when that failed.
  if (!store.CreateKey(root, path) || !store.SetValue(root, path, name, data))
    throw ERegistryException(Format(RtlConsts::SRegSetDataFailed, {name}));
}

namespace {
TToolBar* ScriptToolbar(TIDEModel& ide, const String& name) {
  TToolBar* toolbar = ide.GetServicesObject().GetToolBar(name);
  // Callers catch this and pass it to Malformed, so an unknown toolbar stops the script.
  if (!toolbar) throw EScriptError("the IDE has no toolbar \"" + name + "\"");
  return toolbar;
}
}  // namespace

void TScriptRunner::CmdToolbar(TCommand& c) {
  TToolBar* toolbar = nullptr;
  int index = -1;
  try {
    toolbar = ScriptToolbar(FIDE, c.Arg(0));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
  // The range is tested before GetButton, and the message tells how many buttons there are.
  if (!TryStrToInt(c.Arg(1), index) || index < 0 || index >= toolbar->GetButtonCount())
    Malformed("toolbar \"" + c.Arg(0) + "\" has no button " + c.Arg(1) + " (" +
              IntToStr(toolbar->GetButtonCount()) + " buttons)");
  TToolButton* button = toolbar->GetButton(index);
  if (!toolbar->GetVisible() || !button->GetVisible() || !button->GetEnabled())
    Malformed("button " + c.Arg(1) + " of toolbar \"" + c.Arg(0) + "\" is " +
              (toolbar->GetVisible() && button->GetVisible() ? "disabled" : "hidden"));
  button->Click();
}

void TScriptRunner::CmdDelete(TCommand& c) {
  const String path = ResolvePath(c.Arg(0));
  std::error_code ec;
  // remove also answers false when there was nothing to delete, so a missing file is an error too.
  if (!std::filesystem::remove(path, ec)) throw EInOutError("Cannot delete file " + path);
}

void TScriptRunner::PrintToolbar(TCommand& c) {
  TToolBar* toolbar = nullptr;
  try {
    toolbar = ScriptToolbar(FIDE, c.Arg(0));
  } catch (EScriptError& e) {
    Malformed(e.Message());
  }
  // A toolbar may have no parent, which is printed as "none".
  TWinControl* parent = toolbar->GetParent();
  Emit("toolbar " + toolbar->GetName() + " " + Quoted(toolbar->GetCaption()) + " " +
       VisibleText(toolbar->GetVisible()) + " class=" + toolbar->ClassName() +
       " parent=" + (parent ? parent->GetName() : String("none")) +
       " buttons=" + IntToStr(toolbar->GetButtonCount()));
  for (int i = 0; i < toolbar->GetButtonCount(); ++i) {
    TToolButton* button = toolbar->GetButton(i);
    TBasicAction* action = button->GetAction();
    Emit("  " + IntToStr(i) + " " + Quoted(button->GetCaption()) + " " +
         VisibleText(button->GetVisible()) + " " + EnabledText(button->GetEnabled()) +
         " action=" + (action ? action->GetName() : String("none")) +
         " image=" + IntToStr(button->GetImageIndex()) + " hint=" + Quoted(button->GetHint()));
  }
}

// ---- Closing --------------------------------------------------------------------------------

void TScriptRunner::Shutdown() {
  // Runs outside Execute, so it starts the collected output afresh and shows exceptions by itself.
  // Each stage has its own try block, so that a failure in one does not keep the later ones from
  // running.
  FCurrentOutput.clear();
  // The IDE closes its files and projects (desktops saved, notifiers told) before it unloads
  // its add-ins.
  try {
    FIDE.GetModules().CloseAll();
  } catch (...) {
    FIDE.ShowCurrentException();
  }
  // The script may have unloaded the add-in already, or never loaded it.
  if (FLoader.IsLoaded()) {
    try {
      FLoader.Unload();
    } catch (...) {
      FIDE.ShowCurrentException();
    }
  }
  try {
    // Last, so that values written while files closed and the add-in unloaded are saved as well.
    FIDE.FlushRegistry();
  } catch (...) {
    FIDE.ShowCurrentException();
  }
}

// ---- Input boxes and the form designer ------------------------------------------------

void TScriptRunner::CmdInput(TCommand& c) {
  // An empty optional stands for Cancel and differs from an empty text, which is OK with nothing
  // typed. Quotes are gone by now, so the single word Cancel cancels even when quoted.
  if (c.ArgCount() == 1 && SameText(c.Arg(0), "Cancel"))
    FInputs.emplace_back();
  else
    FInputs.emplace_back(c.Rest());
}

bool TScriptRunner::AnswerInput(const String& caption, const String& prompt, String& value,
                                bool& answered) {
  // Nothing is queued: the flag tells the caller so, `value` is left alone and nothing is printed.
  if (FInputs.empty()) {
    answered = false;
    return false;
  }
  std::optional<String> answer = std::move(FInputs.front());
  FInputs.pop_front();
  const String head = "input " + Quoted(caption) + ": " + prompt + " -> ";
  if (!answer) {
    Emit(head + "Cancel");
    return false;
  }
  // Written only for OK; after Cancel the caller's text is as it was.
  value = *answer;
  Emit(head + "OK " + Quoted(value));
  return true;
}


namespace {
// The form editor of the current module; EInvalidOperation without one.
THostFormEditor& FrontFormEditor(TIDEModel& ide) {
  // Asks only that the current module has a form. CmdPick is stricter and wants the designer in
  // front.
  THostModule* module = ide.GetModules().GetCurrentModule();
  THostFormEditor* form = module ? module->GetFormEditor() : nullptr;
  if (!form) throw EInvalidOperation("No form is in front");
  return *form;
}
}  // namespace

void TScriptRunner::CmdDrop(TCommand& c) {
  THostFormEditor& form = FrontFormEditor(FIDE);
  if (!form.CreateComponent(nullptr, c.Arg(0), 8, 8, -1, -1))
    throw EInvalidOperation("Class " + c.Arg(0) + " is not installed");
}

void TScriptRunner::CmdRename(TCommand& c) {
  THostFormEditor& form = FrontFormEditor(FIDE);
  IntfPtr<IOTAComponent> component = form.FindComponent(c.Arg(0));
  if (!component) throw EInvalidOperation("The form has no component " + c.Arg(0));
  // SetPropByName takes the address of the value without a type, so it must be given a String that
  // lives until the call returns.
  const String name = c.Arg(1);
  component->SetPropByName("Name", &name);
}

void TScriptRunner::PrintComponents(TCommand&) {
  TDesignForm* root = FrontFormEditor(FIDE).GetRoot();
  // Goes by ownership and not by parent, so components without a window are listed too, but not
  // the form itself.
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    TComponent* component = root->GetComponent(i);
    Emit(component->GetName() + " " + component->ClassName());
  }
}
