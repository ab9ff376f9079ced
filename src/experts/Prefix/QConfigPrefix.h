// Unit QConfigPrefix: the prefix expert's configuration dialog. The user sets the three options
// and edits the prefix table against the component classes installed in the IDE, and saves or
// loads the table as a prefix file (".pre": plain text, one "class=prefix" line per class).
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

#include <memory>

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TLabel;
class TListView;
class TOpenDialog;
class TQMCheckGroupBox;
class TREEdit;
class TSaveDialog;
class TStringList;
class TStrings;

// The dialog keeps a table of its own (class=prefix lines). The list shows every installed
// class, in caption order, with its prefix from that table where it has one, and after them the
// table's classes that are not installed. Rows are edited in the list; the table is rebuilt from
// the rows (GetUpdPrefixList) whenever the dialog closes, with OK or Cancel alike, so after the
// dialog has closed the table is its result. Loading a file merges it into the table (not into
// the rows) and fills the list again.
class TFormConfigPrefix : public TForm {
  QM_CLASS(TFormConfigPrefix, TForm)
 public:
  explicit TFormConfigPrefix(TComponent* owner);
  ~TFormConfigPrefix() override;

  // The three options, through the dialog's check boxes (AutoPrefix: the group box's caption).
  bool GetAutoPopSuggestDlg() const;
  void SetAutoPopSuggestDlg(bool value);
  bool GetAutoPrefix() const;
  void SetAutoPrefix(bool value);
  bool GetPopPrefixDefine() const;
  void SetPopPrefixDefine(bool value);

  // Copies `list` (null: empty) into the dialog's table and fills the list.
  void SetPrefixList(TStrings* list);
  // The dialog's table.
  TStringList* GetPrefixList() const noexcept { return FPrefixList.get(); }
  // Empties `list` and adds "caption=prefix" for every row, in list order, whose prefix is not
  // blank (the prefix kept as it is).
  void GetUpdPrefixList(TStrings* list) const;
  // Fills the list from the installed classes and the dialog's table (see above).
  void FillListView();

  // The selected row's prefix goes into the prefix edit.
  void lvCompClick(TObject* sender);
  // The edit's text becomes the selected row's prefix; enabled while a row is selected and the
  // edit holds a valid prefix (letters and underscores, at least one).
  void ActionModifyExecute(TObject* sender);
  void ActionModifyUpdate(TObject* sender);
  // Writes the rows' table to a chosen prefix file and tells how many lines it wrote; enabled
  // while the list has a row. A file that cannot be written raises the class library's file
  // error (the dialog stays open, the cursor is restored).
  void ActionSaveExecute(TObject* sender);
  void ActionSaveUpdate(TObject* sender);
  // Merges a chosen prefix file into the dialog's table and fills the list again, then tells
  // how many lines the file had. Prefixes set with "Modify Prefix" since the dialog opened give
  // way to the table's. A file that cannot be read raises as above.
  void btnLoadClick(TObject* sender);
  // The group box's check state is applied again, so that the two options inside it are enabled
  // exactly while "AutoPrefix" is checked.
  void FormShow(TObject* sender);
  // Rebuilds the dialog's table from the rows.
  void FormClose(TObject* sender, TCloseAction& action);

  TQMCheckGroupBox* cgbAutoPrefix = nullptr;
  TCheckBox* ckbPopSuggestDlg = nullptr;
  TCheckBox* chkShowPrefixdef = nullptr;
  TLabel* lblPrefix = nullptr;
  TREEdit* reePrefix = nullptr;
  TButton* btnModify = nullptr;
  TListView* lvComp = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnLoad = nullptr;
  TButton* btnSave = nullptr;
  TOpenDialog* OpenPrefixDialog = nullptr;
  TSaveDialog* SavePrefixDialog = nullptr;
  TActionList* alConfig = nullptr;
  TAction* ActionModify = nullptr;
  TAction* ActionSave = nullptr;

 private:
  std::unique_ptr<TStringList> FPrefixList;
};

namespace QConfigPrefix {
inline constexpr const char* SSaved = "Have saved %d prefixes";
inline constexpr const char* SLoaded = "Have loaded %d prefixes";
inline constexpr const char* SPromptCaption = "Prompt";

// The prefix file reader: `lines` (a prefix file's lines) merged into `table`: classes in both
// take the file's prefix, a class the file gives an empty prefix leaves the table, the file's
// other lines are appended (Qmstrlib::MergeStringList). The number of lines given.
int MergePrefixLines(TStringList* table, TStrings* lines);
// Reads the prefix file (CR LF, CR or LF line breaks) and merges it into `table`; the number of
// lines the file had. A file that cannot be opened raises EFOpenError, the table unchanged.
int LoadPrefixFile(const String& fileName, TStringList* table);
// Writes the table as a prefix file, lines ending with CR LF; the number of lines written.
int SavePrefixFile(const String& fileName, TStrings* table);
}  // namespace QConfigPrefix
