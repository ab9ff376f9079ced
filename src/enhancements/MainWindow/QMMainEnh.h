// Unit QMMainEnh: the main window enhancement. It adds a toolbar "Tools" to the IDE's main
// window with one button per program of the IDE's external tools list (the list the user keeps
// with Tools|Configure Tools), with a View command that shows and hides it, and it changes the
// File menu: QuillmateC6 moves the most used File|New items up into the File menu, QuillmateC5
// adds a New Data Module item and shows the IDE's New Unit item there.
//
// What the enhancement puts into the IDE and who owns it:
// - the toolbar "Toolsbar": an instance of the class of "StandardToolBar", owned by that
//   toolbar's owner and docked beside it; its buttons are the toolbar's own;
// - the View command "ViewToolsbarCommand" (category "View"), owned by the application's main
//   form, in the action list of "ViewStandardCommand";
// - one action "Tools<n>" per valid tool (category "Quillmate"), owned by the IDE's main form,
//   in the IDE's main action list, n the tool's number in the registry.
// These call into the library, so they go when the toolbar is switched off and, at the latest,
// when the unit finalizes. The File menu changes hold no code of the add-in (the moved items
// keep their IDE actions, the added item is bound to an IDE action) and stay after unload.
//
// Settings, section "MainEnh" below GetQMRegPath, booleans, false when absent (no "Active"):
// "InstallToolsbar", "InstallNewMenu" (QuillmateC5's option), "MoveNewMenu" (QuillmateC6's).
// Each build reads, shows and writes all three, so the other build's value survives an OK.
//
// Log lines (WriteStringToLog) trace the toolbar's installation and the update handlers'
// failures, which those handlers swallow.
#pragma once

#include "core/QMComponentRef.h"
#include "core/QMExpert.h"
#include "rtl/Classes.h"
#include "rtl/System.h"

#include <memory>

class TAction;
class TCustomAction;
class TFormMainEnh;
class TIcon;
class TMenuItem;
class TObjectList;
class TToolBar;

// The class reference that makes the tools toolbar: the standard toolbar's own class.
using TToolbarClass = TClass;

// One program of the IDE's external tools list.
class TToolParam : public TPersistent {
  QM_CLASS(TToolParam, TPersistent)
 public:
  // Makes the (empty) icon the record owns.
  TToolParam();
  ~TToolParam() override;

  const String& GetParams() const noexcept { return FParams; }
  void SetParams(const String& value) { FParams = value; }
  const String& GetPath() const noexcept { return FPath; }
  // Stores the path; when the file exists, its first icon (index 0) goes into Icon.
  void SetPath(const String& value);
  // The title as the toolbar shows it: without the "&" marks of the IDE's Tools menu.
  const String& GetTitle() const noexcept { return FTitle; }
  void SetTitle(const String& value);
  const String& GetWorkingDir() const noexcept { return FWorkingDir; }
  void SetWorkingDir(const String& value) { FWorkingDir = value; }
  // The program file exists, asked anew each time (a tool whose program goes away turns
  // invalid).
  bool GetValid() const;
  TIcon* GetIcon() const noexcept { return FIcon; }

 private:
  String FWorkingDir;
  String FParams;
  String FPath;
  String FTitle;
  TIcon* FIcon;
};

class TQMMainEnhExpert : public TCustomQMEnhExpert {
  QM_CLASS(TQMMainEnhExpert, TCustomQMEnhExpert)
 public:
  TQMMainEnhExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetPageCaption() override;
  // Reads the three settings and applies them: installs the toolbar when it is on and the IDE
  // has no "Toolsbar", makes this build's File menu change when its option is on. Nothing is
  // removed here. What is stored never makes it fail (TQMSettingsReader); failures of
  // installing pass to the caller.
  void LoadSettings() override;
  // Takes the three settings from the settings page (without a live page they stay as they
  // are), writes them, then installs or removes the toolbar and makes or undoes this build's
  // File menu change as they say. The values are stored before anything is applied, so a
  // failure while applying leaves them written.
  void SaveSettings() override;
  // A new settings page owned by `owner`, showing the three settings.
  TForm* GetConfigPage(TComponent* owner) override;

