// Unit QMRCCompile: the tool expert that compiles the resource script open in the editor with
// the IDE's own resource compiler, "brcc32.exe" in the IDE's folder, and shows what the compiler
// writes in the IDE's message view. When the current file is no resource script, the user picks
// one first; it is opened in the IDE and compiled.
//
// Settings are the base's alone: "Active" and "ShortCut" of the section "RCCompileExpert".
#pragma once

#include "core/QMExpert.h"
#include "rtl/System.h"

class TObject;

class TQMRCCompileExpert : public TCustomQMExpert {
  QM_CLASS(TQMRCCompileExpert, TCustomQMExpert)
 public:
  // The base creates the action in the IDE's main action list; this gives it its caption, name,
  // hint and both handlers.
  TQMRCCompileExpert();

  String GetRegPath() override;
  // Empty: the expert has no identifier.
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;

  // The current file, when it is a resource script (extension ".rc" in any case), is compiled:
  // the compiler runs with its output captured, the IDE waiting until it ends, and each line it
  // wrote goes to OnOutput. Raises SNoCompiler (nothing runs) when the compiler is missing; a
  // compiler that cannot be started shows nothing. Otherwise a file dialog asks for a script
  // (filter "Resource files (*.RC)|*.RC", in the process's current folder); the chosen file is
  // opened in the IDE and the command starts over, so a file that is still no resource script
  // brings the dialog back. Cancelling ends the command.
  void OnExecute(TObject* sender);
  // A line of the compiler's output: trimmed, and when anything is left, added to the message
  // view as a title message, the view shown first when hidden. Blank lines are dropped. The view
  // is not cleared: earlier compiles' lines stay above.
  void OnOutput(TObject* sender, const String& line);
  // Does nothing: the action is enabled whenever the expert is on.
  void OnUpdate(TObject* sender);

  // The compiler's path: "brcc32.exe" in the folder of the IDE's executable.
  static String GetCompilerFileName();
  // The command line that compiles the script: the compiler and the script, each quoted by the
  // rules the command line is split by (ShellApi::CommandLineToArgv), so any path, blanks and
  // quotes in it included, reaches the compiler as exactly one argument. The script is named by
  // its short form when the system gives one of at most 255 characters, else by its own path.
  // Raises SUnquotableProgram for a compiler path holding a quote, which no command line can
  // carry as its program.
  static String GetCommandLine(const String& compiler, const String& script);
  // `text` as one argument after the program: "..." with a quote written as \" and the
  // backslashes just before a quote (or before the closing quote) doubled.
  static String QuoteArgument(const String& text);

 protected:
  ~TQMRCCompileExpert() override = default;

 private:
  void Compile(const String& script);
};

namespace QMRCCompile {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallRCCompile";
inline constexpr const char* RegSection = "RCCompileExpert";
inline constexpr const char* DisplayName = "Resource File Compiler";
inline constexpr const char* ActionCaption = "Compile Resource File";
inline constexpr const char* ActionName = "RCCAction";
inline constexpr const char* ActionHint = "Compile Resource File";
inline constexpr const char* IconResID = "IDI_Compile";
inline constexpr const char* CompilerName = "brcc32.exe";
inline constexpr const char* SNoCompiler = "Can not find brcc32.exe in Application path";
inline constexpr const char* SUnquotableProgram = "The path of brcc32.exe holds a quote: %s";
inline constexpr const char* OpenFilter = "Resource files (*.RC)|*.RC";
inline constexpr const char* OpenTitle = "Open Resource File";
// The buffer the short form of a path is asked into, with its terminating zero.
inline constexpr int ShortPathBufferSize = 256;

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do.
void Initialize();
void Finalize();
}  // namespace QMRCCompile
