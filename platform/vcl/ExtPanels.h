// The panels and bevels of the class library's ExtCtrls unit (included by vcl/ExtCtrls.h, whose
// timer is the core's): TCustomPanel/TPanel and TBevel.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

QM_ENUM(TPanelBevel, bvNone, bvLowered, bvRaised, bvSpace)
using TBevelWidth = int;
using TBorderWidth = int;
QM_ENUM(TBevelStyle, bsLowered, bsRaised)
QM_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)

// A panel: a container with a caption and bevels. Its children are aligned inside its border
// and bevels: BorderWidth, then BevelWidth for each of BevelOuter and BevelInner that is not
// bvNone, in from every side (and 1 more for a bsSingle border style).
class TCustomPanel : public TCustomControl {
  QM_CLASS(TCustomPanel, TCustomControl)
 public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment GetAlignment() const noexcept { return FAlignment; }
  void SetAlignment(TAlignment v) noexcept { FAlignment = v; }
  TPanelBevel GetBevelInner() const noexcept { return FBevelInner; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel GetBevelOuter() const noexcept { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel v);
  TBevelWidth GetBevelWidth() const noexcept { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth v);
  TBorderWidth GetBorderWidth() const noexcept { return FBorderWidth; }
  void SetBorderWidth(TBorderWidth v);
  TBorderStyle GetBorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  bool GetFullRepaint() const noexcept { return FFullRepaint; }
  void SetFullRepaint(bool v) noexcept { FFullRepaint = v; }
  bool GetLocked() const noexcept { return FLocked; }
  void SetLocked(bool v) noexcept { FLocked = v; }

 protected:
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;

 private:
  void Relayout();
  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  TBorderWidth FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FFullRepaint = true;
  bool FLocked = false;
};

class TPanel : public TCustomPanel {
  QM_CLASS(TPanel, TCustomPanel)
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// A bevel: a frame or line drawn on the parent.
class TBevel : public TGraphicControl {
  QM_CLASS(TBevel, TGraphicControl)
 public:
  explicit TBevel(TComponent* owner);

  TBevelShape GetShape() const noexcept { return FShape; }
  void SetShape(TBevelShape v) noexcept { FShape = v; }
  TBevelStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TBevelStyle v) noexcept { FStyle = v; }

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

namespace ExtCtrls {
// Registers the panel and bevel classes with the component stream reader (done once when the
// platform library loads).
void RegisterPanelClasses();
}  // namespace ExtCtrls
