// Unit QMCodeFormat: the code format expert. It keeps the user's code format templates (named
// texts that wrap the editor's selection), gives each template a command of its own (an item in
// a submenu under the expert's item of the "Quillmate" menu, bound to an IDE action that carries
// the template's hot key), applies a template to the selection or the caret's line, and stores
// the templates in the registry below the expert's section. The templates are edited in the
// template manager (QMFormFormat), which the configuration dialog opens through IQMEConfig.
#pragma once

#include "core/QMExpert.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <memory>
#include <vector>

class TAction;
class TMenuItem;
class TObjectList;

// One code format template, a persistent object whose published properties (in this order)
// are all there is to copy of it.
class TFormatTemplate : public TPersistent {
  QM_CLASS(TFormatTemplate, TPersistent)
 public:
  TFormatTemplate() = default;

  // The command's caption; the template editor keeps it free of blanks and unique in the list.
  const String& GetTemplateName() const noexcept { return FTemplateName; }
  void SetTemplateName(const String& value) { FTemplateName = value; }
  // The command's hint.
  const String& GetDescription() const noexcept { return FDescription; }
  void SetDescription(const String& value) { FDescription = value; }
  // The text, lines separated by CR LF, normally holding one of the placeholders.
  const String& GetTemplate() const noexcept { return FTemplate; }
  void SetTemplate(const String& value) { FTemplate = value; }
  // The command's shortcut (the class library's 16-bit value); 0 for none.
  int GetHotKey() const noexcept { return FHotKey; }
  void SetHotKey(int value) { FHotKey = value; }

 private:
  String FTemplateName;
  String FDescription;
  String FTemplate;
  int FHotKey = 0;
};

// The kind of a template: the text before and after its placeholder goes around each selected
// line (ftLine), around the whole block (ftBlock), or nowhere (ftNone).
QM_ENUM(TFormatToken, ftLine, ftBlock, ftNone)

// The registry seen as an INI file (sections are sub-keys below the key it was made on), with
// texts kept as binary values: their bytes, without a terminating zero.
class TQMRegIniFile : public TRegIniFile {
  QM_CLASS(TQMRegIniFile, TRegIniFile)
 public:
  explicit TQMRegIniFile(const String& fileName);
  // Closes the key of the binary values too (a failure to write is swallowed there, as on any
  // registry object's destruction; the IDE's exit flush reports it).
  ~TQMRegIniFile() override;

  // The section's binary value `ident` as a text: all its bytes up to the first zero byte (all
  // of them when there is none), however many they are. `defaultValue` when the section or the
  // value is absent; a value of another type raises ERegistryException "Invalid data type for
  // '<ident>'".
  String ReadStringAsBin(const String& section, const String& ident, const String& defaultValue);
  // Writes the text's bytes (an empty text: an empty binary value) as the binary value `ident`
  // of the section, creating the section's key when missing; nothing is written when the key
  // cannot be made. The values go through a registry object of their own that stays on the
  // section's key until this object is freed, so writing many values costs one write of the
  // registry, not one per value, and this object's current key never moves.
  void WriteStringAsBin(const String& section, const String& ident, const String& text);

 private:
  std::unique_ptr<TRegistry> FBinRegistry;
};

