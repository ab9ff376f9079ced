// The AAFont pack's scrolling text, TAAScrollText, with its named fonts and labels.
//
// The text is Lines, one row per line, written in the pack's markup: a tag in angle brackets
// names a font label (the row's font from there on), an alignment label ("Left", "Center",
// "Right": the alignment from there on) or a text label (replaced by its text: the application's
// title, the date, the time, the registered owner and organization, which the model's machine
// does not have, or a custom text). Tags match label names ignoring case; a tag that names no
// label stays in the text as it is. Fonts and alignment carry over to the following rows.
//
// Nothing is drawn: the control computes its rows (GetRows) with their heights, each its font's
// text height (the model's metric) enlarged by RowPitch percent, and scrolls them upwards on a
// timer of the class library while Active: every ScrollDelay ms the text moves ScrollStep
// pixels (GetScrollPos, from 0, when the text's top stands at the bottom edge, to the control's
// height plus the text's, when the text has left at the top); then it rests RepeatDelay ms and
// starts again from 0. The effects (shadow, gradient, blur, outline, alpha) are kept for the
// layouts that set them.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <vector>

class TTimer;

QM_ENUM(TAAAlignment, aaLeft, aaCenter, aaRight)
QM_ENUM(TAAGradientStyle, gsLeftToRight, gsRightToLeft, gsTopToBottom, gsBottomToTop)
QM_ENUM(TAALabelStyle, lsLeftJustify, lsCenter, lsRightJustify, lsRegOwner, lsRegOrganization,
        lsAppTitle, lsDate, lsTime, lsCustom)

class TAAShadow : public TPersistent {
  QM_CLASS(TAAShadow, TPersistent)
 public:
  void Assign(TPersistent* source) override;
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v) noexcept { FEnabled = v; }
  TColor GetColor() const noexcept { return FColor; }
  void SetColor(TColor v) noexcept { FColor = v; }
  int GetOffsetX() const noexcept { return FOffsetX; }
  void SetOffsetX(int v) noexcept { FOffsetX = v; }
  int GetOffsetY() const noexcept { return FOffsetY; }
  void SetOffsetY(int v) noexcept { FOffsetY = v; }
  int GetBlur() const noexcept { return FBlur; }
  void SetBlur(int v) noexcept { FBlur = v; }

 private:
  bool FEnabled = false;
  TColor FColor = clBlack;
  int FOffsetX = 2;
  int FOffsetY = 2;
  int FBlur = 0;
};

class TAAGradient : public TPersistent {
  QM_CLASS(TAAGradient, TPersistent)
 public:
  void Assign(TPersistent* source) override;
  bool GetEnabled() const noexcept { return FEnabled; }
  void SetEnabled(bool v) noexcept { FEnabled = v; }
  TAAGradientStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TAAGradientStyle v) noexcept { FStyle = v; }
  TColor GetStartColor() const noexcept { return FStartColor; }
  void SetStartColor(TColor v) noexcept { FStartColor = v; }
  TColor GetEndColor() const noexcept { return FEndColor; }
  void SetEndColor(TColor v) noexcept { FEndColor = v; }

 private:
  bool FEnabled = false;
  TAAGradientStyle FStyle = gsLeftToRight;
  TColor FStartColor = clWhite;
  TColor FEndColor = clBlack;
};

// The effects of a font: its opacity and blur in percent, an outline, a shadow, a gradient.
class TAAEffect : public TPersistent {
  QM_CLASS(TAAEffect, TPersistent)
 public:
  TAAEffect();
  ~TAAEffect() override;
  void Assign(TPersistent* source) override;
  int GetAlpha() const noexcept { return FAlpha; }
  void SetAlpha(int v) noexcept { FAlpha = v; }
  int GetBlur() const noexcept { return FBlur; }
  void SetBlur(int v) noexcept { FBlur = v; }
  bool GetOutline() const noexcept { return FOutline; }
  void SetOutline(bool v) noexcept { FOutline = v; }
  TAAShadow* GetShadow() const noexcept { return FShadow; }
  void SetShadow(TAAShadow* v) { FShadow->Assign(v); }
  TAAGradient* GetGradient() const noexcept { return FGradient; }
  void SetGradient(TAAGradient* v) { FGradient->Assign(v); }

 private:
  int FAlpha = 100;
  int FBlur = 0;
  bool FOutline = false;
  TAAShadow* FShadow;
  TAAGradient* FGradient;
};

// A named font of the markup.
class TAAFontLabel : public TCollectionItem {
  QM_CLASS(TAAFontLabel, TCollectionItem)
 public:
  explicit TAAFontLabel(TCollection* collection);
  ~TAAFontLabel() override;
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override { return FName; }
  const String& GetName() const noexcept { return FName; }
  void SetName(const String& name) { FName = name; }
  TFont* GetFont() const noexcept { return FFont; }
  void SetFont(TFont* font) { FFont->Assign(font); }
  TAAEffect* GetEffect() const noexcept { return FEffect; }
  void SetEffect(TAAEffect* effect) { FEffect->Assign(effect); }

