// Unit QMShortCut: the shortcut dialog, which asks the user for one shortcut.
//
// The caller hands the current shortcut to SetShortCut before showing the dialog modally (the
// hot key control shows it when the dialog opens) and reads GetShortCut after OK. The hot key
// control does not take a key without modifier or with Shift alone: it gives it Alt instead.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TButton;
class TGroupBox;
class THotKey;

class TFormShortCut : public TForm {
  QM_CLASS(TFormShortCut, TForm)
 public:
  // Reads the layout "TFORMSHORTCUT" of the library's resources.
  explicit TFormShortCut(TComponent* owner);

  // The shortcut (a 16-bit key code; 0: none). Setting it also puts it into the hot key
  // control.
  TShortCut GetShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut shortCut);

  // OK: takes the hot key control's shortcut and closes with the OK result.
  void btnOKClick(TObject* sender);

  TGroupBox* gbShortCut = nullptr;
  THotKey* hkHotKey = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;

 private:
  TShortCut FShortCut = 0;
};