  // ---- The tools toolbar --------------------------------------------------------------------
  // Builds the toolbar as a copy of "StandardToolBar" and, when the main form holds
  // "ViewStandardCommand", the View command. Without "StandardToolBar" nothing is built.
  void InstallToolsbar();
  // Reads the external tools list into the tool list and gives each valid tool an action and a
  // button. Does nothing while there is no toolbar. The IDE's key is only read (an absent key
  // is not made) and what it holds never fails the reading: "Count" is held to the tools that
  // have any value stored, a value of the wrong type reads as empty. A failure of the image list
  // or an action ends the loading, the tools loaded before it keeping their actions and buttons,
  // and passes on.
  void LoadTools();
  // Takes back everything InstallToolsbar and LoadTools put into the IDE: the View command, the
  // toolbar with its buttons, every "Quillmate" action named "Tools..." of the main action list,
  // and the tool list. Does nothing when the toolbar was never made.
  void UnInstallToolsbar();
  // The toolbar exists (it was made and was not removed).
  bool GetToolbarInstalled() const noexcept { return FToolbar != nullptr; }

  // Opens the sender action's tool (by its tag) with the shell's "open"; parameters and working
  // folder are not passed. Failures pass to the application.
  void ExecuteTool(TObject* sender);
  // Shows the sender action exactly while its tool's program exists. Never raises: a failure is
  // logged.
  void UpdateTool(TObject* sender);
  // Shows or hides the IDE's toolbar "Toolsbar", when there is one.
  void ViewCmdExecute(TObject* sender);
  // Checks the sender action while "Toolsbar" is visible. Never raises: a failure is logged.
  void ViewCmdUpdate(TObject* sender);

  // ---- The File menu ------------------------------------------------------------------------
  // The main menu's "FileMenu" and its "New1"; null when absent.
  TMenuItem* GetFileMenu();
  TMenuItem* GetNewMenu();
  // QuillmateC6: moves the child `name` of `source` to index 0 of `destination` with the new
  // caption; nothing happens when `source` has no such child (or either item is missing).
  void MoveMenuByName(TMenuItem* source, TMenuItem* destination, const String& name,
                      const String& caption);
  // QuillmateC6: File|New's items up into the File menu, marked by the separator "SepItem";
  // MoveNewMenu does nothing while the mark is there, UnMoveNewMenu nothing while it is not.
  void MoveNewMenu();
  void UnMoveNewMenu();
  // QuillmateC5: the item "FileNewDataModuleItem" (bound to the IDE action
  // "FileNewDataModuleCommand") at index 5 of the File menu, with New Unit shown; and back.
  void InstallNewMenu();
  void UnInstallNewMenu();

  // The settings as last loaded, saved or taken from the page.
  bool GetInstallToolsbar() const noexcept { return FInstallToolsbar; }
  bool GetInstallNewMenu() const noexcept { return FInstallNewMenu; }
  bool GetMoveNewMenu() const noexcept { return FMoveNewMenu; }
  // The tool list: one entry per tool of the IDE's list, valid or not, by tool number.
  int GetToolCount() const;
  TToolParam* GetTool(int index) const;

 protected:
  // Frees the tool list; takes back the toolbar first when it is still installed (swallowing
  // any failure: nothing leaves a destructor).
  ~TQMMainEnhExpert() override;

 private:
  void ClearTools();

  TComponentRef<TFormMainEnh> FConfigPage;  // the settings page while it lives
  TToolBar* FToolbar = nullptr;
  TAction* FViewAction = nullptr;
  std::shared_ptr<const bool> FViewActionAlive;
  bool FInstallToolsbar = false;
  bool FInstallNewMenu = false;
  bool FMoveNewMenu = false;
  std::unique_ptr<TObjectList> FToolList;
};

