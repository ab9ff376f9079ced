/*
 * Fills a popup window with one owner-drawn entry per code format template and moves the selection
 * as the user types the start of a name. SetTemplates borrows the caller's list, sorts it in
 * place, then builds the entries and the window width from it. Each entry carries its template as
 * its object, and both the drawing and the search go through that object. The search text lives in
 * FSearch between keys, with the time of the last key deciding whether the next one extends it.
 */
#include "experts/CodeFormat/QMFormTmplList.h"

#include "core/QMLayouts.h"
#include "experts/CodeFormat/QMCodeFormat.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"
#include "win/Windows.h"

#include <algorithm>

QM_DEFINE_CLASS(TFormTmplList, QM_PUBLISHED_METHOD(TFormTmplList, lbTemplatesDrawItem),
                QM_PUBLISHED_METHOD(TFormTmplList, lbTemplatesKeyPress),
                QM_PUBLISHED_METHOD(TFormTmplList, lbTemplatesDblClick),
                QM_PUBLISHED_METHOD(TFormTmplList, FormDeactivate))

namespace {
QM_EMBED_LAYOUT(qm_layout_QMFormTmplList, "experts/CodeFormat/QMFormTmplList.dfm");

const TResourceRegistration Layouts(
    HInstance, {{RT_RCDATA, "TFORMTMPLLIST", qm_layout_QMFormTmplList,
                 QMLayouts::SizeOf(qm_layout_QMFormTmplList, qm_layout_QMFormTmplList_end)}});

constexpr char Backspace = 8;

// The number of bytes of the last UTF-8 character of a text (its continuation bytes and the
// byte that leads them).
std::size_t LastCharacterSize(const String& text) {
  std::size_t n = text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n - 1]) & 0xC0) == 0x80) --n;
  // With the bytes 61 C3 A9, n stops at 2, on the lead byte C3, and 3 - 2 + 1 = 2 bytes are
  // counted. An empty text gives 0, so the caller may subtract the result from the size without
  // going below zero.
  return n > 0 ? text.size() - n + 1 : text.size();
}
}  // namespace

TFormTmplList::TFormTmplList(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(lbTemplates)});
}

TFormTmplList::~TFormTmplList() = default;

void TFormTmplList::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Assigned, not combined: this replaces the whole style the base has just set, so it must come
  // after the base call.
  params.Style = WS_POPUP | WS_CLIPCHILDREN;
}

void TFormTmplList::SetTemplates(TObjectList* list) {
  FTemplates = list;
  if (!list) return;
  // Must come before the entries are added, since they are added in list order.
  SortObjList(0, list->GetCount() - 1);
  TStrings* items = lbTemplates->GetItems();
  items->Clear();
  int widest = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    TFormatTemplate* item = GetTemplate(i);
    const String text = SysUtils::Format(QMFormTmplList::EntryFormat,
                                         {item->GetDescription(), item->GetTemplateName()});
    items->AddObject(text, item);
    widest = std::max(widest, GetCanvas()->TextWidth(text));
  }
  if (items->GetCount() > 0) lbTemplates->SetItemIndex(0);
  // A widest text of 400 gives 410; one of 200 gives 210 and is raised to 300, as is an empty
  // list.
  SetWidth(std::max(widest + 10, QMFormTmplList::MinWidth));
}

TFormatTemplate* TFormTmplList::GetTemplate(int index) const {
  if (!FTemplates || index < 0 || index >= FTemplates->GetCount()) return nullptr;
  return static_cast<TFormatTemplate*>(FTemplates->GetItem(index));
}

void TFormTmplList::SortObjList(int first, int last) {
  if (FTemplates) QMCodeFormat::SortTemplates(FTemplates, first, last);
}

int TFormTmplList::FindTemplateByPrefix(const String& prefix) const {
  const String wanted = SysUtils::AnsiUpperCase(prefix);
  for (int i = 0; FTemplates && i < FTemplates->GetCount(); ++i) {
    const String name = SysUtils::AnsiUpperCase(GetTemplate(i)->GetTemplateName());
    // A name shorter than the prefix compares unequal; an empty prefix matches the first template.
    if (name.compare(0, wanted.size(), wanted) == 0) return i;
  }
  return -1;
}

void TFormTmplList::lbTemplatesDrawItem(TWinControl*, int index, TRect rect,
                                        TOwnerDrawState state) {
  TCanvas* canvas = lbTemplates->GetCanvas();
  canvas->GetBrush()->SetColor(lbTemplates->GetColor());
  // Set again for every entry, because this handler leaves the canvas font bold and perhaps in the
  // highlight color.
  canvas->SetFont(lbTemplates->GetFont());
  if (state.Contains(odSelected)) {
    canvas->GetBrush()->SetColor(clHighlight);
    canvas->GetFont()->SetColor(clHighlightText);
  }
  canvas->FillRect(rect);
  auto* item = dynamic_cast<TFormatTemplate*>(lbTemplates->GetItems()->GetObject(index));
  if (!item) return;
  canvas->TextOut(rect.Left + 2, rect.Top, item->GetDescription());
  // Bold must be set before TextWidth below, so that the right alignment is worked out from the
  // width actually drawn.
  canvas->GetFont()->SetStyle(canvas->GetFont()->GetStyle() << fsBold);
  const String& name = item->GetTemplateName();
  canvas->TextOut(rect.Right - canvas->TextWidth(name), rect.Top, name);
}

void TFormTmplList::lbTemplatesKeyPress(TObject*, char& key) {
  const DWORD now = Windows::GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from FFFFFF00 to 100 (hex) is
  // 512 ms, still the same search. FKeyed keeps the initial 0 in FLastKey from being taken for the
  // time of a key.
  if (!FKeyed || now - FLastKey >= QMFormTmplList::SearchPause) FSearch.clear();
  FLastKey = now;
  FKeyed = true;
  if (key == Backspace)
    FSearch.resize(FSearch.size() - LastCharacterSize(FSearch));
  else
    FSearch += key;
  key = 0;
  if (FSearch.empty()) {
    if (lbTemplates->GetItems()->GetCount() > 0) lbTemplates->SetItemIndex(0);
    return;
  }
  const int found = FindTemplateByPrefix(FSearch);
  // The unmatched text stays in FSearch, so further keys extend it until Backspace shortens it or
  // a pause clears it.
  if (found < 0) return;
  const int entry = lbTemplates->GetItems()->IndexOfObject(GetTemplate(found));
  if (entry >= 0) lbTemplates->SetItemIndex(entry);
}

void TFormTmplList::lbTemplatesDblClick(TObject*) {
  Close();
}

void TFormTmplList::FormDeactivate(TObject*) {
  Close();
}
