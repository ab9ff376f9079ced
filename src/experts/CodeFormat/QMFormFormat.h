// Unit QMFormFormat: the template manager, in which the code format templates are added, edited
// and deleted and their texts written. The code format expert shows it on a copy of its list.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TButton;
class TFormatTemplate;
class TGroupBox;
class TImageList;
class TLabel;
class TListItem;
class TListView;
class TMemo;
class TMenuItem;
class TObjectList;
class TPageControl;
class TPopupMenu;
class TTabSheet;
class TToolBar;
class TToolButton;

// The list view shows one row per template (caption: name; then description and hot key text),
// kept in caption order, each row's data its template. The memo shows the selected row's text;
// what is typed into it belongs to the row that was selected while it was typed: it goes into
// that row's template when the row is deselected, when the memo is left, and when the dialog
// closes with OK (so a text changed just before OK is never lost, wherever the focus went).
//
// The memo's change mark is set by every change of its text (typing, an inserted placeholder,
// or a program setting the text, as a script playing the user does) and cleared whenever the
// memo is loaded from a template or its text was stored.
//
// The image list has no images in this model: the template actions keep their image indexes
// 0 to 3 all the same.
class TFormFormat : public TForm {
  QM_CLASS(TFormFormat, TForm)
 public:
  explicit TFormFormat(TComponent* owner);
  ~TFormFormat() override;

  // Shows `list` (kept, not owned): one row per template, the first row selected when there is
  // one.
  void SetTemplates(TObjectList* list);
  TObjectList* GetTemplates() const noexcept { return FTemplates; }
  // The row's template; null for no row (or a row whose template went).
  TFormatTemplate* GetTemplate(TListItem* row) const;

  // Rows and the memo.
  void lvTemplatesSelectItem(TObject* sender, TListItem* item, bool selected);
  void memTemplateChange(TObject* sender);
  void memTemplateExit(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);

  // Add: a new template from the template editor (refused when a row already carries its name,
  // ignoring case), appended to the list, its row selected.
  void ActionAddExecute(TObject* sender);
  // Edit: the selected template's name, description and hot key in the template editor. A new
  // name that another row carries (ignoring case) is refused; a change of letter case alone is
  // allowed (the row being edited is not searched). Raises "not assigned template" without a
  // selected row.
  void ActionEditExecute(TObject* sender);
  // Delete, after the confirmation: the memo is unbound from the template first, then the
  // template is removed from the list and freed, then its row is deleted.
  void ActionDeleteExecute(TObject* sender);
  // Edit and Delete are enabled exactly while a row is selected.
  void ActionEditUpdate(TObject* sender);
  // The placeholders: each inserted at the memo's caret (over its selection), the memo focused
  // and marked changed, unless the text already holds it or the other kind (see the messages).
  void ActionBlockExecute(TObject* sender);
  void ActionLineExecute(TObject* sender);
  void ActionCursorExecute(TObject* sender);
  void ActionBackExecute(TObject* sender);
  void btnHelpClick(TObject* sender);

  TGroupBox* gbTemplates = nullptr;
  TLabel* lblTemplates = nullptr;
  TListView* lvTemplates = nullptr;
  TButton* btnAdd = nullptr;
  TButton* btnEdit = nullptr;
  TButton* btnDelete = nullptr;
  TButton* btnPreview = nullptr;
  TPageControl* pcTemplate = nullptr;
  TTabSheet* tsCodes = nullptr;
  TToolBar* tbTemplate = nullptr;
  TToolButton* tbBack = nullptr;
  TToolButton* tbBlock = nullptr;
  TToolButton* tbLine = nullptr;
  TToolButton* tbCursor = nullptr;
  TMemo* memTemplate = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnHelp = nullptr;
  TActionList* alTemplates = nullptr;
  TAction* ActionAdd = nullptr;
  TAction* ActionEdit = nullptr;
  TAction* ActionDelete = nullptr;
  TAction* ActionPreview = nullptr;
  TAction* ActionBack = nullptr;
  TAction* ActionBlock = nullptr;
  TAction* ActionLine = nullptr;
  TAction* ActionCursor = nullptr;
  TPopupMenu* pmTemplate = nullptr;
  TMenuItem* miBlock = nullptr;
  TMenuItem* miLine = nullptr;
  TMenuItem* miBack = nullptr;
  TImageList* ilTemplate = nullptr;

 private:
  // The row of that name other than `except` (names compared ignoring case), or null.
  TListItem* FindRow(const String& name, TListItem* except) const;
  void ShowRow(TListItem* row, TFormatTemplate* item);
  // Stores the memo's text into the row's template when the change mark is set.
  void StoreMemo(TListItem* row);
  // Inserts `placeholder` into the memo, unless its text holds the placeholder already (when
  // `onceMessage` is given: that message is shown) or holds `other` (when given: `bothMessage`).
  void InsertPlaceholder(const char* placeholder, const char* onceMessage, const char* other,
                         const char* bothMessage);
  TObjectList* FTemplates = nullptr;
  bool FMemoChanged = false;
};

namespace QMFormFormat {
inline constexpr const char* STemplateExists = "Template %s already exists";
inline constexpr const char* SNotAssigned = "not assigned template";
inline constexpr const char* SConfirmDelete = "Do you really want to delete current template";
inline constexpr const char* SConfirmCaption = "Warning";
inline constexpr const char* SBlockOnce = "you can only insert %SelectedBlock% one time";
inline constexpr const char* SLineOnce = "you can only insert %LineOfSelectedBlock% one time";
inline constexpr const char* SCursorOnce = "you can only insert %Cursor% one time";
inline constexpr const char* SBothKinds =
    "%LineOfSelectedBlock% and %SelectedBlock% can not exist at the same time";
inline constexpr const char* CursorPlaceholder = "%Cursor%";
inline constexpr const char* BackPlaceholder = "%BackSpace%";
// The help context of the template manager.
inline constexpr int HelpContext = 15;
// The hot key a new template starts with: Alt+A.
inline constexpr int DefaultHotKey = 32833;
}  // namespace QMFormFormat
