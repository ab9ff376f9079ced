// Unit QMExpert: the contract between the add-in's core and its features.
//
// It declares the interfaces through which the core reaches a feature, the base classes most
// features derive from, the two registries features enter themselves in when their unit
// initializes, and the services every feature uses: the install switch (TurnOnExpert), the root
// of the add-in's registry settings (GetQMRegPath), the log (WriteStringToLog) and the help file
// (QMHelpContext).
//
// Two kinds of feature exist. A tool expert has a main action, a menu item, a shortcut and an
// on/off flag. An IDE enhancement has a settings page of its own and installs or removes its IDE
// changes when its settings are loaded or saved. The core never names a feature's class: it
// asks the registered reference for the interface it needs and skips the step when it is
// missing.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"

class TAction;
class TComponent;
class TForm;
class TIcon;
class TInterfaceList;
class TMenuItem;

// ---------------------------------------------------------------------------------------------
// Interfaces. Shortcuts are the class library's 16-bit key codes (0: none).

// What every feature answers: its on/off flag, identity, state and settings.
class IQMEWizard : public virtual IInterface {
  QM_INTERFACE(IInterface, "{49008F3D-7DB4-4585-858E-70608A680B36}")
  virtual bool GetActive() = 0;
  virtual void SetActive(bool value) = 0;
  // The product word, a point and the feature's name ("Quillmate.PrefixExpert"), or "".
  virtual String GetIDString() = 0;
  // The display name; for tool experts also the registration key.
  virtual String GetName() = 0;
  virtual TWizardState GetState() = 0;
  // Reads the feature's settings from its registry section and applies them (once, at start).
  virtual void LoadSettings() = 0;
  // Stores them (when the configuration dialog is confirmed).
  virtual void SaveSettings() = 0;
  // Declared for symmetry with the IDE's wizard interface; nothing calls it.
  virtual void Execute() = 0;
};

// An expert's own settings dialog.
class IQMEConfig : public virtual IInterface {
  QM_INTERFACE(IInterface, "{C3B8A31D-BF0C-4AE1-A450-FA93CE082BC7}")
  virtual void Configure() = 0;
  // Nothing calls it; every implementation is empty.
  virtual void AfterConfig() = 0;
};

// A marker: an expert that answers it manages its shortcuts itself, so the configuration dialog
// offers no shortcut change for it.
class IQMEConfig2 : public virtual IQMEConfig {
  QM_INTERFACE(IQMEConfig, "{73BA50FC-8F6C-4F27-B74E-1E34D1DF15DA}")
};

// An expert's main action and its menu icon.
class IQMEAction : public virtual IInterface {
  QM_INTERFACE(IInterface, "{02D9AFC2-B699-4EE2-B5EA-5C665B810520}")
  // Replaces the main action (a feature may adopt an IDE action in place of its own).
  virtual void SetAction(TAction* action) = 0;
  virtual TAction* GetAction() = 0;
  // Hands out a new icon for the expert's menu item (the caller owns and frees it) and answers
  // true, or sets `icon` to null and answers false when the expert has none.
  virtual bool GetIcon(TIcon*& icon) = 0;
};

// Extends IQMEAction with further actions of an expert. No class implements it and nothing
// calls it; it keeps its identifier so that a feature may answer it later.
class IQMEAction2 : public virtual IQMEAction {
  QM_INTERFACE(IQMEAction, "{CA3E5CAE-593F-47E9-B369-B40FB4D83DBB}")
  virtual int GetActionCount() = 0;
  virtual TAction* GetActionByIndex(int index) = 0;
};

// An expert that fills its own submenu under its menu item.
class IQMEMenuItem : public virtual IInterface {
  QM_INTERFACE(IInterface, "{CBBE561D-0F72-4151-9BB0-F62689747D88}")
  // Called once with the expert's freshly inserted menu item.
  virtual void PrepareItem(TMenuItem* item) = 0;
  // The expert's current shortcut (nothing calls it).
  virtual TShortCut GetShortcut() = 0;
};

// The add-in's menu and the expert actions in it (implemented by the action manager).
class IQMEActionManager : public virtual IInterface {
  QM_INTERFACE(IInterface, "{9B3FE931-0C34-4206-A313-93782AD55AC5}")
  virtual TMenuItem* GetQMExpertsMenu() = 0;
  virtual void AddExpertAction(const IntfPtr<IQMEAction>& expert) = 0;
  virtual void RemoveExpertAction(const IntfPtr<IQMEAction>& expert) = 0;
  virtual void ShowConfigForm() = 0;
  virtual void ShowAboutForm() = 0;
};

