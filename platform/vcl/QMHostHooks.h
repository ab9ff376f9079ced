// The handlers through which the host (qmide) or a test plays the user of the class library
// model: it answers modal forms, message boxes, input boxes, file dialogs and popup menus, and
// is shown the exceptions that reach the application. Each hook has a default, used while it is
// empty, that lets the program go on as if the user had pressed Enter or Escape:
//
//   hook            default when empty (or when the hook declines)              reported
//   ModalStep       the form closes with mrCancel                              yes
//   MessageBox      the box's default button                                   yes
//   InputQuery      cancelled (the value is kept)                              yes
//   FileDialog      cancelled                                                  yes
//   PopupChoice     nothing is chosen                                          no
//   ShowException   "error: <message>" on standard error                       -
//   Report          nothing is printed                                         -
//
// "Reported" means the Report hook receives one line saying what was decided, so the host can
// print it ("modal TFormConfig: unanswered, mrCancel").
#pragma once

#include "rtl/System.h"

#include <vector>

class TCustomForm;
class TOpenDialog;
class TPopupMenu;
class TMenuItem;

namespace QMHostHooks {
// A message box or message dialog waiting for its answer.
struct TMessageBoxRequest {
  String Text;
  String Caption;
  // The answers offered, in the box's order: IDOK .. IDNO, or the modal results mrOk ..
  // mrYesToAll for a message dialog (the numbers agree for the common buttons).
  std::vector<int> Buttons;
  // The answer taken when nobody answers.
  int DefaultButton = 0;
};

struct THooks {
  // One step of a modal loop (see Forms.h): acts on the form, answers false when it has nothing
  // more to do.
  TClosure<bool(TCustomForm* form)> ModalStep;
  // The answer to a message box: one of request.Buttons, or 0 to leave it unanswered (an answer
  // the box does not offer counts as unanswered).
  TClosure<int(const TMessageBoxRequest& request)> MessageBox;
  // An input box: true (after changing `value`) for OK, false for Cancel. `answered` is set to
  // false to leave it unanswered.
  TClosure<bool(const String& caption, const String& prompt, String& value, bool& answered)>
      InputQuery;
  // A file dialog: true (after setting FileName or Files) for OK, false for Cancel; `answered`
  // as above.
  TClosure<bool(TOpenDialog* dialog, bool& answered)> FileDialog;
  // The item the user picks in a popup menu that shows (after its menu loop started), or null.
  TClosure<TMenuItem*(TPopupMenu* menu)> PopupChoice;
  // An exception's message that reached the application.
  TClosure<void(const String& message)> ShowException;
  // A line about a default decision (see above).
  TClosure<void(const String& line)> Report;
};

// The hooks installed now.
THooks& Hooks();

// Reports a line through the Report hook (nothing when it is empty).
void Report(const String& line);

// Asks the MessageBox hook for the answer to `request`; an answer the request does not offer,
// or none, gives its default button, reported as "<kind> "<caption>": <text> -> <answer>
// (unanswered)". Used by Application->MessageBox ("message box") and MessageDlg ("message
// dialog").
int AnswerMessageBox(const TMessageBoxRequest& request, const char* kind);
// The name of an answer ("OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "All",
// "No to All", "Yes to All"), or its number as text.
String AnswerName(int answer);

// Installs hooks for a scope and puts the previous ones back when it ends (for tests).
class TScope {
 public:
  explicit TScope(THooks hooks) : FSaved(Hooks()) { Hooks() = std::move(hooks); }
  TScope() : FSaved(Hooks()) {}
  ~TScope() { Hooks() = std::move(FSaved); }
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;

 private:
  THooks FSaved;
};
}  // namespace QMHostHooks
