// Unit QMFrmMisc: the version information enhancement's settings page "Misc.", hosted by the
// configuration dialog on a tab sheet that owns it.
//
// A sunken frame and the group "Version Information Enhancements" hold the check group
// "Include last compiled time into version information" (no frame, unchecked when made) with
// the label "DateTime Format:" and the format combo box cbTimeFormat, enabled only while the
// group is checked; chbAutoinc, "Auto-increment build number for each compilation (Only for
// D6)", which is always disabled (its value is only carried through); and chkSynProductVer,
// "Set Product Version equal to File Version".
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

#include <memory>

class TBevel;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TQMCheckGroupBox;
class TStringList;
class TStrings;

class TFormMisc : public TForm {
  QM_CLASS(TFormMisc, TForm)
 public:
  explicit TFormMisc(TComponent* owner);
  ~TFormMisc() override;

  bool GetAutoIncBuildNo() const;
  void SetAutoIncBuildNo(bool value);
  // The check group's state.
  bool GetIncludeTime() const;
  void SetIncludeTime(bool value);
  bool GetSynProductVer() const;
  void SetSynProductVer(bool value);
  // The combo box's text as it stands, or "yyyy:mm:dd hh:nn:ss" when it is empty or blanks only.
  String GetTimeFormat() const;
  void SetTimeFormat(const String& format);
  // The combo box's list becomes a copy of `formats` (null: empty).
  void SetTimeFormats(TStrings* formats);
  // The page's own list (sorted, letter case ignored, each format once), made a copy of the
  // combo box's list with the combo box's text added when it is not empty or blanks only (as
  // it stands). The page owns the list; it lives as long as the page.
  TStringList* GetTimeFormats();

  TBevel* bvlFrame = nullptr;
  TGroupBox* gbVersionInfo = nullptr;
  TQMCheckGroupBox* cgbIncludeTime = nullptr;
  TLabel* lblTimeFormat = nullptr;
  TComboBox* cbTimeFormat = nullptr;
  TCheckBox* chbAutoinc = nullptr;
  TCheckBox* chkSynProductVer = nullptr;

 private:
  std::unique_ptr<TStringList> FTimeFormats;
};
