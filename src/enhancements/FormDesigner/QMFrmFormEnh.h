// Unit QMFrmFormEnh: the form designer enhancement's settings page "FormDesigner" of the
// configuration dialog: the copy command's popup item and hot key, and the "Fast Align" submenu.
#pragma once

#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

class TBevel;
class TCheckBox;
class TGroupBox;
class THotKey;
class TLabel;

class TFormEnhCfg : public TForm {
  QM_CLASS(TFormEnhCfg, TForm)
 public:
  // Reads the layout "TFORMENHCFG": both boxes unchecked, the hot key Alt+A; the hot key
  // control refuses keys without a modifier and with Shift alone, and takes Alt in their place.
  explicit TFormEnhCfg(TComponent* owner);

  // "Add Copy Component Name menu to FormDesigner Popup Menu".
  bool GetCopyCompName() const;
  void SetCopyCompName(bool value);
  // The hot key control's value, the class library's shortcut.
  TShortCut GetCopyShortCut() const;
  void SetCopyShortCut(TShortCut value);
  // "Add Fast Align Menuitem to FormDesigner popup menu".
  bool GetFastAlign() const;
  void SetFastAlign(bool value);

  TBevel* Bevel1 = nullptr;
  TGroupBox* gbCopyComp = nullptr;
  TCheckBox* ckbCompName = nullptr;
  TLabel* lblHotKey = nullptr;
  THotKey* hkCopyCompName = nullptr;
  TCheckBox* chkFastAlign = nullptr;
};
