// The class library's Buttons unit: speed buttons and bitmap buttons.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

QM_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
QM_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
QM_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
QM_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
        bkIgnore, bkAll)
using TNumGlyphs = int;

// A speed button: a button without window, drawn on its parent. With a GroupIndex it stays down
// once pressed: setting Down (or the user's click) puts every other speed button of the same
// parent and group up; one that is down can only be put up by another of its group unless
// AllowAllUp. The user's click (the mouse button released over it) first changes Down that way,
// then runs Click (the action or OnClick); Click from the program changes nothing else.
class TSpeedButton : public TGraphicControl {
  QM_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* owner);
  ~TSpeedButton() override;

  bool GetAllowAllUp() const noexcept { return FAllowAllUp; }
  void SetAllowAllUp(bool v);
  int GetGroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int v);
  bool GetDown() const noexcept { return FDown; }
  void SetDown(bool v);
  bool GetFlat() const noexcept { return FFlat; }
  void SetFlat(bool v) noexcept { FFlat = v; }
  // The glyph: owned; SetGlyph copies.
  TBitmap* GetGlyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* glyph);
  TNumGlyphs GetNumGlyphs() const noexcept { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs v) noexcept { FNumGlyphs = v < 1 ? 1 : v > 4 ? 4 : v; }
  TButtonLayout GetLayout() const noexcept { return FLayout; }
  void SetLayout(TButtonLayout v) noexcept { FLayout = v; }
  int GetMargin() const noexcept { return FMargin; }
  void SetMargin(int v) noexcept { FMargin = v; }
  int GetSpacing() const noexcept { return FSpacing; }
  void SetSpacing(int v) noexcept { FSpacing = v; }
  bool GetTransparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) noexcept { FTransparent = v; }
  TButtonState GetState() const noexcept { return FState; }

  void WndProc(TMessage& message) override;

 protected:
  TControlActionLink* CreateActionLink() override;
  void ActionChange(TObject* sender, bool checkDefaults) override;

 private:
  friend class TSpeedButtonActionLink;
  void UpdateExclusive();
  bool FAllowAllUp = false;
  int FGroupIndex = 0;
  bool FDown = false;
  bool FFlat = false;
  TBitmap* FGlyph;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  bool FTransparent = true;
  TButtonState FState = bsUp;
  bool FPressed = false;
};

// Links a speed button's Down to its action's Checked (and its GroupIndex to the action's).
class TSpeedButtonActionLink : public TControlActionLink {
  QM_CLASS(TSpeedButtonActionLink, TControlActionLink)
 public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool value) override;
  void SetGroupIndex(int value) override;

 private:
  TSpeedButton* Button() const;
};

// A push button with a glyph. Kind gives a standard button its caption, modal result and
// Default/Cancel (a caption the layout gives is kept): bkOK "OK" mrOk (Default), bkCancel
// "Cancel" mrCancel (Cancel), bkYes "&Yes" mrYes (Default), bkNo "&No" mrNo (Cancel), bkAbort
// "Abort", bkRetry "&Retry", bkIgnore "&Ignore", bkAll "&All" with their results, bkHelp
// "&Help" and bkClose "&Close" with none; a bkClose button's click closes its form.
class TBitBtn : public TButton {
  QM_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* owner);
  ~TBitBtn() override;

  TBitmap* GetGlyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* glyph);
  TBitBtnKind GetKind() const noexcept { return FKind; }
  void SetKind(TBitBtnKind kind);
  TButtonLayout GetLayout() const noexcept { return FLayout; }
  void SetLayout(TButtonLayout v) noexcept { FLayout = v; }
  int GetMargin() const noexcept { return FMargin; }
  void SetMargin(int v) noexcept { FMargin = v; }
  TNumGlyphs GetNumGlyphs() const noexcept { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs v) noexcept { FNumGlyphs = v < 1 ? 1 : v > 4 ? 4 : v; }
  int GetSpacing() const noexcept { return FSpacing; }
  void SetSpacing(int v) noexcept { FSpacing = v; }
  TButtonStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TButtonStyle v) noexcept { FStyle = v; }

  void Click() override;

 private:
  TBitmap* FGlyph;
  TBitBtnKind FKind = bkCustom;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  TNumGlyphs FNumGlyphs = 1;
  int FSpacing = 4;
  TButtonStyle FStyle = bsAutoDetect;
};

namespace Buttons {
// Registers the unit's classes with the component stream reader (done once when the platform
// library loads).
void RegisterClasses();
}  // namespace Buttons
