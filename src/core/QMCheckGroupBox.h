// Unit QMCheckGroupBox: a group box whose caption is a check box that enables or disables every
// control inside the box.
//
// The caption check box belongs to the box (owned by it and one of its children, placed over the
// caption when the box paints). Checking it enables every control in the box, nested ones
// included; unchecking disables them; the check box itself always stays enabled. A control put
// into the box takes the box's Checked as its Enabled. Used through form layouts (the prefix
// expert's configuration dialog, the version information settings page).
#pragma once

#include "rtl/System.h"
#include "vcl/StdCtrls.h"

// The caption check box's class: a plain check box, known by its class so that the box can tell
// it from the controls it holds.
class THackCheckBox : public TCheckBox {
  QM_CLASS(THackCheckBox, TCheckBox)
 public:
  explicit THackCheckBox(TComponent* owner) : TCheckBox(owner) {}
};

class TQMCheckGroupBox : public TCustomGroupBox {
  QM_CLASS(TQMCheckGroupBox, TCustomGroupBox)
 public:
  // Makes the caption check box, bound to CheckBoxClick; FrameVisible and Checked are true.
  explicit TQMCheckGroupBox(TComponent* owner);

  bool GetChecked() const noexcept { return FChecked; }
  // A new value: stored, every control inside enabled or disabled by it (SetChildrenEnabled),
  // the caption check box enabled again, the box repainted and realigned. The same value does
  // nothing.
  void SetChecked(bool value);
  bool GetFrameVisible() const noexcept { return FFrameVisible; }
  void SetFrameVisible(bool value);
  // The box's text; setting it repaints (the check box shows it) and realigns.
  String GetCaption() const { return GetText(); }
  void SetCaption(const String& caption);
  TNotifyEvent GetOnCheckBoxClick() const { return FOnCheckBoxClick; }
  void SetOnCheckBoxClick(TNotifyEvent e) { FOnCheckBoxClick = e; }
  THackCheckBox* GetCheckBox() const noexcept { return FCheckBox; }

  // The caption check box was clicked: Checked follows its state, then OnCheckBoxClick runs
  // with the sender.
  virtual void CheckBoxClick(TObject* sender);
  // Sets Enabled of every child of `control` (when it is a windowed control), depth first: a
  // windowed child that has children of its own has them set before itself.
  void SetChildrenEnabled(TControl* control, bool value);

 protected:
  // Applies the Checked read from the layout to the children (it toggles twice).
  void Loaded() override;
  // Draws the frame and places the caption check box over the caption (see the .cpp).
  void Paint() override;
  // A control put into the box (other than a caption check box) takes Checked as Enabled.
  void ValidateInsert(TComponent* component) override;

 private:
  // What the class library's Repaint does at once: paint now (not while the layout is read or
  // the box goes; the model draws nothing, but Paint places the caption check box).
  void RepaintNow();
  THackCheckBox* FCheckBox = nullptr;
  bool FFrameVisible = true;
  bool FChecked = true;
  TNotifyEvent FOnCheckBoxClick;
};

namespace QMCheckGroupBox {
// The component palette page the control is installed on.
inline constexpr const char* PalettePage = "Brandholt";
// Installs the control for a designer: its class becomes known to the component stream reader.
// The add-in does not call it; its unit initialization registers the class (below).
void Register();
// The unit's initialization registers TQMCheckGroupBox with the component stream reader, so that
// the add-in's layouts may hold it; the finalization takes it out again before the library (and
// with it the class) goes.
void Initialize();
void Finalize();
}  // namespace QMCheckGroupBox
