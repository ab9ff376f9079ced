/*
 * Answers message, input and file dialogs by asking the host's hooks instead of drawing anything.
 * The message functions build a request holding text, caption, button results and a default, and
 * return what AnswerMessageBox gives. InputQuery and TOpenDialog::Execute call their hook directly
 * and treat a missing or declined answer as Cancel, which they report. Execute fires OnShow before
 * the hook and OnClose after the names are settled, so handlers can prepare the dialog and read
 * its final state.
 */
#include "vcl/Dialogs.h"

#include "vcl/QMHostHooks.h"

#include <vector>

// The defaults listed equal the field initialisers in the header (Ctl3D true, HelpContext 0,
// FilterIndex 1), so the two places must change together.
QM_DEFINE_CLASS(TCommonDialog, QM_PUBLISHED_DEFAULT(TCommonDialog, Ctl3D, GetCtl3D, SetCtl3D, true),
                QM_PUBLISHED_DEFAULT(TCommonDialog, HelpContext, GetHelpContext, SetHelpContext, 0),
                QM_PUBLISHED(TCommonDialog, OnClose, GetOnClose, SetOnClose),
                QM_PUBLISHED(TCommonDialog, OnShow, GetOnShow, SetOnShow))
QM_DEFINE_CLASS(TOpenDialog, QM_PUBLISHED(TOpenDialog, DefaultExt, GetDefaultExt, SetDefaultExt),
                QM_PUBLISHED(TOpenDialog, FileName, GetFileName, SetFileName),
                QM_PUBLISHED(TOpenDialog, Filter, GetFilter, SetFilter),
                QM_PUBLISHED_DEFAULT(TOpenDialog, FilterIndex, GetFilterIndex, SetFilterIndex, 1),
                QM_PUBLISHED(TOpenDialog, InitialDir, GetInitialDir, SetInitialDir),
                QM_PUBLISHED(TOpenDialog, Options, GetOptions, SetOptions),
                QM_PUBLISHED(TOpenDialog, Title, GetTitle, SetTitle))
QM_DEFINE_CLASS(TSaveDialog)

// The classes a layout may name, registered with the component stream reader when the platform
// loads.
namespace {
// The comma expression turns the call into a bool initialiser, which makes it run during static
// initialisation. TCommonDialog is not listed: its Execute is pure virtual, so no instance of it
// can be made.
const bool registeredClasses = (Classes::RegisterClasses({TOpenDialog::StaticClass(), TSaveDialog::StaticClass()}), true);
}  // namespace

namespace {

// The buttons of a message dialog in the class library's order, with the modal result each
// gives (Help closes nothing and answers nothing).
struct DialogButton {
  TMsgDlgBtn Button;
  TModalResult Result;
};
constexpr DialogButton DialogButtons[] = {
    {mbYes, mrYes},       {mbNo, mrNo},           {mbOK, mrOk},          {mbCancel, mrCancel},
    {mbAbort, mrAbort},   {mbRetry, mrRetry},     {mbIgnore, mrIgnore},  {mbAll, mrAll},
    {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll},
};

struct DialogCaption {
  TMsgDlgType Type;
  const char* Caption;
};
// mtCustom has no entry on purpose of the lookup below: CaptionOf falls through to the
// application's title for it.
constexpr DialogCaption DialogCaptions[] = {
    {mtWarning, "Warning"},
    {mtError, "Error"},
    {mtInformation, "Information"},
    {mtConfirmation, "Confirm"},
};

String CaptionOf(TMsgDlgType type) {
  for (const DialogCaption& c : DialogCaptions)
    if (c.Type == type) return c.Caption;
  return Application ? Application->GetTitle() : String();
}

// Tries OK, Yes and Retry in that order, then takes the first offered result. Yes/No/Cancel gives
// mrYes, Abort/Retry/Ignore gives mrRetry, No/Cancel gives mrNo. With Help alone nothing is
// offered, since the table has no Help entry, and the result is mrNone.
TModalResult DefaultOf(TMsgDlgButtons buttons, const std::vector<int>& offered) {
  for (TMsgDlgBtn preferred : {mbOK, mbYes, mbRetry})
    if (buttons.Contains(preferred))
      for (const DialogButton& b : DialogButtons)
        if (b.Button == preferred) return b.Result;
  return offered.empty() ? mrNone : offered.front();
}

// A name without extension (in its last path part) gets ".ext".
String WithDefaultExt(const String& name, const String& ext) {
  if (ext.empty() || name.empty()) return name;
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.rfind('.');
  // The dot counts only after the last slash: "a.b/file" with "txt" becomes "a.b/file.txt", while
  // "report.old" stays. A leading or trailing dot also counts as an extension, so ".profile" and
  // "name." are left alone.
  if (dot != String::npos && (slash == String::npos || dot > slash)) return name;
  return name + "." + ext;
}

}  // namespace

