// Unit QMPrefix: the prefix expert. It keeps a table from component class names to name
// prefixes ("TButton=btn") and renames the components of forms so that each name begins with
// the prefix of its class:
// - automatically: an IDE notifier watches every form file from its opening to its closing; a
//   per-form notifier hears the designer report renamed and new components, queues each report
//   and serves the queue from the application's idle event (renaming inside the designer's own
//   notification is not allowed), with the rename rule of TPreFFormNotifier::RenameComponent;
// - in a batch: the expert's command renames the components of the current form, or of every
//   form of the current project, that lack their prefix, asking the user about each name, and
//   offers to write the changes to a rename list (an INI file: one section per form file, one
//   "old name=new name" key per component).
//
// Settings, below the expert's registry section "PrefixExpert": "Active" and "ShortCut" as for
// every tool expert, the booleans "AutoPrefix", "AutoPopSuggestDlg" and "PopPrefixDefine"
// (default true), and the sub-key "Prefixes" with one text value per class (name: the class,
// data: the prefix).
//
// Two tables exist. The live table (QMPrefix::PrefixList) is what every rename looks prefixes up
// in (the class library's name=value lookup: the first line of that name, ignoring case). The
// expert's settings copy is what LoadSettings reads and SaveSettings writes; SaveSettings makes
// the live table a copy of it, and Configure makes it a copy of the configuration dialog's
// result. A prefix the user gives while a component is renamed (InputPrefixDefine) goes into
// the live table and the registry at once, not into the settings copy.
#pragma once

#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/System.h"

#include <memory>

class TApplicationEvents;
class TObjectList;
class TStringList;

// One queued rename as the designer reported it.
class TRenameObj : public TPersistent {
  QM_CLASS(TRenameObj, TPersistent)
 public:
  TRenameObj() = default;

  const String& GetOldName() const noexcept { return FOldName; }
  void SetOldName(const String& value) { FOldName = value; }
  const String& GetNewName() const noexcept { return FNewName; }
  void SetNewName(const String& value) { FNewName = value; }
  // The IDE's handle of the component; kept, never used (the component is found by name).
  TOTAHandle GetComponentHandle() const noexcept { return FComponentHandle; }
  void SetComponentHandle(TOTAHandle value) noexcept { FComponentHandle = value; }
  // True for a component just created: the designer reports it with an empty old name (blanks
  // do not count).
  bool GetNewComponent() const;

 private:
  String FOldName;
  String FNewName;
  TOTAHandle FComponentHandle = nullptr;
};

// The IDE notifier: attaches a TPreFFormNotifier to each form file when it opens and detaches it
// when the file closes (QMPrefix::AttachForm, QMPrefix::DetachForm). Other notifications, and
// file names that are blank, are ignored; Cancel is never changed.
class TPreFIdeNotifier : public TNotifierObject, public virtual IOTAIDENotifier {
  QM_CLASS(TPreFIdeNotifier, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier)
 public:
  TPreFIdeNotifier() = default;
  void FileNotification(TOTAFileNotification notifyCode, const String& fileName,
                        bool& cancel) override;
  void BeforeCompile(const IntfPtr<IOTAProject>& project, bool& cancel) override;
  void AfterCompile(bool succeeded) override;

 protected:
  ~TPreFIdeNotifier() override = default;
};