namespace QMMainEnh {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallMainEnh";
inline constexpr const char* RegSection = "MainEnh";
inline constexpr const char* IDString = "Quillmate.ToolbarExpert";
inline constexpr const char* DisplayName = "MainEnh Expert";
inline constexpr const char* PageCaption = "MainForm";
inline constexpr const char* InstallToolsbarValue = "InstallToolsbar";
inline constexpr const char* InstallNewMenuValue = "InstallNewMenu";
inline constexpr const char* MoveNewMenuValue = "MoveNewMenu";

// The IDE's objects and the enhancement's own.
inline constexpr const char* StandardToolBarName = "StandardToolBar";
inline constexpr const char* ToolbarName = "Toolsbar";
inline constexpr const char* ToolbarCaption = "Tools";
inline constexpr const char* ViewStandardCommandName = "ViewStandardCommand";
inline constexpr const char* ViewCommandName = "ViewToolsbarCommand";
inline constexpr const char* ViewCommandCaption = "Toolsbar";
inline constexpr const char* ViewCommandCategory = "View";
inline constexpr const char* ToolActionFormat = "Tools%d";
inline constexpr const char* ToolActionPrefix = "Tools";
inline constexpr const char* ToolCategory = "Quillmate";

// The external tools list: key "Transfer" below the IDE's base key, values in the key itself.
inline constexpr const char* TransferKey = "Transfer";
inline constexpr const char* CountValue = "Count";
inline constexpr const char* TitleFormat = "Title%d";
inline constexpr const char* PathFormat = "Path%d";
inline constexpr const char* ParamsFormat = "Params%d";
inline constexpr const char* WorkingDirFormat = "WorkingDir%d";

// The log lines, each ending with CR LF.
inline constexpr const char* LogFindSysToolbar = "->Find SysToolbar\r\n";
inline constexpr const char* LogCreateToolbar = "->Create MyToolbar\r\n";
inline constexpr const char* LogSetParent = "->Set Parent\r\n";
inline constexpr const char* LogToolbarVisible = "->Set toolbar visible to true\r\n";
inline constexpr const char* LogViewCommand = "->successful generate ViewStdCmd\r\n";
inline constexpr const char* LogToolButton = "->Set Toolbtn visible to true\r\n";
inline constexpr const char* LogUpdateToolFailed = "Exception occuring at UpdateTool\r\n";
inline constexpr const char* LogViewCmdUpdateFailed = "Exception occuring at ViewCmdUpdate\r\n";

// The File menu.
inline constexpr const char* FileMenuName = "FileMenu";
inline constexpr const char* NewMenuName = "New1";
inline constexpr const char* SeparatorName = "SepItem";
inline constexpr const char* NewSeparatorName = "N3";
inline constexpr const char* FileNewItemName = "FileNewItem";
inline constexpr const char* FileNewItemCaption = "New...";
inline constexpr const char* FileNewItemBackCaption = "Other...";
inline constexpr const char* FileNewUnitItemName = "FileNewUnitItem";
inline constexpr const char* DataModuleItemName = "FileNewDataModuleItem";
inline constexpr const char* DataModuleCommandName = "FileNewDataModuleCommand";
// Where QuillmateC5 puts its New Data Module item in the File menu.
inline constexpr int DataModuleItemIndex = 5;

// The File|New items QuillmateC6 moves, in the order they are moved (each to the top).
struct TMovedItem {
  const char* Name;
  const char* FileMenuCaption;
  const char* NewMenuCaption;
};
inline constexpr TMovedItem MovedItems[] = {
    {"FileNewUnitItem", "New Unit", "Unit"},
    {"FileNewFrameItem", "New Frame", "Frame"},
    {"FileNewFormItem", "New Form", "Form"},
    {"DataModu1", "New DataModule", "DataModule"},
    {"FileNewCLXApplicationItem", "CLX Application", "CLX Application"},
    {"FileNewApplicationItem", "New Application", "Application"},
};

// The unit's initialization: when the install switch reads true, the enhancement is made and
// registered. The finalization takes its toolbar back while the IDE's main window still exists
// (the registry, freed later by QMExpert, releases the enhancement itself).
void Initialize();
void Finalize();
}  // namespace QMMainEnh