class IQMEActionManager2 : public virtual IQMEActionManager {
  QM_INTERFACE(IQMEActionManager, "{631B389B-D8AC-4FDA-9747-D8D972240BAB}")
  virtual void AddToolbar(const String& name, const String& caption) = 0;
  virtual void AddBarAction(TAction* action) = 0;
};

// An enhancement's settings page in the configuration dialog.
class IQMEIDEEnhConfigIntf : public virtual IInterface {
  QM_INTERFACE(IInterface, "{585BBFD1-29A5-4209-891C-F3E006BDEA1D}")
  // Creates the settings form, owned by `owner` (the tab sheet that will host it).
  virtual TForm* GetConfigPage(TComponent* owner) = 0;
  virtual String GetPageCaption() = 0;
};

// ---------------------------------------------------------------------------------------------
// Base classes. Each is made once by its unit's initialization and then lives in a registry,
// which holds the only lasting reference.

// Base of every tool expert and of three enhancements: IQMEWizard on the IDE's notifier base
// object, with the active flag (true after construction) and the "Active" value of the feature's
// registry section.
class TCustomQMBaseExpert : public TNotifierObject, public virtual IQMEWizard {
  QM_CLASS(TCustomQMBaseExpert, TNotifierObject)
  QM_INTERFACES(IQMEWizard)
 public:
  TCustomQMBaseExpert();

  // The name of the feature's registry section below GetQMRegPath ("Favorites", "Misc", ...).
  virtual String GetRegPath() = 0;
  // The plain getter of the flag (deriving classes do not change it).
  bool GetActive() final { return FActive; }
  void SetActive(bool value) override;
  String GetIDString() override = 0;
  String GetName() override = 0;
  // The enabled state alone.
  TWizardState GetState() override;
  // Reads the boolean "Active" of section GetRegPath below GetQMRegPath (default true) and
  // passes it to SetActive. What is stored never makes it fail (TQMSettingsReader).
  void LoadSettings() override;
  // Writes the flag as the boolean "Active" of the section.
  void SaveSettings() override;
  // Nothing calls it and no feature overrides it: it does nothing.
  void Execute() override {}

 protected:
  ~TCustomQMBaseExpert() override = default;
  bool FActive = true;
};

// Base of the tool experts: adds the expert's main action, created in the IDE's main action list
// (which owns it) under the category "Quillmate", the menu icon named by GetIconResID, and the
// "ShortCut" value of the expert's section.
class TCustomQMExpert : public TCustomQMBaseExpert, public virtual IQMEAction {
  QM_CLASS(TCustomQMExpert, TCustomQMBaseExpert)
  QM_INTERFACES(IQMEAction)
 public:
  // Creates the main action with the IDE's main action list as owner, in that list. Caption,
  // name, handlers and icon are the deriving expert's to set in its own constructor.
  TCustomQMExpert();

  // Also shows or hides the main action (and with it the menu item bound to it).
  void SetActive(bool value) override;
  // Also reads the integer "ShortCut" (default 0; a number beyond 16 bits reads 0) into the
  // main action's shortcut.
  void LoadSettings() override;
  // Also writes the main action's shortcut as the integer "ShortCut".
  void SaveSettings() override;
  // An empty GetIconResID: no icon (null, false). Otherwise a new icon holding the icon resource
  // of that name from the add-in library's own module; when loading raises, the icon is freed
  // and the exception passed on.
  bool GetIcon(TIcon*& icon) override;
  // The icon resource's name; the base's is "" (no icon).
  virtual String GetIconResID();

  TAction* GetAction() final { return FAction; }
  void SetAction(TAction* action) final { FAction = action; }

 protected:
  // Frees the action the expert created (which takes it out of the IDE's list with the menu
  // item it owns), unless the IDE freed it first. An IDE action adopted through SetAction is
  // left alone.
  ~TCustomQMExpert() override;
  TAction* FAction = nullptr;

 private:
  TAction* FOwnAction = nullptr;
  std::shared_ptr<const bool> FOwnActionAlive;
};

