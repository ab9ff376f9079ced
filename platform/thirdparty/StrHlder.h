// The RX pack's string holder, TStrHolder: a non-visual component that keeps a list of lines
// in a form's layout, for code that needs a fixed list (the items of a drop-down, say).
//
// Its lines are the published string list Strings; a layout gives them as
// "Strings.Strings = ( ... )". Setting Strings copies the lines of the list given.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

class TStrHolder : public TComponent {
  QM_CLASS(TStrHolder, TComponent)
 public:
  explicit TStrHolder(TComponent* owner);
  ~TStrHolder() override;

  TStrings* GetStrings() const noexcept { return FStrings; }
  void SetStrings(TStrings* value);

 private:
  TStringList* FStrings;
};
