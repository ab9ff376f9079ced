// Unit QMFormMainEnh: the main window enhancement's settings page ("MainForm" in the
// configuration dialog): the tools toolbar and the two File menu options, one per build. The
// box of the other build's option is disabled; it still shows and hands back the stored value,
// so an OK in one build keeps the other build's setting.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"


class TBevel;
class TCheckBox;

class TFormMainEnh : public TForm {
  QM_CLASS(TFormMainEnh, TForm)
 public:
  // Reads the layout "TFORMMAINENH" of the library's resources; its creation handler disables
  // the other build's box.
  explicit TFormMainEnh(TComponent* owner);

  void FormCreate(TObject* sender);

  // Each reads and writes its box's checked state.
  bool GetInstallToolbar() const;
  void SetInstallToolbar(bool value);
  bool GetInstallNewMenu() const;
  void SetInstallNewMenu(bool value);
  bool GetMoveNewMenu() const;
  void SetMoveNewMenu(bool value);

  TBevel* bvlFrame = nullptr;
  TCheckBox* ckbToolbar = nullptr;
  TCheckBox* chkNewMenu = nullptr;
  TCheckBox* chkMoveMenu = nullptr;
};
