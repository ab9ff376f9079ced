/*
 * Owns a copy of a GIF image and moves a frame index through it on a timer. Loading an image,
 * switching the animation and choosing a frame all end in UpdateTimer, which decides whether the
 * timer runs and for how long. Each tick advances the index, arms the timer again for the new
 * frame and only then reports the change.
 */
#include "thirdparty/GIFCtrl.h"

#include "vcl/ExtCtrls.h"

QM_DEFINE_CLASS(TRxGIFAnimator,
                QM_PUBLISHED_DEFAULT(TRxGIFAnimator, Animate, GetAnimate, SetAnimate, false),
                QM_PUBLISHED_DEFAULT(TRxGIFAnimator, AutoSize, GetAutoSize, SetAutoSize, true),
                QM_PUBLISHED_DEFAULT(TRxGIFAnimator, Center, GetCenter, SetCenter, false),
                QM_PUBLISHED_DEFAULT(TRxGIFAnimator, FrameIndex, GetFrameIndex, SetFrameIndex, 0),
                QM_PUBLISHED(TRxGIFAnimator, Image, GetImage, SetImage),
                QM_PUBLISHED_DEFAULT(TRxGIFAnimator, Transparent, GetTransparent, SetTransparent, false),
                QM_PUBLISHED(TRxGIFAnimator, OnFrameChanged, GetOnFrameChanged, SetOnFrameChanged))

namespace {
const bool registeredClasses = (Classes::RegisterClasses({TRxGIFAnimator::StaticClass()}), true);
}  // namespace

TRxGIFAnimator::TRxGIFAnimator(TComponent* owner)
    : TGraphicControl(owner), FImage(new TGIFImage), FTimer(new TTimer(nullptr)) {
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent(this, &TRxGIFAnimator::TimerTick));
  SetBounds(0, 0, 105, 105);
}

TRxGIFAnimator::~TRxGIFAnimator() {
  // The timer goes first, so that no tick can reach an image already deleted.
  delete FTimer;
  delete FImage;
}

void TRxGIFAnimator::SetImage(TGIFImage* image) {
  if (image && !image->GetEmpty()) {
    FImage->Assign(image);
  } else {
    TGIFImage empty;
    FImage->Assign(&empty);
  }
  // Must come before UpdateTimer: the new image may have fewer frames, and GetFrame raises for an
  // index past the end.
  FFrameIndex = 0;
  if (FAutoSize && !FImage->GetEmpty()) SetBounds(GetLeft(), GetTop(), FImage->GetWidth(), FImage->GetHeight());
  UpdateTimer();
}

void TRxGIFAnimator::SetAnimate(bool animate) {
  if (animate == FAnimate) return;
  FAnimate = animate;
  UpdateTimer();
}

void TRxGIFAnimator::SetAutoSize(bool v) {
  FAutoSize = v;
  if (v && !FImage->GetEmpty()) SetBounds(GetLeft(), GetTop(), FImage->GetWidth(), FImage->GetHeight());
}

void TRxGIFAnimator::SetFrameIndex(int index) {
  int count = FImage->GetCount();
  // An empty image has count 0 but still accepts index 0, the value SetImage leaves behind.
  if (index < 0 || index >= (count > 0 ? count : 1)) TList::Error(RtlConsts::SListIndexError, index);
  if (index == FFrameIndex) return;
  FFrameIndex = index;
  UpdateTimer();
  FrameChanged();
}

TRect TRxGIFAnimator::GetImageRect() const {
  int w = FImage->GetWidth(), h = FImage->GetHeight();
  // An image larger than the control hangs over equally on both sides: width 100 in a control of
  // 50 gives x = -25.
  int x = FCenter ? (GetWidth() - w) / 2 : 0;
  int y = FCenter ? (GetHeight() - h) / 2 : 0;
  return {x, y, x + w, y + h};
}

// The timer runs while there is something to animate, with the current frame's delay.
void TRxGIFAnimator::UpdateTimer() {
  bool run = FAnimate && FImage->GetCount() > 1 && !GetComponentState().Contains(csDestroying);
  if (!run) {
    FTimer->SetEnabled(false);
    return;
  }
  int delay = FImage->GetFrame(FFrameIndex).Delay;
  FTimer->SetEnabled(false);
  FTimer->SetInterval(static_cast<Cardinal>(delay > 0 ? delay : DefaultFrameDelay));
  FTimer->SetEnabled(true);
}

void TRxGIFAnimator::TimerTick(TObject*) {
  int count = FImage->GetCount();
  if (count <= 1) return;
  // Wraps at the end: with 3 frames, index 2 becomes 3 % 3 = 0.
  FFrameIndex = (FFrameIndex + 1) % count;
  UpdateTimer();
  FrameChanged();
}

void TRxGIFAnimator::FrameChanged() {
  if (FOnFrameChanged && !GetComponentState().Contains(csDestroying)) FOnFrameChanged(this);
}
