/*
 * Lays out and paints panels and bevels. A change to a panel's border or bevels goes through
 * Relayout, which realigns the children inside the rectangle that AdjustClientRect shrinks.
 * Painting uses the control's own canvas, and a bevel draws just the edges its shape asks for.
 */
#include "vcl/ExtPanels.h"

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // This replaces the inherited style set as a whole, whereas TBevel below adds to it.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                csOpaque, csDoubleClicks, csReplicatable});
  SetBounds(GetLeft(), GetTop(), 185, 41);
}

void TCustomPanel::Relayout() {
  // While a layout is being read the properties arrive one by one, so realigning waits.
  if (!GetComponentState().Contains(csLoading)) Realign();
}

void TCustomPanel::SetBevelInner(TPanelBevel v) {
  if (FBevelInner == v) return;
  FBevelInner = v;
  Relayout();
}

void TCustomPanel::SetBevelOuter(TPanelBevel v) {
  if (FBevelOuter == v) return;
  FBevelOuter = v;
  Relayout();
}

void TCustomPanel::SetBevelWidth(TBevelWidth v) {
  // Widths below 1 become 1 before the comparison, so setting 0 on a panel of width 1 changes
  // nothing.
  if (v < 1) v = 1;
  if (FBevelWidth == v) return;
  FBevelWidth = v;
  Relayout();
}

void TCustomPanel::SetBorderWidth(TBorderWidth v) {
  if (v < 0) v = 0;
  if (FBorderWidth == v) return;
  FBorderWidth = v;
  Relayout();
}

void TCustomPanel::SetBorderStyle(TBorderStyle v) {
  if (FBorderStyle == v) return;
  FBorderStyle = v;
  RecreateWnd();
  // Going to or from bsSingle changes the inset by 1, so the children must be aligned again.
  Relayout();
}

void TCustomPanel::AdjustClientRect(TRect& rect) {
  inherited::AdjustClientRect(rect);
  // Adds up one inset for all four sides; bvSpace counts like a drawn bevel. With BorderWidth 2,
  // BevelWidth 3, both bevels and bsSingle it is 2 + 3 + 3 + 1 = 9, so an area of 185 by 41
  // shrinks to 167 by 23.
  int inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  if (FBorderStyle == bsSingle) inset += 1;
  rect.Left += inset;
  rect.Top += inset;
  rect.Right -= inset;
  rect.Bottom -= inset;
}

void TCustomPanel::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  canvas->GetBrush()->SetColor(GetColor());
  canvas->FillRect(GetClientRect());
  const String text = GetText();
  if (text.empty()) return;
  const int w = canvas->TextWidth(text);
  // Text 45 wide on a panel 185 wide is centred at (185 - 45) / 2 = 70. Text wider than the panel
  // gets a negative x when centred or right-aligned and starts left of the edge.
  const int x = FAlignment == taLeftJustify    ? 0
                : FAlignment == taRightJustify ? GetWidth() - w
                                               : (GetWidth() - w) / 2;
  canvas->TextOut(x, (GetHeight() - canvas->TextHeight(text)) / 2, text);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(GetControlStyle() + TControlStyle{csReplicatable});
  SetBounds(GetLeft(), GetTop(), 50, 50);
}

void TBevel::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->GetPen()->SetColor(FStyle == bsLowered ? clBtnShadow : clBtnHighlight);
  switch (FShape) {
    case bsBox:
    case bsFrame:
      canvas->FrameRect({0, 0, GetWidth(), GetHeight()});
      break;
    case bsTopLine:
      canvas->MoveTo(0, 0);
      canvas->LineTo(GetWidth(), 0);
      break;
    case bsBottomLine:
      // The last row inside the control is Height - 1, which is 49 at the initial size of 50; the
      // right line uses Width - 1 likewise.
      canvas->MoveTo(0, GetHeight() - 1);
      canvas->LineTo(GetWidth(), GetHeight() - 1);
      break;
    case bsLeftLine:
      canvas->MoveTo(0, 0);
      canvas->LineTo(0, GetHeight());
      break;
    case bsRightLine:
      canvas->MoveTo(GetWidth() - 1, 0);
      canvas->LineTo(GetWidth() - 1, GetHeight());
      break;
    case bsSpacer:
      break;
  }
}

QM_DEFINE_CLASS(TCustomPanel)
QM_DEFINE_CLASS(TPanel,
                QM_PUBLISHED(TPanel, Alignment, GetAlignment, SetAlignment),
                QM_PUBLISHED(TPanel, BevelInner, GetBevelInner, SetBevelInner),
                QM_PUBLISHED(TPanel, BevelOuter, GetBevelOuter, SetBevelOuter),
                QM_PUBLISHED(TPanel, BevelWidth, GetBevelWidth, SetBevelWidth),
                QM_PUBLISHED(TPanel, BorderWidth, GetBorderWidth, SetBorderWidth),
                QM_PUBLISHED(TPanel, BorderStyle, GetBorderStyle, SetBorderStyle),
                QM_PUBLISHED(TPanel, FullRepaint, GetFullRepaint, SetFullRepaint),
                QM_PUBLISHED(TPanel, Locked, GetLocked, SetLocked))
QM_DEFINE_CLASS(TBevel,
                QM_PUBLISHED(TBevel, Shape, GetShape, SetShape),
                QM_PUBLISHED(TBevel, Style, GetStyle, SetStyle))

namespace ExtCtrls {
void RegisterPanelClasses() {
  Classes::RegisterClasses({TPanel::StaticClass(), TBevel::StaticClass()});
}
}  // namespace ExtCtrls

namespace {
// Registration when the platform library loads (function-local statics only, so the order of
// static initialisation across files does not matter).
[[maybe_unused]] const bool Registered = (ExtCtrls::RegisterPanelClasses(), true);
}  // namespace
