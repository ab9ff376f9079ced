// Unit QMEditEnhCfg: the code editor enhancement's settings page, hosted on the "Editor" tab of
// the configuration dialog's "IDE Enhancements" page.
//
// Its properties read and write the check boxes' states; the enhancement fills them when it
// makes the page and reads them back when the dialog is confirmed. The Delphi-only "find
// implementation" option is shown disabled and stored nowhere.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TBevel;
class TCheckBox;
class TGroupBox;

class TFormEditorCfg : public TForm {
  QM_CLASS(TFormEditorCfg, TForm)
 public:
  // Reads the layout "TFORMEDITORCFG" of the library's resources.
  explicit TFormEditorCfg(TComponent* owner);

  bool GetBreakpointMenu() const;
  void SetBreakpointMenu(bool value);
  bool GetSelectAllMenu() const;
  void SetSelectAllMenu(bool value);
  bool GetDblClickClose() const;
  void SetDblClickClose(bool value);
  bool GetExploreFile() const;
  void SetExploreFile(bool value);
  // Only the user's click on the box runs chkPersistBookmarkClick; this setter asks nothing.
  bool GetPersistBookmark() const;
  void SetPersistBookmark(bool value);
  bool GetFindImplMenu() const;
  void SetFindImplMenu(bool value);

  // Disables the Delphi-only option.
  void FormCreate(TObject* sender);
  // When the box has just become checked while the IDE's desktop auto-save is off: asks
  // whether to switch auto-save on (OK: on; Cancel: the box is unchecked again). With
  // auto-save on, or when the box was unchecked, nothing is asked.
  void chkPersistBookmarkClick(TObject* sender);

  TBevel* bvlFrame = nullptr;
  TGroupBox* gbMenu = nullptr;
  TCheckBox* ckbSelectAll = nullptr;
  TCheckBox* ckbBreakpoint = nullptr;
  TCheckBox* ckbImpl = nullptr;
  TCheckBox* chkExplore = nullptr;
  TGroupBox* gbOther = nullptr;
  TCheckBox* ckbDblClickClose = nullptr;
  TCheckBox* chkPersistBookmark = nullptr;
};

namespace QMEditEnhCfg {
inline constexpr const char* SAskAutoSave =
    "Persistent Bookmarks need turn on  Tools | Environment Options... | Preferences | Auto Save "
    "Options | Project Desktop Option, do you want to turn on auto save desktop option?";
inline constexpr const char* SAskCaption = "Warning";
}  // namespace QMEditEnhCfg
