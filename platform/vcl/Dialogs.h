// The class library's Dialogs unit: message dialogs, input boxes and the file dialogs. None of
// them shows anything: each asks the host's hooks (QMHostHooks) for the user's answer and, when
// nobody answers, takes the documented default and reports it to the host.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/Forms.h"

QM_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
QM_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
        mbYesToAll, mbHelp)
using TMsgDlgButtons = Set<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

namespace Dialogs {
// A message dialog titled by its type ("Warning", "Error", "Information", "Confirm"; the
// application's title for mtCustom) with the buttons given, in the class library's order (Yes,
// No, OK, Cancel, Abort, Retry, Ignore, All, No to All, Yes to All, Help). Answers the modal
// result of the button chosen; unanswered, the default button: OK when offered, else Yes, else
// Retry, else the first button.
int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
int MessageDlgPos(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                  int x, int y);
// A message box with the application's title and OK alone.
void ShowMessage(const String& msg);
// Asks for a text. InputQuery answers true and changes `value` when the user confirms, false
// (value unchanged) when the user cancels or nobody answers. InputBox answers the text, or the
// default when cancelled.
bool InputQuery(const String& caption, const String& prompt, String& value);
String InputBox(const String& caption, const String& prompt, const String& defaultValue);
}  // namespace Dialogs

// ---------------------------------------------------------------------------------------------
class TCommonDialog : public TComponent {
  QM_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  virtual bool Execute() = 0;
  bool GetCtl3D() const noexcept { return FCtl3D; }
  void SetCtl3D(bool v) noexcept { FCtl3D = v; }
  int GetHelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int v) noexcept { FHelpContext = v; }
  TNotifyEvent GetOnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent e) { FOnShow = e; }
  TNotifyEvent GetOnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent e) { FOnClose = e; }

 protected:
  virtual void DoShow();
  virtual void DoClose();

 private:
  bool FCtl3D = true;
  int FHelpContext = 0;
  TNotifyEvent FOnShow;
  TNotifyEvent FOnClose;
};

QM_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp,
        ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist,
        ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton,
        ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify,
        ofEnableSizing, ofDontAddToRecent, ofForceShowHidden)
using TOpenOptions = Set<TOpenOption>;

// A file dialog. Execute hands the dialog to the host (QMHostHooks::FileDialog), which reads
// Filter, FilterIndex, InitialDir, Title, DefaultExt and Options and answers by filling FileName
// (or Files, for a multi-select) and returning true, or returning false for Cancel. Unanswered,
// the dialog is cancelled and the host is told. After an accepted answer:
//   - a name without extension gets "." + DefaultExt when DefaultExt is set;
//   - Files holds the chosen names (just FileName when the host gave none), FileName the first;
//   - without ofAllowMultiSelect only the first name is kept.
// A cancelled dialog (or one accepted without any name) leaves FileName as it was and Files
// empty.
class TOpenDialog : public TCommonDialog {
  QM_CLASS(TOpenDialog, TCommonDialog)
 public:
  explicit TOpenDialog(TComponent* owner);
  ~TOpenDialog() override;
  bool Execute() override;

  const String& GetDefaultExt() const noexcept { return FDefaultExt; }
  void SetDefaultExt(const String& v) { FDefaultExt = v; }
  const String& GetFileName() const noexcept { return FFileName; }
  void SetFileName(const String& v) { FFileName = v; }
  TStrings* GetFiles() const noexcept { return FFiles; }
  // "Description|*.ext;*.ext2|Description|..." pairs.
  const String& GetFilter() const noexcept { return FFilter; }
  void SetFilter(const String& v) { FFilter = v; }
  // 1-based index of the selected filter pair.
  int GetFilterIndex() const noexcept { return FFilterIndex; }
  void SetFilterIndex(int v) noexcept { FFilterIndex = v; }
  const String& GetInitialDir() const noexcept { return FInitialDir; }
  void SetInitialDir(const String& v) { FInitialDir = v; }
  TOpenOptions GetOptions() const noexcept { return FOptions; }
  void SetOptions(TOpenOptions v) noexcept { FOptions = v; }
  const String& GetTitle() const noexcept { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  // True for a save dialog (the host may answer the two kinds differently).
  virtual bool IsSaveDialog() const { return false; }

 private:
  String FDefaultExt;
  String FFileName;
  TStrings* FFiles;
  String FFilter;
  int FFilterIndex = 1;
  String FInitialDir;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  String FTitle;
};

class TSaveDialog : public TOpenDialog {
  QM_CLASS(TSaveDialog, TOpenDialog)
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  bool IsSaveDialog() const override { return true; }
};
