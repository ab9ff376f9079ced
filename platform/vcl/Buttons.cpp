/*
 * Keeps the state of two button kinds: a windowless one that can stay down within a group, and a
 * push button whose kind sets caption, modal result and Default/Cancel. Mouse messages enter
 * TSpeedButton::WndProc, which updates FState and, through SetDown, FDown before the base class
 * gets the message; UpdateExclusive then raises the rest of the group. ActionChange and the action
 * link bring an action's Checked and GroupIndex in through the same setters, lifting FAllowAllUp
 * for the call.
 */
#include "vcl/Buttons.h"

#include "vcl/Forms.h"
#include "vcl/QMControlUtils.h"

#include <vector>

// =============================================================================================
// TSpeedButton

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), FGlyph(new TBitmap) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption,
                                csReplicatable});
  SetBounds(GetLeft(), GetTop(), 23, 22);
}

TSpeedButton::~TSpeedButton() {
  delete FGlyph;
  FGlyph = nullptr;
}

void TSpeedButton::SetGlyph(TBitmap* glyph) { FGlyph->Assign(glyph); }

// Does nothing unless this button is down in a nonzero group. It writes the other buttons' fields
// directly, because their SetDown would refuse to raise a down button while FAllowAllUp is false.
void TSpeedButton::UpdateExclusive() {
  TWinControl* parent = GetParent();
  if (FGroupIndex == 0 || !parent || !FDown) return;
  std::vector<TSpeedButton*> others;
  for (int i = 0; i < parent->GetControlCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
        b && b != this && b->FGroupIndex == FGroupIndex)
      others.push_back(b);
  for (TSpeedButton* b : others) {
    b->FDown = false;
    b->FState = bsUp;
  }
}

void TSpeedButton::SetDown(bool v) {
  // Group 0 has no lasting down state, so SetDown(true) there counts as false.
  if (FGroupIndex == 0) v = false;
  if (v == FDown) return;
  // The one button of a group that is down stays down unless all may be up.
  if (FDown && !FAllowAllUp) return;
  FDown = v;
  FState = v ? bsExclusive : bsUp;
  UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
  if (FGroupIndex == v) return;
  FGroupIndex = v;
  if (v == 0) {
    FDown = false;
    FState = bsUp;
  }
  // A button that joins a group while down wins: the ones already down there go up.
  UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool v) {
  if (FAllowAllUp == v) return;
  FAllowAllUp = v;
  // The whole group shares the setting.
  if (TWinControl* parent = GetParent(); parent && FGroupIndex != 0)
    for (int i = 0; i < parent->GetControlCount(); ++i)
      if (auto* b = dynamic_cast<TSpeedButton*>(parent->GetControl(i));
          b && b->FGroupIndex == FGroupIndex)
        b->FAllowAllUp = v;
}

void TSpeedButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (GetEnabled()) {
        // Remembers that the press began here while enabled; a release without it changes nothing.
        FPressed = true;
        // A button that is already down keeps bsExclusive during the press.
        if (!FDown) FState = bsDown;
      }
      break;
    case WM_LBUTTONUP:
      if (FPressed) {
        FPressed = false;
        const TPoint p{LoWordSigned(message.LParam), HiWordSigned(message.LParam)};
        const bool inside = GetClientRect().Contains(p);
        if (FGroupIndex == 0) {
          FState = bsUp;
        } else if (inside) {
          SetDown(!FDown);
          // Read back from FDown rather than from the wanted value, since SetDown may refuse: the
          // down button of a group stays down without FAllowAllUp.
          FState = FDown ? bsExclusive : bsUp;
        } else {
          FState = FDown ? bsExclusive : bsUp;
        }
      }
      break;
    default:
      break;
  }
  // Comes after the state change, so whatever the base class runs for a release sees the new Down.
  inherited::WndProc(message);
}

TControlActionLink* TSpeedButton::CreateActionLink() { return new TSpeedButtonActionLink(this); }

void TSpeedButton::ActionChange(TObject* sender, bool checkDefaults) {
  inherited::ActionChange(sender, checkDefaults);
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // The group has to be set before Down, because SetDown turns true into false at group 0. With
  // checkDefaults, a button that already has a group keeps it.
  if (!checkDefaults || GetGroupIndex() == 0) SetGroupIndex(action->GetGroupIndex());
  if (!checkDefaults || !GetDown()) {
    // The action's Checked rules, even over a group that must keep one button down.
    const bool saved = FAllowAllUp;
    FAllowAllUp = true;
    SetDown(action->GetChecked());
    FAllowAllUp = saved;
  }
}

TSpeedButton* TSpeedButtonActionLink::Button() const {
  return dynamic_cast<TSpeedButton*>(FClient);
}

bool TSpeedButtonActionLink::IsCheckedLinked() {
  TCustomAction* action = CustomAction();
  TSpeedButton* b = Button();
  // The link holds while Down equals the action's Checked; a button changed on its own drops out.
  return inherited::IsCheckedLinked() && action && b && b->GetDown() == action->GetChecked();
}

bool TSpeedButtonActionLink::IsGroupIndexLinked() {
  TCustomAction* action = CustomAction();
  TSpeedButton* b = Button();
  return inherited::IsGroupIndexLinked() && action && b &&
         b->GetGroupIndex() == action->GetGroupIndex();
}

