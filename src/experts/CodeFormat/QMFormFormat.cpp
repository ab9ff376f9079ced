/*
 * Lets the user add, edit and delete templates in a list view and write the selected one's text in
 * a memo. Each row carries a pointer to its template in the list given to SetTemplates, and
 * changes go straight into that list. Memo text travels separately: typing only sets FMemoChanged,
 * and StoreMemo writes the text back when the row is deselected, the memo is left or the form
 * closes with OK. The handlers therefore rely on the row, its data pointer and that flag being in
 * step.
 */
#include "experts/CodeFormat/QMFormFormat.h"

#include "core/QMExpert.h"
#include "core/QMLayouts.h"
#include "core/QMUILib.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "experts/CodeFormat/QMFormEditTmpl.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "win/Windows.h"

#include <memory>

QM_DEFINE_CLASS(TFormFormat, QM_PUBLISHED_METHOD(TFormFormat, lvTemplatesSelectItem),
                QM_PUBLISHED_METHOD(TFormFormat, memTemplateChange),
                QM_PUBLISHED_METHOD(TFormFormat, memTemplateExit),
                QM_PUBLISHED_METHOD(TFormFormat, FormCloseQuery),
                QM_PUBLISHED_METHOD(TFormFormat, ActionAddExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionEditExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionDeleteExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionEditUpdate),
                QM_PUBLISHED_METHOD(TFormFormat, ActionBlockExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionLineExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionCursorExecute),
                QM_PUBLISHED_METHOD(TFormFormat, ActionBackExecute),
                QM_PUBLISHED_METHOD(TFormFormat, btnHelpClick))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFormFormat, "experts/CodeFormat/QMFormFormat.dfm");

const TResourceRegistration Layouts(HInstance, {{RT_RCDATA, "TFORMFORMAT", qm_layout_QMFormFormat,
                                                 QMLayouts::SizeOf(qm_layout_QMFormFormat,
                                                                   qm_layout_QMFormFormat_end)}});

// A value of 0 gives an empty column instead of being passed to the shortcut conversion.
String HotKeyText(int hotKey) {
  return hotKey == 0 ? String() : Menus::ShortCutToText(static_cast<TShortCut>(hotKey));
}

bool Holds(const String& text, const char* part) {
  return text.find(part) != String::npos;
}
}  // namespace

TFormFormat::TFormFormat(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(gbTemplates),  QM_FIELD(lblTemplates),  QM_FIELD(lvTemplates),
                          QM_FIELD(btnAdd),       QM_FIELD(btnEdit),       QM_FIELD(btnDelete),
                          QM_FIELD(btnPreview),   QM_FIELD(pcTemplate),    QM_FIELD(tsCodes),
                          QM_FIELD(tbTemplate),   QM_FIELD(tbBack),        QM_FIELD(tbBlock),
                          QM_FIELD(tbLine),       QM_FIELD(tbCursor),      QM_FIELD(memTemplate),
                          QM_FIELD(btnOK),        QM_FIELD(btnCancel),     QM_FIELD(btnHelp),
                          QM_FIELD(alTemplates),  QM_FIELD(ActionAdd),     QM_FIELD(ActionEdit),
                          QM_FIELD(ActionDelete), QM_FIELD(ActionPreview), QM_FIELD(ActionBack),
                          QM_FIELD(ActionBlock),  QM_FIELD(ActionLine),    QM_FIELD(ActionCursor),
                          QM_FIELD(pmTemplate),   QM_FIELD(miBlock),       QM_FIELD(miLine),
                          QM_FIELD(miBack),       QM_FIELD(ilTemplate)});
}

TFormFormat::~TFormFormat() {
  // The rows go with the list view; nothing may be stored into templates on the way.
  FMemoChanged = false;
  // The base class destroys the controls after this body has run, so handlers still attached could
  // be called on a form whose own part is already gone.
  if (lvTemplates) lvTemplates->SetOnSelectItem(nullptr);
  if (memTemplate) memTemplate->SetOnChange(nullptr);
}

