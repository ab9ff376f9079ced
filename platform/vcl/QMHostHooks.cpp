/*
 * Keeps the process-wide hooks and settles message box answers: AnswerMessageBox asks the
 * MessageBox hook, checks the answer against the offered buttons, and otherwise reports and
 * returns the default button.
 */
#include "vcl/QMHostHooks.h"

#include <algorithm>
#include <string>

namespace {
constexpr const char* AnswerNames[] = {"",      "OK", "Cancel", "Abort",     "Retry",     "Ignore",
                                       "Yes",   "No", "All",    "No to All", "Yes to All"};
}  // namespace

namespace QMHostHooks {

THooks& Hooks() {
  static THooks* hooks = new THooks;  // lives as long as the process
  return *hooks;
}

void Report(const String& line) {
  auto report = Hooks().Report;  // a copy: the hook may replace itself
  if (report) report(line);
}

String AnswerName(int answer) {
  // Index 0 has no name, so 0, a negative number and one beyond the table come out as digits.
  if (answer > 0 && answer < static_cast<int>(std::size(AnswerNames))) return AnswerNames[answer];
  return std::to_string(answer);
}

int AnswerMessageBox(const TMessageBoxRequest& request, const char* kind) {
  int answer = 0;
  // The copy stays callable if the hook is replaced during the call.
  auto hook = Hooks().MessageBox;
  if (hook) answer = hook(request);
  const auto& offered = request.Buttons;
  if (answer != 0 && std::find(offered.begin(), offered.end(), answer) != offered.end())
    return answer;
  Report(String(kind) + " \"" + request.Caption + "\": " + request.Text + " -> " +
         AnswerName(request.DefaultButton) + " (unanswered)");
  return request.DefaultButton;
}

}  // namespace QMHostHooks