// The notifier of one watched form file, registered on its form editor (which calls its form
// notifications) and on its module (ModuleRenamed). The IDE holds it through the two
// registrations; removing both ends its life.
//
// Renames are queued by ComponentRenamed and served by OnIdle, one after the other, each through
// RenameComponent. The busy flag keeps the idle events that the rule's modal dialogs raise from
// serving the queue inside itself; renames reported meanwhile (the rule's own among them) are
// served by the outer loop after the current one.
class TPreFFormNotifier : public TNotifierObject,
                          public virtual IOTAModuleNotifier,
                          public virtual IOTAFormNotifier {
  QM_CLASS(TPreFFormNotifier, TNotifierObject)
  QM_INTERFACES(IOTAModuleNotifier, IOTAFormNotifier)
 public:
  explicit TPreFFormNotifier(const String& fileName);

  const String& GetFileName() const noexcept { return FFileName; }
  // The queue, in report order (the entries are the list's).
  TObjectList* GetRenameList() const noexcept { return FRenameList.get(); }
  bool GetBusy() const noexcept { return FBusy; }
  // True once the first rename was queued: the idle handler stays set from then on.
  bool GetIdleHooked() const;

  // IOTAModuleNotifier
  bool CheckOverwrite() override { return true; }
  // Moves the watch lists' lines to the new name; the notifier's file name follows in any case.
  void ModuleRenamed(const String& newName) override;

  // IOTAFormNotifier
  void FormActivated() override {}
  void FormSaving() override {}
  // Queues the rename unless the new name is blank (a deleted component), the expert's
  // AutoPrefix is off or the expert is switched off. Nothing is renamed here.
  void ComponentRenamed(TOTAHandle componentHandle, const String& oldName,
                        const String& newName) override;

  // Serves the queue: each entry's component is looked for by its reported new name on this
  // notifier's form and handed to RenameComponent; an entry whose component is not there is
  // dropped, and so is every entry served while the form has no form editor. The busy flag is
  // cleared after each entry, also when serving it raised (the exception then leaves the
  // handler, that entry is lost and the rest waits for the next idle event). Done is not changed.
  void OnIdle(TObject* sender, bool& done);

  // The rename rule, for the rename in progress (see QMPrefix.cpp). `formEditor` is the form the
  // component is on: its designer makes the unique name and its components are what a chosen
  // name is checked against.
  void RenameComponent(const IntfPtr<IOTAComponent>& component,
                       const IntfPtr<IOTAFormEditor>& formEditor);

  // Takes the last queued entry whose new name equals `name` exactly (case-sensitive) off the
  // queue and frees it; nothing when there is none.
  void RemoveName(const String& name);

  // Takes the idle handler off the application and empties the queue, for good: what the
  // library does with a notifier it could not detach before it goes.
  void Disarm();

 protected:
  ~TPreFFormNotifier() override;

 private:
  // This notifier's form editor: the one of the module of its file, or nil.
  IntfPtr<IOTAFormEditor> OwnFormEditor() const;

  String FFileName;
  bool FExistingComponent = false;
  std::unique_ptr<TObjectList> FRenameList;
  std::unique_ptr<TApplicationEvents> FAppEvents;
  std::unique_ptr<TRenameObj> FCurrent;
  bool FBusy = false;
};

class TQMPrefixExpert : public TCustomQMExpert, public virtual IQMEConfig {
  QM_CLASS(TQMPrefixExpert, TCustomQMExpert)
  QM_INTERFACES(IQMEConfig)
 public:
  // The base creates the main action; this gives it its caption, name, hint and handlers.
  TQMPrefixExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;
  // The base's values, the three options and the prefix table (settings copy, then the live
  // table made a copy of it).
  void LoadSettings() override;
  // The base's values; the live table made a copy of the settings copy; the options; each line
  // of the settings copy as a value below "Prefixes" (values of classes no longer in the table
  // stay).
  void SaveSettings() override;

  // IQMEConfig: the configuration dialog on the live table; OK takes its options (at once) and
  // its table into the settings copy.
  void Configure() override;
  void AfterConfig() override {}

  bool GetAutoPrefix() const noexcept { return FAutoPrefix; }
  void SetAutoPrefix(bool value) noexcept { FAutoPrefix = value; }
  bool GetAutoPopSuggestDlg() const noexcept { return FAutoPopSuggestDlg; }
  void SetAutoPopSuggestDlg(bool value) noexcept { FAutoPopSuggestDlg = value; }
  bool GetPopPrefixDefine() const noexcept { return FPopPrefixDefine; }
  void SetPopPrefixDefine(bool value) noexcept { FPopPrefixDefine = value; }
  // The settings copy of the table (class=prefix lines).
  TStringList* GetPrefixes() const noexcept { return FPrefixes.get(); }
  // The batch run's changes: triples of lines (form file, old name, new name).
  TStringList* GetChgNameList() const noexcept { return FChgNameList.get(); }