// Keeps the pointer without copying the list, so the list must outlive the form's use of it. A
// null list just empties the rows.
void TFormFormat::SetTemplates(TObjectList* list) {
  FTemplates = list;
  TListItems* rows = lvTemplates->GetItems();
  // Each BeginUpdate needs its EndUpdate, so the catch block below repeats it before passing the
  // exception on.
  rows->BeginUpdate();
  try {
    rows->Clear();
    for (int i = 0; list && i < list->GetCount(); ++i) {
      auto* item = static_cast<TFormatTemplate*>(list->GetItem(i));
      TListItem* row = rows->Add();
      row->SetData(item);
      row->SetCaption(item->GetTemplateName());
      row->GetSubItems()->Add(item->GetDescription());
      row->GetSubItems()->Add(HotKeyText(item->GetHotKey()));
    }
  } catch (...) {
    rows->EndUpdate();
    throw;
  }
  rows->EndUpdate();
  // Selecting the first row also fills the memo, by way of lvTemplatesSelectItem.
  if (rows->GetCount() > 0) lvTemplates->SetSelected(rows->GetItem(0));
}

TFormatTemplate* TFormFormat::GetTemplate(TListItem* row) const {
  return row ? static_cast<TFormatTemplate*>(row->GetData()) : nullptr;
}

// Finds a row with this whole caption other than `except`, or null. Each search starts at row i,
// inclusive and without wrapping, so it moves only forward and the loop ends. If `except` is row
// 2, the first search stops there, i becomes 2 and the next search starts at 3.
TListItem* TFormFormat::FindRow(const String& name, TListItem* except) const {
  TListItems* rows = lvTemplates->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i) {
    TListItem* row = lvTemplates->FindCaption(i, name, false, true, false);
    if (!row) return nullptr;
    if (row != except) return row;
    i = row->GetIndex();
  }
  return nullptr;
}

// A row fresh from ActionAddExecute has no sub-items yet, so two are ensured before Put addresses
// indexes 0 and 1.
void TFormFormat::ShowRow(TListItem* row, TFormatTemplate* item) {
  row->SetCaption(item->GetTemplateName());
  TStrings* sub = row->GetSubItems();
  while (sub->GetCount() < 2) sub->Add(String());
  sub->Put(0, item->GetDescription());
  sub->Put(1, HotKeyText(item->GetHotKey()));
}

// Does nothing when the memo is unchanged or the row has no template; the flag is cleared only
// once the text has been stored.
void TFormFormat::StoreMemo(TListItem* row) {
  TFormatTemplate* item = GetTemplate(row);
  if (!FMemoChanged || !item) return;
  item->SetTemplate(memTemplate->GetText());
  FMemoChanged = false;
}

// On deselection the memo still holds the old row's text, so it is stored now, before a selection
// loads another template over it.
void TFormFormat::lvTemplatesSelectItem(TObject*, TListItem* item, bool selected) {
  if (!selected) {
    StoreMemo(item);
    return;
  }
  TFormatTemplate* tmpl = GetTemplate(item);
  memTemplate->SetText(tmpl ? tmpl->GetTemplate() : String());
  // Loading the text can itself raise the change event, so the flag is reset after SetText, not
  // before.
  FMemoChanged = false;
}

void TFormFormat::memTemplateChange(TObject*) {
  FMemoChanged = true;
}

void TFormFormat::memTemplateExit(TObject*) {
  StoreMemo(lvTemplates->GetSelected());
}

// OK can be triggered from the keyboard while the memo keeps the focus, so a pending edit is
// stored here too. With any other result it is not. The close itself is never refused.
void TFormFormat::FormCloseQuery(TObject*, bool&) {
  if (GetModalResult() == mrOk) StoreMemo(lvTemplates->GetSelected());
}

void TFormFormat::ActionAddExecute(TObject*) {
  auto dialog = std::make_unique<TFormEditTemplate>(Application);
  dialog->SetTemplateName(String());
  dialog->SetDescription(String());
  dialog->SetShortCut(QMFormFormat::DefaultHotKey);
  if (dialog->ShowModal() != mrOk) return;
  const String name = dialog->GetTemplateName();
  // A new name is compared with all rows; on a clash the message is shown and the dialog's input
  // is dropped.
  if (FindRow(name, nullptr)) {
    Dialogs::ShowMessage(SysUtils::Format(QMFormFormat::STemplateExists, {name}));
    return;
  }
  auto item = std::make_unique<TFormatTemplate>();
  item->SetDescription(dialog->GetDescription());
  item->SetTemplateName(name);
  item->SetHotKey(dialog->GetShortCut());
  TFormatTemplate* added = item.get();
  // Ownership passes to the list here; `added` stays as the plain pointer the row needs.
  FTemplates->Add(item.release());
  TListItem* row = lvTemplates->GetItems()->Add();
  row->SetData(added);
  ShowRow(row, added);
  // Selected last, because the selection handler reads the template through the row's data. The
  // previous row's edit is stored and the memo becomes empty for the new template.
  lvTemplates->SetSelected(row);
}