 private:
  String FName;
  TFont* FFont;
  TAAEffect* FEffect;
};

class TAAFontLabels : public TCollection {
  QM_CLASS(TAAFontLabels, TCollection)
 public:
  TAAFontLabels() : TCollection(TAAFontLabel::StaticClass()) {}
  TAAFontLabel* GetItem(int index) const { return static_cast<TAAFontLabel*>(TCollection::GetItem(index)); }
  TAAFontLabel* Add(const String& name);
  TAAFontLabel* Find(const String& name) const;  // ignoring case; null when absent
};

// A named label of the markup: an alignment or a text.
class TAAUserLabel : public TCollectionItem {
  QM_CLASS(TAAUserLabel, TCollectionItem)
 public:
  explicit TAAUserLabel(TCollection* collection) : TCollectionItem(collection) {}
  void Assign(TPersistent* source) override;
  String GetDisplayName() const override { return FName; }
  const String& GetName() const noexcept { return FName; }
  void SetName(const String& name) { FName = name; }
  TAALabelStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TAALabelStyle style) noexcept { FStyle = style; }
  // The text of a custom label.
  const String& GetText() const noexcept { return FText; }
  void SetText(const String& text) { FText = text; }

 private:
  String FName;
  TAALabelStyle FStyle = lsCustom;
  String FText;
};

class TAAUserLabels : public TCollection {
  QM_CLASS(TAAUserLabels, TCollection)
 public:
  TAAUserLabels() : TCollection(TAAUserLabel::StaticClass()) {}
  TAAUserLabel* GetItem(int index) const { return static_cast<TAAUserLabel*>(TCollection::GetItem(index)); }
  TAAUserLabel* Add(const String& name, TAALabelStyle style, const String& text = String());
  TAAUserLabel* Find(const String& name) const;  // ignoring case; null when absent
};

// One row of the text as shown: the markup applied.
struct TAARow {
  String Text;
  String FontLabel;  // the font label in force, "" for the control's own font
  TAAAlignment Alignment = aaLeft;
  int Height = 0;
  friend bool operator==(const TAARow&, const TAARow&) = default;
};

class TAAScrollText : public TGraphicControl {
  QM_CLASS(TAAScrollText, TGraphicControl)
 public:
  // The pack's own labels, which a new control has: the three alignments and the texts the pack
  // fills in.
  explicit TAAScrollText(TComponent* owner);
  ~TAAScrollText() override;

  // Scrolling runs while Active (not in a designer).
  bool GetActive() const noexcept { return FActive; }
  void SetActive(bool active);
  TStrings* GetLines() const noexcept { return FLines; }
  void SetLines(TStrings* lines) { FLines->Assign(lines); }
  // Milliseconds per step (at least 1) and pixels per step (at least 1).
  int GetScrollDelay() const noexcept { return FScrollDelay; }
  void SetScrollDelay(int ms);
  int GetScrollStep() const noexcept { return FScrollStep; }
  void SetScrollStep(int pixels) noexcept { FScrollStep = pixels < 1 ? 1 : pixels; }
  // The rest between two passes, in ms (0: none).
  int GetRepeatDelay() const noexcept { return FRepeatDelay; }
  void SetRepeatDelay(int ms) noexcept { FRepeatDelay = ms < 0 ? 0 : ms; }
  // The space added to each row, in percent of its font's text height.
  int GetRowPitch() const noexcept { return FRowPitch; }
  void SetRowPitch(int percent) noexcept { FRowPitch = percent < 0 ? 0 : percent; }
  TAAFontLabels* GetFonts() const noexcept { return FFonts; }
  void SetFonts(TAAFontLabels* fonts) { FFonts->Assign(fonts); }
  TAAUserLabels* GetLabels() const noexcept { return FLabels; }
  void SetLabels(TAAUserLabels* labels) { FLabels->Assign(labels); }
  // The effects of the control's own font.
  TAAEffect* GetEffect() const noexcept { return FEffect; }
  void SetEffect(TAAEffect* effect) { FEffect->Assign(effect); }

  // Starts the text again from the bottom edge (and the timer's count with it).
  void ReStart();
  int GetScrollPos() const noexcept { return FScrollPos; }
  std::vector<TAARow> GetRows() const;
  int GetTextHeight() const;

 private:
  void TimerTick(TObject* sender);
  void UpdateTimer();
  bool FActive = true;
  TStrings* FLines;
  int FScrollDelay = 60;
  int FScrollStep = 1;
  int FRepeatDelay = 2000;
  int FRowPitch = 20;
  TAAFontLabels* FFonts;
  TAAUserLabels* FLabels;
  TAAEffect* FEffect;
  TTimer* FTimer;
  int FScrollPos = 0;
  bool FResting = false;  // between two passes, waiting RepeatDelay
};
