// Unit QMRunNoDebug: the tool expert that starts the current project's program outside the
// debugger, building the project first when the IDE says it needs building.
//
// The two builds differ. IDE 6 has this command itself, on its main-menu item
// "RunRunNoDebugItem": QuillmateC6 adopts that item's action as the expert's main action, so the
// add-in's menu shows the IDE's command and the expert's on/off switch and stored shortcut act
// on the IDE's action. IDE 5 has no such command: QuillmateC5 gives the action the base class
// made its own name, texts, icon and the handlers below.
//
// Settings are the base's alone: "Active" and "ShortCut" of the section "RunNoDebugExpert".
#pragma once

#include "core/QMExpert.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"

#include <memory>

class TObject;

class TQMRunNoDebugExpert : public TCustomQMExpert {
  QM_CLASS(TQMRunNoDebugExpert, TCustomQMExpert)
 public:
  // QuillmateC6: adopts the action of the IDE's "RunRunNoDebugItem" and frees the action the
  // base made for it (an unused, nameless action would otherwise stay in the IDE's list). When
  // the IDE has no such item, or the item no action, the expert keeps its own action and sets it
  // up as QuillmateC5 does, so the command is there all the same.
  TQMRunNoDebugExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  // "IDI_RUN" in QuillmateC5; "" in QuillmateC6 (the IDE's action keeps its own picture).
  String GetIconResID() override;

  // Builds the current project when its builder says it should be built (a make, not waiting);
  // a failed build ends the command (the IDE shows the build's errors). Then opens the program
  // through the shell (verb "open", the option "RunParams" as parameters, the shell's default
  // folder, shown normally) when a file exists at its path; a missing program ends the command
  // silently. Without a current project nothing happens. The command does not wait for the
  // program.
  void OnExecute(TObject* sender);
  // Disabled without a current project and while the debugger has a process; otherwise enabled
  // exactly for a project file whose extension is ".bpr" in any case.
  void OnUpdate(TObject* sender);

  // The program the project makes: the project file's name with the extension ".exe", in the
  // folder the option "OutputDir" names or, when that is blank, in the project's own folder. A
  // relative OutputDir counts from the project's folder, as the IDE's builder writes it there; a
  // folder written with or without its closing separator ('/' or '\') gives the same path.
  static String GetProgramFileName(const String& projectFileName, const String& outputDir);

 protected:
  // Gives the IDE's adopted action back its shortcut and visibility as they were before the
  // expert took it over (the stored shortcut and the on/off switch apply only while the add-in
  // is loaded), unless the IDE freed the action first.
  ~TQMRunNoDebugExpert() override;

 private:
  void UseOwnAction();

  // The IDE action adopted, and what it was like before.
  std::shared_ptr<const bool> FAdoptedAlive;
  TShortCut FAdoptedShortCut = 0;
  bool FAdoptedVisible = true;
};

namespace QMRunNoDebug {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallRunNoDebug";
inline constexpr const char* RegSection = "RunNoDebugExpert";
inline constexpr const char* IDString = "Quillmate.RunNoDebugExpert";
inline constexpr const char* DisplayName = "RunNoDebug Expert";
inline constexpr const char* ActionCaption = "Run Without Debugging";
inline constexpr const char* ActionName = "RunNoDebugAction";
inline constexpr const char* ActionHint = "Run Without Debugging Expert";
inline constexpr const char* IconResID = "IDI_RUN";
// The IDE's own menu item of the command (IDE 6).
inline constexpr const char* IDEMenuItemName = "RunRunNoDebugItem";
// The project options read, the extension of a project that makes a program, and the program's.
inline constexpr const char* OutputDirOption = "OutputDir";
inline constexpr const char* RunParamsOption = "RunParams";
inline constexpr const char* ProjectExt = ".bpr";
inline constexpr const char* ProgramExt = ".exe";

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do.
void Initialize();
void Finalize();
}  // namespace QMRunNoDebug