void TFormFormat::ActionEditExecute(TObject*) {
  TListItem* row = lvTemplates->GetSelected();
  TFormatTemplate* item = GetTemplate(row);
  if (!item) throw Exception(QMFormFormat::SNotAssigned);
  auto dialog = std::make_unique<TFormEditTemplate>(Application);
  dialog->SetDescription(item->GetDescription());
  dialog->SetTemplateName(item->GetTemplateName());
  dialog->SetShortCut(static_cast<TShortCut>(item->GetHotKey()));
  if (dialog->ShowModal() != mrOk) return;
  // An unchanged name skips the search, so the description or hot key can be edited without a name
  // check.
  const String name = dialog->GetTemplateName();
  // The row being edited is not searched: a change of letter case alone finds no other row.
  if (name != item->GetTemplateName() && FindRow(name, row)) {
    Dialogs::ShowMessage(SysUtils::Format(QMFormFormat::STemplateExists, {name}));
    return;
  }
  item->SetDescription(dialog->GetDescription());
  item->SetTemplateName(name);
  item->SetHotKey(dialog->GetShortCut());
  ShowRow(row, item);
}

void TFormFormat::ActionDeleteExecute(TObject*) {
  if (Application->MessageBox(QMFormFormat::SConfirmDelete, QMFormFormat::SConfirmCaption,
                              MB_OKCANCEL) != IDOK)
    return;
  TListItem* row = lvTemplates->GetSelected();
  TFormatTemplate* item = GetTemplate(row);
  if (!row) return;
  // Unbound first: whatever the row's deselection stores, it stores into no template.
  row->SetData(nullptr);
  // Clearing may raise the change event, hence the flag is reset right after it. The deleted
  // template's unsaved text is dropped.
  memTemplate->Clear();
  FMemoChanged = false;
  if (item && FTemplates) FTemplates->Remove(item);
  row->Delete();
}

// Enables the sending action only while a row is selected; a sender that is not an action is
// ignored.
void TFormFormat::ActionEditUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (action) action->SetEnabled(lvTemplates->GetSelected() != nullptr);
}

// Inserts a placeholder unless the text already rules it out. A null `onceMessage` allows repeats,
// a null `other` means no placeholder excludes this one. With "%SelectedBlock%" in the memo,
// asking for the line placeholder passes the first check and stops at the second with
// `bothMessage`. The leading percent sign keeps the searches apart: "%SelectedBlock%" is not found
// inside "%LineOfSelectedBlock%".
void TFormFormat::InsertPlaceholder(const char* placeholder, const char* onceMessage,
                                    const char* other, const char* bothMessage) {
  const String text = memTemplate->GetText();
  if (onceMessage && Holds(text, placeholder)) {
    Dialogs::ShowMessage(onceMessage);
    return;
  }
  if (other && Holds(text, other)) {
    Dialogs::ShowMessage(bothMessage);
    return;
  }
  QMUILib::InsertTextToMemo(memTemplate, placeholder);
  // (Only a dialog that is shown can give its memo the focus.)
  if (GetVisible() && memTemplate->CanFocus()) memTemplate->SetFocus();
  // Set explicitly, so that storing the text does not depend on the insertion raising the change
  // event.
  FMemoChanged = true;
}

void TFormFormat::ActionBlockExecute(TObject*) {
  InsertPlaceholder(QMCodeFormat::BlockPlaceholder, QMFormFormat::SBlockOnce,
                    QMCodeFormat::LinePlaceholder, QMFormFormat::SBothKinds);
}

void TFormFormat::ActionLineExecute(TObject*) {
  InsertPlaceholder(QMCodeFormat::LinePlaceholder, QMFormFormat::SLineOnce,
                    QMCodeFormat::BlockPlaceholder, QMFormFormat::SBothKinds);
}

// Limited to one per template, but free to stand beside either block placeholder.
void TFormFormat::ActionCursorExecute(TObject*) {
  InsertPlaceholder(QMFormFormat::CursorPlaceholder, QMFormFormat::SCursorOnce, nullptr, nullptr);
}

// With all three checks' arguments null, this one may be inserted any number of times.
void TFormFormat::ActionBackExecute(TObject*) {
  InsertPlaceholder(QMFormFormat::BackPlaceholder, nullptr, nullptr, nullptr);
}

void TFormFormat::btnHelpClick(TObject*) {
  QMExpert::QMHelpContext(QMFormFormat::HelpContext);
}
