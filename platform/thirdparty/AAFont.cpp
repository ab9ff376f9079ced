/*
 * Turns lines of angle-bracket markup into measured rows and moves a scroll position over them on
 * a timer. GetRows parses the lines afresh on each call and resolves tags through the two label
 * collections; GetTextHeight sums its row heights, and TimerTick compares that sum with the
 * position to find the end of a pass. FActive, FResting and FScrollPos hold the scrolling state,
 * and code that changes FActive or FResting must then call UpdateTimer, which derives the timer's
 * interval from them. Effects, fonts and labels are copied by value through Assign, so objects are
 * not shared between owners.
 */
#include "thirdparty/AAFont.h"

#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

// The defaults given in these tables repeat the initial values of the fields in the header, for
// example 100 for Alpha and 60 for ScrollDelay, so change both together.
QM_DEFINE_CLASS(TAAShadow, QM_PUBLISHED_DEFAULT(TAAShadow, Enabled, GetEnabled, SetEnabled, false),
                QM_PUBLISHED(TAAShadow, Color, GetColor, SetColor),
                QM_PUBLISHED_DEFAULT(TAAShadow, OffsetX, GetOffsetX, SetOffsetX, 2),
                QM_PUBLISHED_DEFAULT(TAAShadow, OffsetY, GetOffsetY, SetOffsetY, 2),
                QM_PUBLISHED_DEFAULT(TAAShadow, Blur, GetBlur, SetBlur, 0))
QM_DEFINE_CLASS(TAAGradient, QM_PUBLISHED_DEFAULT(TAAGradient, Enabled, GetEnabled, SetEnabled, false),
                QM_PUBLISHED_DEFAULT(TAAGradient, Style, GetStyle, SetStyle, gsLeftToRight),
                QM_PUBLISHED(TAAGradient, StartColor, GetStartColor, SetStartColor),
                QM_PUBLISHED(TAAGradient, EndColor, GetEndColor, SetEndColor))
QM_DEFINE_CLASS(TAAEffect, QM_PUBLISHED_DEFAULT(TAAEffect, Alpha, GetAlpha, SetAlpha, 100),
                QM_PUBLISHED_DEFAULT(TAAEffect, Blur, GetBlur, SetBlur, 0),
                QM_PUBLISHED_DEFAULT(TAAEffect, Outline, GetOutline, SetOutline, false),
                QM_PUBLISHED(TAAEffect, Shadow, GetShadow, SetShadow),
                QM_PUBLISHED(TAAEffect, Gradient, GetGradient, SetGradient))
QM_DEFINE_CLASS(TAAFontLabel, QM_PUBLISHED(TAAFontLabel, Name, GetName, SetName),
                QM_PUBLISHED(TAAFontLabel, Font, GetFont, SetFont),
                QM_PUBLISHED(TAAFontLabel, Effect, GetEffect, SetEffect))
QM_DEFINE_CLASS(TAAFontLabels)
QM_DEFINE_CLASS(TAAUserLabel, QM_PUBLISHED(TAAUserLabel, Name, GetName, SetName),
                QM_PUBLISHED_DEFAULT(TAAUserLabel, Style, GetStyle, SetStyle, lsCustom),
                QM_PUBLISHED(TAAUserLabel, Text, GetText, SetText))
QM_DEFINE_CLASS(TAAUserLabels)
QM_DEFINE_CLASS(TAAScrollText, QM_PUBLISHED_DEFAULT(TAAScrollText, Active, GetActive, SetActive, true),
                QM_PUBLISHED(TAAScrollText, Lines, GetLines, SetLines),
                QM_PUBLISHED_DEFAULT(TAAScrollText, ScrollDelay, GetScrollDelay, SetScrollDelay, 60),
                QM_PUBLISHED_DEFAULT(TAAScrollText, ScrollStep, GetScrollStep, SetScrollStep, 1),
                QM_PUBLISHED_DEFAULT(TAAScrollText, RepeatDelay, GetRepeatDelay, SetRepeatDelay, 2000),
                QM_PUBLISHED_DEFAULT(TAAScrollText, RowPitch, GetRowPitch, SetRowPitch, 20),
                QM_PUBLISHED(TAAScrollText, Fonts, GetFonts, SetFonts),
                QM_PUBLISHED(TAAScrollText, Labels, GetLabels, SetLabels),
                QM_PUBLISHED(TAAScrollText, Effect, GetEffect, SetEffect))