namespace Dialogs {

int MessageDlg(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int /*helpContext*/) {
  QMHostHooks::TMessageBoxRequest request;
  request.Text = msg;
  request.Caption = CaptionOf(type);
  // Walking the table rather than the set fixes the button order, so OK comes before Cancel
  // however the caller wrote them.
  for (const DialogButton& b : DialogButtons)
    if (buttons.Contains(b.Button)) request.Buttons.push_back(b.Result);
  request.DefaultButton = DefaultOf(buttons, request.Buttons);
  return QMHostHooks::AnswerMessageBox(request, "message dialog");
}

int MessageDlgPos(const String& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                  int /*x*/, int /*y*/) {
  return MessageDlg(msg, type, buttons, helpContext);
}

void ShowMessage(const String& msg) { MessageDlg(msg, mtCustom, {mbOK}, 0); }

bool InputQuery(const String& caption, const String& prompt, String& value) {
  auto hook = QMHostHooks::Hooks().InputQuery;
  // The flag starts true when a hook is installed and is handed to it, so a hook that clears it
  // counts as no answer.
  bool answered = static_cast<bool>(hook);
  bool ok = false;
  // The hook edits a copy, so text typed before a Cancel does not reach the caller's value.
  String edited = value;
  if (hook) ok = hook(caption, prompt, edited, answered);
  if (!answered) {
    QMHostHooks::Report("input \"" + caption + "\": " + prompt + " -> Cancel (unanswered)");
    return false;
  }
  if (ok) value = edited;
  return ok;
}

String InputBox(const String& caption, const String& prompt, const String& defaultValue) {
  String value = defaultValue;
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}

}  // namespace Dialogs

// =============================================================================================
void TCommonDialog::DoShow() {
  if (FOnShow) {
    TNotifyEvent handler = FOnShow;
    handler(this);
  }
}

void TCommonDialog::DoClose() {
  if (FOnClose) {
    TNotifyEvent handler = FOnClose;
    handler(this);
  }
}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(new TStringList) {}

TOpenDialog::~TOpenDialog() { delete FFiles; }

bool TOpenDialog::Execute() {
  const String before = FFileName;
  // Names from an earlier run must go before the hook is called, or they would pass for part of
  // the new answer.
  FFiles->Clear();
  DoShow();
  auto hook = QMHostHooks::Hooks().FileDialog;
  bool answered = static_cast<bool>(hook);
  bool ok = false;
  if (hook) ok = hook(this, answered);
  if (!answered) {
    QMHostHooks::Report(String(IsSaveDialog() ? "save dialog" : "open dialog") + " \"" + FTitle +
                        "\": Cancel (unanswered)");
    ok = false;
  }
  if (ok) {
    std::vector<String> names;
    // Names in Files take precedence and empty ones are dropped. A host that just returns true
    // accepts the FileName already present.
    for (int i = 0; i < FFiles->GetCount(); ++i)
      if (!FFiles->Get(i).empty()) names.push_back(FFiles->Get(i));
    if (names.empty() && !FFileName.empty()) names.push_back(FFileName);
    if (!FOptions.Contains(ofAllowMultiSelect) && names.size() > 1) names.resize(1);
    FFiles->Clear();
    for (String& n : names) {
      n = WithDefaultExt(n, FDefaultExt);
      FFiles->Add(n);
    }
    // An accepted dialog without any name chose nothing: it counts as cancelled.
    ok = !names.empty();
    if (ok) FFileName = names.front();
  }
  if (!ok) {
    // Cancelled: the dialog gives nothing back, whatever the answer had filled in.
    FFiles->Clear();
    FFileName = before;
  }
  DoClose();
  return ok;
}