  // The batch command: the range dialog, then PrefixForm on the current form or PrefixAllForms,
  // then SaveChgNameList.
  void OnExecute(TObject* sender);
  // Enabled while the expert is active and there is a current project or a current form.
  void OnUpdate(TObject* sender);
  // Batch renaming of one form (nothing for nil): every component the form owns whose class has
  // a prefix and whose name lacks it is offered the prefix followed by its whole name. A name
  // the designer refuses (it raises) is reported in the message view (SRenameRefused); that
  // component keeps its name, stays out of the rename list, and the run goes on.
  void PrefixForm(const IntfPtr<IOTAFormEditor>& formEditor);
  // Batch renaming of every form of the current project (opening each module). Without a
  // current project the message box SNoProject (title SErrorCaption, OK only) says so and
  // nothing is renamed.
  void PrefixAllForms();
  // Offers to write ChgNameList to a rename list; nothing when it is empty.
  void SaveChgNameList();

 protected:
  ~TQMPrefixExpert() override;

 private:
  std::unique_ptr<TStringList> FPrefixes;
  std::unique_ptr<TStringList> FChgNameList;
  bool FAutoPopSuggestDlg = false;
  bool FPopPrefixDefine = false;
  bool FAutoPrefix = false;
};

namespace QMPrefix {
// The feature's fixed texts.
inline constexpr const char* UnitName = "QMPrefix";
inline constexpr const char* InstallSwitch = "InstallPrefix";
inline constexpr const char* RegSection = "PrefixExpert";
inline constexpr const char* PrefixesKey = "PrefixExpert\\Prefixes";
inline constexpr const char* AutoPrefixValue = "AutoPrefix";
inline constexpr const char* AutoPopSuggestDlgValue = "AutoPopSuggestDlg";
inline constexpr const char* PopPrefixDefineValue = "PopPrefixDefine";
inline constexpr const char* IDString = "Quillmate.PrefixExpert";
inline constexpr const char* DisplayName = "Prefix Expert";
inline constexpr const char* ActionCaption = "Prefix Expert";
inline constexpr const char* ActionName = "PrefixAction";
inline constexpr const char* ActionHint = "Prefix Expert";
inline constexpr const char* IconResID = "IDI_Prefix";

inline constexpr const char* SInputPrompt =
    "Current Component does not have prefix, you can input\r\nprefix for %s component";
inline constexpr const char* SNameInUse =
    "Already have a same name component , please input a new name";
inline constexpr const char* SBatchNameInUse =
    "Alread have same name component, please input a new name";
inline constexpr const char* SErrorCaption = "Error";
inline constexpr const char* SNoProject = "There is no current project";
// In the message view: the component's name, the form file's name and the designer's message.
inline constexpr const char* SRenameRefused = "Prefix Expert: %s in %s keeps its name: %s";
inline constexpr const char* SaveListExt = "txt";
inline constexpr const char* SaveListFilter = "Text files (*.txt)|*.TXT";
inline constexpr const char* SaveListTitle = "Save Changed Components name to Text File";
// The line the batch's project check is known by.
inline constexpr int NoProjectLine = 1005;

// The unit's objects, between its initialization and its finalization (null otherwise).
extern TStringList* PrefixList;
// The watched form files: one line per file name as the IDE reported it (sorted, ignoring case,
// no duplicates), its object the registration index on the form editor / on the module.
extern TStringList* FormNotifierList;
extern TStringList* ModNotifierList;
extern TQMPrefixExpert* QMPrefixExpert;

// The index a watch list keeps as a line's object, and back.
TObject* IndexToObject(int index);
int ObjectToIndex(TObject* object);

// What the IDE notifier does for a form file opening and closing (see TPreFIdeNotifier).
void AttachForm(const String& fileName);
void DetachForm(const String& fileName);

// Asks for the missing prefix of a class (only while PopPrefixDefine is on) and stores a given
// one in the registry and the live table; `prefix` is "" when none was given. The dialog's
// check box decides PopPrefixDefine, which is written at once.
void InputPrefixDefine(const String& className, String& prefix);
// The suggestion dialog; `newName` comes back confirmed, or "" when cancelled. The dialog checks
// the name against `formEditor` (nil: the current form editor).
void ShowSuggestDlg(const String& prefix, const String& fileName, const String& oldName,
                    String& newName, const IntfPtr<IOTAFormEditor>& formEditor = nullptr);
void SavePopPrefixDefine(bool value);
void SavePrefix(const String& className, const String& prefix);

// The unit's initialization: with the install switch on, the lists, the IDE notifier
// (registered) and the expert (registered). The finalization removes the IDE notifier, detaches
// every form file still watched and frees the lists.
void Initialize();
void Finalize();
}  // namespace QMPrefix