// Base of three enhancements (form designer, version information, main window): adds the
// settings page. Its descendants replace LoadSettings and SaveSettings without calling the
// base's, so an enhancement's section holds no "Active" value.
class TCustomQMEnhExpert : public TCustomQMBaseExpert, public virtual IQMEIDEEnhConfigIntf {
  QM_CLASS(TCustomQMEnhExpert, TCustomQMBaseExpert)
  QM_INTERFACES(IQMEIDEEnhConfigIntf)
 public:
  TCustomQMEnhExpert() = default;
  TForm* GetConfigPage(TComponent* owner) override = 0;
  String GetPageCaption() override = 0;

 protected:
  ~TCustomQMEnhExpert() override = default;
};

// ---------------------------------------------------------------------------------------------
namespace QMExpert {
// The messages of the framework, shown as they stand.
inline constexpr const char* SExpertNeedsWizard = "专家必须实现IQMEWizard接口";
inline constexpr const char* SEnhNeedsConfigIntf = "IDE增强特性必须实现IQMEIDEEnhConfigIntf接口";
inline constexpr const char* SExpertListIsNull = "错误：QMExpertList 为空指针!";
inline constexpr const char* SEnhListIsNull = "错误：QMEIDEEnhList 为空指针!";
// The unit and lines the registries' checks are known by.
inline constexpr const char* UnitName = "QMExpert";
inline constexpr int ExpertListCheckLine = 422;
inline constexpr int EnhListCheckLine = 437;

// The files beside the library and the registry key below the IDE's base key.
inline constexpr const char* SwitchFileName = "Quillmate.ini";
inline constexpr const char* SwitchSection = "Quillmate";
inline constexpr const char* LogFileName = "Quillmate.log";
inline constexpr const char* HelpFileName = "Help/QMHelp.chm";
inline constexpr const char* RegKeyName = "Quillmate";
// A log larger than this is written again from its first byte (and never shortened).
inline constexpr Int64 LogWrapSize = 1000000;
// The HTML Help control, whose in-process server is the help library.
inline constexpr const char* HtmlHelpClassKey =
    "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32";
// The help context of the help contents.
inline constexpr int HelpContentsContext = 1;

// The registries, in registration order: tool experts and IDE enhancements. They exist between
// the unit's initialization and its finalization, null otherwise.
extern TInterfaceList* QMExpertList;
extern TInterfaceList* QMEIDEEnhList;

// The unit's initialization creates both registries; its finalization frees the enhancement
// registry first, then the tool expert registry, releasing the features they hold, and frees
// the help library when QMHelpContext loaded it.
void Initialize();
void Finalize();

// Enters a tool expert. Raises SExpertNeedsWizard when it does not answer IQMEWizard; a second
// expert under a name already registered (compared exactly) is not entered, and goes when its
// creator's reference does.
void RegisterQMExpert(const IntfPtr<IInterface>& expert);
// Enters an enhancement. Raises SExpertNeedsWizard without IQMEWizard, SEnhNeedsConfigIntf
// without IQMEIDEEnhConfigIntf. Names are not checked.
void RegisterQMIDEEnh(const IntfPtr<IInterface>& enhancement);

// The first registered feature whose GetName equals `name` exactly, or null. Raises the
// assertion of the unit's line 422 (437) when the registry does not exist.
IntfPtr<IInterface> GetQMExpertByName(const String& name);
IntfPtr<IInterface> GetQMEEnhByName(const String& name);
// The feature at that position (from 0), or null outside 0 .. count - 1 (and without registry).
IntfPtr<IInterface> GetQMExpertByIndex(int index);
IntfPtr<IInterface> GetQMEEnhByIndex(int index);

// The install switch `key` of section "Quillmate" of "Quillmate.ini" beside the library: true
// when its value is the word true in any case, or when the file, section or key is missing. The
// file is only read. Failures of the INI reader pass to the caller.
bool TurnOnExpert(const String& key);

// The add-in's registry key below the current user: the IDE's base key + "\Quillmate\".
String GetQMRegPath();

// Writes `text` unchanged at the end of "Quillmate.log" beside the library, creating the file
// when absent. A file larger than LogWrapSize bytes is written from offset 0 instead, over its
// oldest bytes, and keeps its length unless the text reaches past it. Failing to open or write
// passes to the caller; the file is closed in every case.
void WriteStringToLog(const String& text);

// Opens "Help/QMHelp.chm" beside the library at a context number through HTML Help. The help
// library, the in-process server registered for the HTML Help control, is loaded on first use
// and stays loaded until the unit finalizes; when it cannot be loaded the call does nothing.
void QMHelpContext(int context);
}  // namespace QMExpert
