// Unit QMInspEnhCfg: the object inspector enhancement's settings page "Object Inspector" of the
// configuration dialog: whether the edit commands (Cut, Copy, Paste, Delete) and the undo
// commands (Undo, Redo) go into the inspector's popup menu.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TBevel;
class TCheckBox;

class TFormInspCfg : public TForm {
  QM_CLASS(TFormInspCfg, TForm)
 public:
  // Reads the layout "TFORMINSPCFG": both boxes unchecked.
  explicit TFormInspCfg(TComponent* owner);

  // The boxes' checked states.
  bool GetAddEditMenu() const;
  void SetAddEditMenu(bool value);
  bool GetAddUndoMenu() const;
  void SetAddUndoMenu(bool value);

  TBevel* Bevel1 = nullptr;
  TCheckBox* ckbEditMenu = nullptr;
  TCheckBox* ckbUndoMenu = nullptr;
};
