// The RX pack's animated GIF control, unit GIFCtrl: TRxGIFAnimator shows a TGIFImage and, while
// Animate is on, steps through its frames on a timer of the class library, each frame shown
// for its own delay (100 ms for a frame whose file gives none), from the last back to the
// first for ever. An image of one frame does not animate.
#pragma once

#include "rtl/System.h"
#include "thirdparty/RxGIF.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

class TTimer;

class TRxGIFAnimator : public TGraphicControl {
  QM_CLASS(TRxGIFAnimator, TGraphicControl)
 public:
  static constexpr int DefaultFrameDelay = 100;

  explicit TRxGIFAnimator(TComponent* owner);
  ~TRxGIFAnimator() override;

  // The control's own copy of the image (so the caller may free its image at once); null or
  // an empty image empties it. The frame index goes back to 0; with AutoSize the control takes
  // the image's size.
  TGIFImage* GetImage() const noexcept { return FImage; }
  void SetImage(TGIFImage* image);
  bool GetAnimate() const noexcept { return FAnimate; }
  void SetAnimate(bool animate);
  bool GetAutoSize() const noexcept { return FAutoSize; }
  void SetAutoSize(bool v);
  // Center: the image is drawn in the middle of the control, else at its top left corner.
  bool GetCenter() const noexcept { return FCenter; }
  void SetCenter(bool v) noexcept { FCenter = v; }
  bool GetTransparent() const noexcept { return FTransparent; }
  void SetTransparent(bool v) noexcept { FTransparent = v; }
  // The frame shown: 0 .. the image's frame count - 1 (0 for an empty image); EListError
  // "List index out of bounds (%d)" outside. Setting it restarts the frame's delay.
  int GetFrameIndex() const noexcept { return FFrameIndex; }
  void SetFrameIndex(int index);
  // Where the image is drawn, in the control's coordinates (Center decides).
  TRect GetImageRect() const;
  // Told after the frame index changed, by the animation or by SetFrameIndex.
  TNotifyEvent GetOnFrameChanged() const { return FOnFrameChanged; }
  void SetOnFrameChanged(TNotifyEvent e) { FOnFrameChanged = e; }

 private:
  void TimerTick(TObject* sender);
  void UpdateTimer();
  void FrameChanged();
  TGIFImage* FImage;
  TTimer* FTimer;
  bool FAnimate = false;
  bool FAutoSize = true;
  bool FCenter = false;
  bool FTransparent = false;
  int FFrameIndex = 0;
  TNotifyEvent FOnFrameChanged;
};
