/*
 * Keeps one checked state in step across the group box, its caption check box and the controls
 * inside. A click on the check box and a change from code both end in SetChecked, which spreads
 * the state to the children and repaints. Painting also copies state, caption and font to the
 * check box and places it, so the check box follows the stored value.
 */
#include "core/QMCheckGroupBox.h"

#include "rtl/Classes.h"
#include "rtl/TypInfo.h"
#include "vcl/Graphics.h"

QM_DEFINE_CLASS(THackCheckBox)
QM_DEFINE_CLASS(TQMCheckGroupBox, QM_PUBLISHED(TQMCheckGroupBox, Caption, GetCaption, SetCaption),
                QM_PUBLISHED_DEFAULT(TQMCheckGroupBox, Checked, GetChecked, SetChecked, true),
                QM_PUBLISHED_DEFAULT(TQMCheckGroupBox, FrameVisible, GetFrameVisible,
                                     SetFrameVisible, true),
                QM_PUBLISHED(TQMCheckGroupBox, OnCheckBoxClick, GetOnCheckBoxClick,
                             SetOnCheckBoxClick))

namespace {
// The text whose height measures the caption, and what goes before the caption in the check
// box's rectangle: room for the box itself.
constexpr const char* MeasureText = "Yy";
constexpr const char* CheckRoom = "yy   ";
constexpr int CaptionLeft = 8;
}  // namespace

TQMCheckGroupBox::TQMCheckGroupBox(TComponent* owner) : TCustomGroupBox(owner) {
  FCheckBox = new THackCheckBox(this);
  // Checked is set before the click handler is attached, so construction does not run
  // CheckBoxClick.
  FCheckBox->SetChecked(true);
  FCheckBox->SetOnClick(TNotifyEvent(this, &TQMCheckGroupBox::CheckBoxClick));
  FCheckBox->SetParent(this);
}

void TQMCheckGroupBox::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  SetChildrenEnabled(this, value);
  // The caption check box is a child too and was just disabled with the rest; left so, the user
  // could not check the box again.
  FCheckBox->SetEnabled(true);
  RepaintNow();
  Realign();
}

void TQMCheckGroupBox::SetFrameVisible(bool value) {
  FFrameVisible = value;
  RepaintNow();
  Realign();
}

void TQMCheckGroupBox::SetCaption(const String& caption) {
  SetText(caption);
  RepaintNow();
  Realign();
}

void TQMCheckGroupBox::SetChildrenEnabled(TControl* control, bool value) {
  auto* container = dynamic_cast<TWinControl*>(control);
  if (!container) return;
  for (int i = 0; i < container->GetControlCount(); ++i) {
    TControl* child = container->GetControl(i);
    if (auto* inner = dynamic_cast<TWinControl*>(child); inner && inner->GetControlCount() > 0)
      SetChildrenEnabled(inner, value);
    child->SetEnabled(value);
  }
}

// The state is applied first, so the handler already finds the children enabled or disabled.
void TQMCheckGroupBox::CheckBoxClick(TObject* sender) {
  SetChecked(FCheckBox->GetChecked());
  if (FOnCheckBoxClick) FOnCheckBoxClick(sender);
}

// SetChecked ignores an unchanged value, so the state is flipped and flipped back: a false from
// the layout goes to true and then false, and the second call disables the children that were
// read.
void TQMCheckGroupBox::Loaded() {
  TCustomGroupBox::Loaded();
  SetChecked(!FChecked);
  SetChecked(!FChecked);
}

void TQMCheckGroupBox::ValidateInsert(TComponent* component) {
  TCustomGroupBox::ValidateInsert(component);
  if (component->InheritsFrom(THackCheckBox::StaticClass())) return;
  if (auto* control = dynamic_cast<TControl*>(component)) control->SetEnabled(FChecked);
}

void TQMCheckGroupBox::RepaintNow() {
  const TComponentState state = GetComponentState();
  if (state.Contains(csLoading) || state.Contains(csDestroying)) return;
  Paint();
}

void TQMCheckGroupBox::Paint() {
  TCanvas* canvas = GetCanvas();
  canvas->SetFont(GetFont());
  // The frame's top edge runs through the middle of the caption's line. With h = 13 in a 200 by
  // 100 box the frame is {0, 5, 200, 100}; in 3D the highlight is drawn at {1, 6, 200, 100} and
  // the shadow over it at {0, 5, 199, 99}.
  const int h = canvas->TextHeight(MeasureText);
  if (FFrameVisible) {
    TRect frame{0, h / 2 - 1, GetWidth(), GetHeight()};
    if (GetCtl3D()) {
      ++frame.Left;
      ++frame.Top;
      canvas->GetBrush()->SetColor(clBtnHighlight);
      canvas->FrameRect(frame);
      frame = {frame.Left - 1, frame.Top - 1, frame.Right - 1, frame.Bottom - 1};
      canvas->GetBrush()->SetColor(clBtnShadow);
    } else {
      canvas->GetBrush()->SetColor(clWindowFrame);
    }
    canvas->FrameRect(frame);
  }
  const String caption = GetText();
  if (caption.empty()) return;
  // The single-line rectangle of the text (the model's metric has no reading order of its own):
  // the check box draws the caption, the prefix only reserves room for its box.
  const TRect text{CaptionLeft, 0, CaptionLeft + canvas->TextWidth(CheckRoom + caption), h};
  FCheckBox->SetFont(GetFont());
  FCheckBox->SetCaption(caption);
  // Painting shows the state; it is not the user's click, so it runs no click event.
  FCheckBox->SetClicksDisabled(true);
  FCheckBox->SetChecked(FChecked);
  FCheckBox->SetClicksDisabled(false);
  FCheckBox->SetBoundsRect(text);
}

namespace QMCheckGroupBox {
void Register() {
  Classes::RegisterClass(TQMCheckGroupBox::StaticClass());
}

void Initialize() {
  Classes::RegisterClass(TQMCheckGroupBox::StaticClass());
}

void Finalize() {
  Classes::UnRegisterClass(TQMCheckGroupBox::StaticClass());
}
}  // namespace QMCheckGroupBox