// The code format expert. Its templates are kept in ascending order of TemplateName; a
// template's position in the list is its index, by which its menu item ("FormatItem%d") and its
// action ("FormatAction%d", Tag = index) are named.
//
// Ownership: the template items belong to the IDE's main menu and are children of the expert's
// menu item (itself owned by the main action and freed with the "Quillmate" menu); the template
// actions belong to the IDE's main action list. The expert keeps its own list of the actions it
// made and is told when its menu item or one of its actions is freed by someone else, so it
// frees exactly what still exists (ClearMenus, and its destructor) and never touches an item the
// action manager freed before it.
class TQMCodeFormatExpert : public TCustomQMExpert,
                            public virtual IQMEConfig2,
                            public virtual IQMEMenuItem {
  QM_CLASS(TQMCodeFormatExpert, TCustomQMExpert)
  QM_INTERFACES(IQMEConfig2, IQMEMenuItem)
 public:
  // The base creates the main action; this names it, gives it an execute handler that does
  // nothing (the action only carries the submenu) and no update handler.
  TQMCodeFormatExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;
  // The base's values, then the templates: TemplateCount and, for each, its description, text
  // (binary), name and hot key from the sub-key "Templates" of the section; then sorted. The
  // count is held to the templates that have any value stored; a value that is absent or of the
  // wrong type reads as its default (TQMSettingsReader).
  void LoadSettings() override;
  // The base's values, then the sub-key "Templates" deleted as a whole and written again from
  // the list: no value of a removed template survives.
  void SaveSettings() override;

  // IQMEConfig: the template manager on a copy of the list; OK replaces the list by the copy's
  // templates, sorted, and rebuilds the submenu. The registry is written later, by SaveSettings.
  void Configure() override;
  void AfterConfig() override {}
  // IQMEMenuItem: keeps the item the action manager made for the main action and builds the
  // template items under it.
  void PrepareItem(TMenuItem* item) override;
  TShortCut GetShortcut() override;

  // The templates, in list order (owned by the expert).
  TObjectList* GetTemplates() const noexcept { return FTemplates; }
  int GetTemplateCount() const noexcept;
  TFormatTemplate* GetTemplate(int index) const;
  // Sorts the list's range first..last (indexes) as QMCodeFormat::SortTemplates does.
  void SortObjList(int first, int last);

  // The expert's menu item, or null before PrepareItem and after the item was freed.
  TMenuItem* GetMenuItem() const noexcept { return FMenuItem; }
  // For each template in list order: its menu item (owned by the IDE's main menu) appended
  // under the expert's item, its action (owned by the IDE's main action list, in that list), the
  // action's line in the shortcut table (replaced, or appended) and the binding of the two.
  // Nothing is built without a menu item to build under.
  void BuildMenus();
  // Frees the template items under the expert's item (last first) and the template actions.
  // The shortcut table's lines stay (the table skips a line without action).
  void ClearMenus();
  // The template actions that exist, in the order they were made.
  const std::vector<TAction*>& GetTemplateActions() const noexcept { return FActions; }

  // The main action's execute handler: nothing to do.
  void OnExecute(TObject* sender);
  // The template actions' execute handler: applies the template at the action's Tag to the
  // selection of the editor in front, or to the caret's line when nothing (or only blanks) is
  // selected. Lines of the template above its placeholder line go above the selection, lines
  // below it below the selection (each indented to the selection's first column); the text left
  // and right of the placeholder goes before and behind the selection (ftBlock: exactly the
  // selected text, for every block type) or around each selected line (ftLine). The whole
  // change is one edit: one undo takes it back.
  // - A non-inclusive selection that ends at character 0 of a later line ends at the end of the
  //   line above: selecting whole lines wraps those lines, not the start of the line below them.
  // - An empty caret line gets both texts of a block template.
  // - With no visible selection the caret's whole line is wrapped, where it stands (an old
  //   hidden block's positions are not used).
  // - A tail that would go below the buffer's last line, when that line has no line break,
  //   starts a new line there instead of being glued to the end of the last line.
  // A template that holds nothing but blanks and control characters changes nothing.
  void OnFormat(TObject* sender);
  // The template actions' update handler: enabled exactly while a source editor with at least
  // one view is current, the expert is active and the current file is not a form file
  // (QMOTALib::IsForm: ".dfm" in any case).
  void OnUpdate(TObject* sender);

  // Two editing routines that work line by line (no command uses them). InsertLineBeforeLine
  // moves view 0's edit position to the line and inserts there, at the caret, a line of 100
  // blanks with its line break, then repaints the views. InsertTextAtPos puts each line k of
  // `text` into such a new line before line position.Line + k, at character index
  // position.CharIndex, and answers the number of lines.
  void InsertLineBeforeLine(int line);
  int InsertTextAtPos(const TOTACharPos& position, const String& text);

  // The kind of a template text: ftLine when it holds "%LineOfSelectedBlock%", else ftBlock
  // when it holds "%SelectedBlock%", else ftNone.
  static TFormatToken GetTokenType(const String& text);
  // Splits a template text at its placeholder into the four parts below (all empty when the
  // template holds no placeholder). The split at "%SelectedBlock%" comes after the one at
  // "%LineOfSelectedBlock%" and overwrites it, so in a template holding both it decides the
  // parts. The placeholder line is the first line holding the placeholder; the head is the text
  // of the lines above it, each with its line break; the tail the text of the lines below it;
  // the text before and after are the placeholder line's text left and right of the placeholder.
  void ParseText(const String& text);
  const String& GetTemplateHead() const noexcept { return FTemplateHead; }
  const String& GetTextBefore() const noexcept { return FTextBefore; }
  const String& GetTextAfter() const noexcept { return FTextAfter; }
  const String& GetTemplateTail() const noexcept { return FTemplateTail; }

 protected:
  // Frees the template items and actions as ClearMenus does, and the template list.
  ~TQMCodeFormatExpert() override;

 private:
  class TWatcher;
  void SplitTemplateAt(const String& text, const String& placeholder);
  void ItemFreed(TComponent* component);
  TObjectList* FTemplates = nullptr;
  TMenuItem* FMenuItem = nullptr;
  std::vector<TAction*> FActions;
  TWatcher* FWatcher = nullptr;
  String FTemplateHead;
  String FTextBefore;
  String FTextAfter;
  String FTemplateTail;
};

namespace QMCodeFormat {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallCodeFormat";
inline constexpr const char* RegSection = "CodeFormat";
inline constexpr const char* DisplayName = "Code Format Template";
inline constexpr const char* IconResID = "IDI_CodeFormat";
inline constexpr const char* ActionCaption = "CodeFormat Template";
inline constexpr const char* ActionName = "CodeFormatAction";
inline constexpr const char* ActionHint = "CodeFormat Template";

// The templates' registry layout: the sub-key below the section, the count, and the formats of
// each template's values (numbered from 0).
inline constexpr const char* TemplatesKey = "Templates";
inline constexpr const char* CountValue = "TemplateCount";
inline constexpr const char* DescriptionFormat = "Description%d";
inline constexpr const char* TemplateFormat = "Template%d";
inline constexpr const char* TemplateNameFormat = "TemplateName%d";
inline constexpr const char* HotKeyFormat = "HotKey%d";

// The template commands: item and action names, and the actions' category.
inline constexpr const char* ItemNameFormat = "FormatItem%d";
inline constexpr const char* ActionNameFormat = "FormatAction%d";
inline constexpr const char* ActionCategory = "Quillmate";

// The placeholders of a template text.
inline constexpr const char* LinePlaceholder = "%LineOfSelectedBlock%";
inline constexpr const char* BlockPlaceholder = "%SelectedBlock%";

// Sorts the range first..last (indexes) of a list of templates by TemplateName with the
// locale-aware, case-sensitive comparison (AnsiCompareStr): a quicksort, so the order of equal
// names is not defined. A range of fewer than two templates is left as it is.
void SortTemplates(TObjectList* list, int first, int last);

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do (the
// registry releases the expert).
void Initialize();
void Finalize();
}  // namespace QMCodeFormat