void TSpeedButtonActionLink::SetChecked(bool value) {
  TSpeedButton* b = Button();
  // Compares with the action's present Checked, so a change gets through only while the action
  // still reports its old value.
  if (!b || !IsCheckedLinked()) return;
  const bool saved = b->FAllowAllUp;
  b->FAllowAllUp = true;
  b->SetDown(value);
  b->FAllowAllUp = saved;
}

void TSpeedButtonActionLink::SetGroupIndex(int value) {
  if (TSpeedButton* b = Button(); b && IsGroupIndexLinked()) b->SetGroupIndex(value);
}

// =============================================================================================
// TBitBtn

namespace {
// What SetKind applies for one kind. The table is indexed by the enum value, so a new kind needs
// its row at the same position: bkCancel is 2 and picks the third row, "Cancel" with mrCancel.
struct TKindInfo {
  const char* Caption;
  int ModalResult;
  bool Default;
  bool Cancel;
};
// Per TBitBtnKind, in its order.
constexpr TKindInfo KindInfo[] = {
    {nullptr, mrNone, false, false},    {"OK", mrOk, true, false},
    {"Cancel", mrCancel, false, true},  {"&Help", mrNone, false, false},
    {"&Yes", mrYes, true, false},       {"&No", mrNo, false, true},
    {"&Close", mrNone, false, false},   {"Abort", mrAbort, false, false},
    {"&Retry", mrRetry, false, false},  {"&Ignore", mrIgnore, false, false},
    {"&All", mrAll, false, false},
};
}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner), FGlyph(new TBitmap) {}

TBitBtn::~TBitBtn() {
  delete FGlyph;
  FGlyph = nullptr;
}

void TBitBtn::SetGlyph(TBitmap* glyph) {
  FGlyph->Assign(glyph);
  // A glyph set by the program makes the button custom but leaves caption and modal result alone.
  // During loading the Kind stays, whichever of the two properties is read first.
  if (!GetComponentState().Contains(csLoading)) FKind = bkCustom;
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  if (kind == FKind) return;
  FKind = kind;
  // Going back to custom keeps what the former kind had set.
  if (kind == bkCustom) return;
  const TKindInfo& info = KindInfo[kind];
  SetDefault(info.Default);
  SetCancel(info.Cancel);
  const bool loading = GetComponentState().Contains(csLoading);
  // While loading, a caption already read wins; later, a new kind replaces the caption.
  if (info.Caption && (!loading || GetCaption().empty())) SetCaption(info.Caption);
  SetModalResult(info.ModalResult);
}

void TBitBtn::Click() {
  // Closing the form replaces the inherited click. Without a parent form the button clicks like an
  // ordinary one.
  if (FKind == bkClose) {
    if (TCustomForm* form = Forms::GetParentForm(this)) {
      form->Close();
      return;
    }
  }
  inherited::Click();
}

// =============================================================================================

QM_DEFINE_CLASS(TSpeedButton,
                QM_PUBLISHED(TSpeedButton, AllowAllUp, GetAllowAllUp, SetAllowAllUp),
                QM_PUBLISHED(TSpeedButton, GroupIndex, GetGroupIndex, SetGroupIndex),
                QM_PUBLISHED(TSpeedButton, Down, GetDown, SetDown),
                QM_PUBLISHED(TSpeedButton, Flat, GetFlat, SetFlat),
                QM_PUBLISHED(TSpeedButton, Glyph, GetGlyph, SetGlyph),
                QM_PUBLISHED(TSpeedButton, Layout, GetLayout, SetLayout),
                QM_PUBLISHED(TSpeedButton, Margin, GetMargin, SetMargin),
                QM_PUBLISHED(TSpeedButton, NumGlyphs, GetNumGlyphs, SetNumGlyphs),
                QM_PUBLISHED(TSpeedButton, Spacing, GetSpacing, SetSpacing),
                QM_PUBLISHED(TSpeedButton, Transparent, GetTransparent, SetTransparent))
QM_DEFINE_CLASS(TSpeedButtonActionLink)
QM_DEFINE_CLASS(TBitBtn,
                QM_PUBLISHED(TBitBtn, Glyph, GetGlyph, SetGlyph),
                QM_PUBLISHED(TBitBtn, Kind, GetKind, SetKind),
                QM_PUBLISHED(TBitBtn, Layout, GetLayout, SetLayout),
                QM_PUBLISHED(TBitBtn, Margin, GetMargin, SetMargin),
                QM_PUBLISHED(TBitBtn, NumGlyphs, GetNumGlyphs, SetNumGlyphs),
                QM_PUBLISHED(TBitBtn, Spacing, GetSpacing, SetSpacing),
                QM_PUBLISHED(TBitBtn, Style, GetStyle, SetStyle))

namespace Buttons {
void RegisterClasses() {
  Classes::RegisterClasses({TSpeedButton::StaticClass(), TBitBtn::StaticClass()});
}
}  // namespace Buttons

namespace {
// Registration when the platform library loads (function-local statics only, so the order of
// static initialisation across files does not matter).
[[maybe_unused]] const bool Registered = (Buttons::RegisterClasses(), true);
}  // namespace