namespace {
// The comma expression discards the result of the call and yields true, which lets the
// registration run as part of static initialisation.
const bool registeredClasses = (Classes::RegisterClasses({TAAScrollText::StaticClass()}), true);

// The labels every new control has.
struct StandardLabel {
  const char* Name;
  TAALabelStyle Style;
};
constexpr StandardLabel StandardLabels[] = {
    {"Left", lsLeftJustify}, {"Center", lsCenter},         {"Right", lsRightJustify},
    {"Owner", lsRegOwner},   {"Organization", lsRegOrganization}, {"AppTitle", lsAppTitle},
    {"Date", lsDate},        {"Time", lsTime},
};

// The text a text label stands for; the model's machine has no registered owner or
// organization.
String LabelText(const TAAUserLabel& label) {
  // Registered owner and organization fall to the default and give an empty text, so their tags
  // vanish from the row. Alignment styles would too, but GetRows handles those before it calls
  // this.
  switch (label.GetStyle()) {
    case lsAppTitle: return Application ? Application->GetTitle() : String();
    case lsDate: return SysUtils::DateToStr(SysUtils::Now());
    case lsTime: return SysUtils::TimeToStr(SysUtils::Now());
    case lsCustom: return label.GetText();
    default: return String();
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
void TAAShadow::Assign(TPersistent* source) {
  // A null source or one of another type fails the cast and is left to the base class; the other
  // Assign methods here follow the same pattern.
  if (auto* s = dynamic_cast<TAAShadow*>(source)) {
    FEnabled = s->FEnabled;
    FColor = s->FColor;
    FOffsetX = s->FOffsetX;
    FOffsetY = s->FOffsetY;
    FBlur = s->FBlur;
    return;
  }
  TPersistent::Assign(source);
}

void TAAGradient::Assign(TPersistent* source) {
  if (auto* g = dynamic_cast<TAAGradient*>(source)) {
    FEnabled = g->FEnabled;
    FStyle = g->FStyle;
    FStartColor = g->FStartColor;
    FEndColor = g->FEndColor;
    return;
  }
  TPersistent::Assign(source);
}

TAAEffect::TAAEffect() : FShadow(new TAAShadow), FGradient(new TAAGradient) {}

TAAEffect::~TAAEffect() {
  delete FShadow;
  delete FGradient;
}

void TAAEffect::Assign(TPersistent* source) {
  if (auto* e = dynamic_cast<TAAEffect*>(source)) {
    FAlpha = e->FAlpha;
    FBlur = e->FBlur;
    FOutline = e->FOutline;
    // The nested objects are copied into, not replaced, because each effect deletes its own shadow
    // and gradient; copying the pointers would free them twice.
    FShadow->Assign(e->FShadow);
    FGradient->Assign(e->FGradient);
    return;
  }
  TPersistent::Assign(source);
}

TAAFontLabel::TAAFontLabel(TCollection* collection)
    : TCollectionItem(collection), FFont(new TFont), FEffect(new TAAEffect) {}

TAAFontLabel::~TAAFontLabel() {
  delete FFont;
  delete FEffect;
}

void TAAFontLabel::Assign(TPersistent* source) {
  if (auto* l = dynamic_cast<TAAFontLabel*>(source)) {
    FName = l->FName;
    FFont->Assign(l->FFont);
    FEffect->Assign(l->FEffect);
    return;
  }
  TCollectionItem::Assign(source);
}

TAAFontLabel* TAAFontLabels::Add(const String& name) {
  // The collection creates items of the class handed to its constructor, which is what makes this
  // cast valid. Names are not checked for duplicates.
  auto* label = static_cast<TAAFontLabel*>(TCollection::Add());
  label->SetName(name);
  return label;
}

TAAFontLabel* TAAFontLabels::Find(const String& name) const {
  // The first match wins, so a later label with the same name in any case is never reached.
  for (int i = 0; i < GetCount(); ++i)
    if (SysUtils::SameText(GetItem(i)->GetName(), name)) return GetItem(i);
  return nullptr;
}

void TAAUserLabel::Assign(TPersistent* source) {
  if (auto* l = dynamic_cast<TAAUserLabel*>(source)) {
    FName = l->FName;
    FStyle = l->FStyle;
    FText = l->FText;
    return;
  }
  TCollectionItem::Assign(source);
}

TAAUserLabel* TAAUserLabels::Add(const String& name, TAALabelStyle style, const String& text) {
  auto* label = static_cast<TAAUserLabel*>(TCollection::Add());
  label->SetName(name);
  label->SetStyle(style);
  label->SetText(text);
  return label;
}

TAAUserLabel* TAAUserLabels::Find(const String& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SysUtils::SameText(GetItem(i)->GetName(), name)) return GetItem(i);
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
TAAScrollText::TAAScrollText(TComponent* owner)
    : TGraphicControl(owner),
      FLines(new TStringList),
      FFonts(new TAAFontLabels),
      FLabels(new TAAUserLabels),
      FEffect(new TAAEffect),
      FTimer(new TTimer(nullptr)) {
  // The list has no text argument, so the text labels among these get theirs from LabelText when
  // the rows are built.
  for (const StandardLabel& l : StandardLabels) FLabels->Add(l.Name, l.Style);
  SetBounds(0, 0, 100, 100);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent(this, &TAAScrollText::TimerTick));
  // Comes last because it may start the timer, which needs the handler and the fields it reads to
  // be in place.
  UpdateTimer();
}

TAAScrollText::~TAAScrollText() {
  // The timer has no owner, so it is freed here, and first, so that no tick can reach the lists
  // deleted after it.
  delete FTimer;
  delete FEffect;
  delete FLabels;
  delete FFonts;
  delete FLines;
}

void TAAScrollText::SetActive(bool active) {
  // Switching off and on again resumes at the old FScrollPos; only ReStart or the end of a rest
  // goes back to 0.
  if (active == FActive) return;
  FActive = active;
  UpdateTimer();
}

void TAAScrollText::SetScrollDelay(int ms) {
  FScrollDelay = ms < 1 ? 1 : ms;
  // Restarts the current wait. During a rest the interval is still the repeat delay, so the rest
  // begins anew.
  UpdateTimer();
}

void TAAScrollText::ReStart() {
  FScrollPos = 0;
  FResting = false;
  UpdateTimer();
}

void TAAScrollText::UpdateTimer() {
  // Stopping first makes the new interval count from now, and leaves the timer off when the
  // control is inactive or being designed.
  FTimer->SetEnabled(false);
  if (!FActive || GetComponentState().Contains(csDesigning)) return;
  // A repeat delay of 0 still waits 1 ms, since it takes a tick to end the rest. A changed repeat
  // delay is picked up at the next call.
  FTimer->SetInterval(static_cast<Cardinal>(FResting ? (FRepeatDelay > 0 ? FRepeatDelay : 1) : FScrollDelay));
  FTimer->SetEnabled(true);
}

void TAAScrollText::TimerTick(TObject*) {
  if (FResting) {
    // Cleared before UpdateTimer, which would otherwise choose the rest interval again. This tick
    // only resets the position; the first step comes one scroll delay later.
    FResting = false;
    FScrollPos = 0;
    UpdateTimer();
    return;
  }
  FScrollPos += FScrollStep;
  // With a height of 100 and two rows of 24 the pass ends at 148. The position is not clamped:
  // steps of 10 stop at 150. The text height is computed anew on each tick, so changed lines count
  // at once.
  if (FScrollPos >= GetHeight() + GetTextHeight()) {
    FResting = true;
    UpdateTimer();
  }
}

std::vector<TAARow> TAAScrollText::GetRows() const {
  std::vector<TAARow> rows;
  // Declared outside the loop so that the font and alignment of one line stay in force for the
  // next.
  const TAAFontLabel* font = nullptr;
  TAAAlignment alignment = aaLeft;
  for (int i = 0; i < FLines->GetCount(); ++i) {
    const String line = FLines->Get(i);
    String text;
    std::size_t pos = 0;
    while (pos < line.size()) {
      std::size_t open = line.find('<', pos);
      std::size_t close = open == String::npos ? String::npos : line.find('>', open + 1);
      // A bracket that is never closed is ordinary text, so the rest of the line is taken as it
      // stands.
      if (close == String::npos) {
        text += line.substr(pos);
        break;
      }
      text += line.substr(pos, open - pos);
      String name = line.substr(open + 1, close - open - 1);
      pos = close + 1;
      // Fonts are searched first, so a font label hides a user label of the same name.
      if (const TAAFontLabel* f = FFonts->Find(name)) {
        font = f;
      } else if (const TAAUserLabel* l = FLabels->Find(name)) {
        switch (l->GetStyle()) {
          case lsLeftJustify: alignment = aaLeft; break;
          case lsCenter: alignment = aaCenter; break;
          case lsRightJustify: alignment = aaRight; break;
          default: text += LabelText(*l);
        }
      } else {
        text += "<" + name + ">";
      }
    }
    // A row has one font and one alignment, those in force at its end: in "a<Big>b" with a font
    // label Big, both letters count as Big. An empty line still gets a row of full height.
    int textHeight = TCanvas::TextHeightOf(font ? font->GetFont() : GetFont());
    // The added space is rounded down: a text height of 13 with a pitch of 20 gives 13 + 260 / 100
    // = 15.
    rows.push_back({text, font ? font->GetName() : String(), alignment,
                    textHeight + textHeight * FRowPitch / 100});
  }
  return rows;
}

int TAAScrollText::GetTextHeight() const {
  int height = 0;
  for (const TAARow& row : GetRows()) height += row.Height;
  return height;
}
