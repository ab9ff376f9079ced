/*
 * Turns notifier callbacks into short text lines appended to Log, so a test can compare what was
 * called, and in which order, with a list of strings. File names are cut to their last part, which
 * keeps the entries independent of the temporary folder. Where a callback also runs a test's hook,
 * the entry is written first, so anything the hook sets off is logged after its cause.
 */
#include "HostRecorder.h"

#include "rtl/SysUtils.h"

QM_DEFINE_CLASS(TRecorder)
QM_DEFINE_CLASS(TExtendedRecorder)

namespace {
// Indexed by the numeric value of the notification code, so the order here must follow that
// enumeration.
constexpr const char* FileCodes[] = {
    "file opening",         "file opened",          "file closing",
    "default desktop load", "default desktop save", "project desktop load",
    "project desktop save", "package installed",    "package uninstalled",
    "active project changed"};

// A missing view or buffer gives a placeholder, so the notification still leaves an entry.
String ViewFile(const IntfPtr<IOTAEditView>& view) {
  if (!view) return "(no view)";
  IntfPtr<IOTAEditBuffer> buffer = view->GetBuffer();
  return buffer ? SysUtils::ExtractFileName(buffer->GetFileName()) : String("(no buffer)");
}
}  // namespace

void TRecorder::Destroyed() {
  Log.push_back("destroyed");
}

void TRecorder::FileNotification(TOTAFileNotification code, const String& fileName,
                                 bool& cancel) {
  Log.push_back(String(FileCodes[code]) + " " + SysUtils::ExtractFileName(fileName));
  // The flag is only ever set, so a true that came in stays; OnFile runs even after a cancel.
  if (static_cast<int>(code) == CancelCode) cancel = true;
  if (OnFile) OnFile(code, fileName);
}

// The unnamed flag is left as it came; project must not be null.
void TRecorder::BeforeCompile(const IntfPtr<IOTAProject>& project, bool&) {
  Log.push_back("before compile " + SysUtils::ExtractFileName(project->GetFileName()));
}

void TRecorder::AfterCompile(bool succeeded) {
  // String() is needed because two character pointers cannot be added.
  Log.push_back(String("after compile ") + (succeeded ? "true" : "false"));
}

void TRecorder::ViewNotification(const IntfPtr<IOTAEditView>& view, TOperation operation) {
  // Every operation other than opInsert is logged as a removal.
  Log.push_back(String(operation == opInsert ? "view inserted " : "view removed ") +
                ViewFile(view));
}

void TRecorder::ViewActivated(const IntfPtr<IOTAEditView>& view) {
  Log.push_back("view activated " + ViewFile(view));
}

void TRecorder::ModuleRenamed(const String& newName) {
  Log.push_back("module renamed " + SysUtils::ExtractFileName(newName));
}

void TRecorder::FormActivated() {
  Log.push_back("form activated");
}

void TRecorder::ComponentRenamed(TOTAHandle, const String& oldName, const String& newName) {
  // The quotes keep an empty name visible, as in renamed '' 'Button2'.
  Log.push_back("renamed '" + oldName + "' '" + newName + "'");
  if (OnRename) OnRename();
}

void TRecorder::ProcessCreated(const IntfPtr<IOTAProcess>&) {
  Log.push_back("process created");
}

void TRecorder::ProcessDestroyed(const IntfPtr<IOTAProcess>&) {
  Log.push_back("process destroyed");
}

void TRecorder::BreakpointAdded(const IntfPtr<IOTABreakpoint>& breakpoint) {
  Log.push_back("breakpoint added " + SysUtils::ExtractFileName(breakpoint->GetFileName()) + " " +
                SysUtils::IntToStr(breakpoint->GetLineNumber()));
}

void TRecorder::BreakpointDeleted(const IntfPtr<IOTABreakpoint>&) {
  Log.push_back("breakpoint deleted");
}

void TExtendedRecorder::BeforeCompile(const IntfPtr<IOTAProject>& project, bool isCodeInsight,
                                      bool&) {
  // The prefix tells these entries from those of TRecorder's shorter overload.
  Log.push_back("extended before compile " + SysUtils::ExtractFileName(project->GetFileName()) +
                (isCodeInsight ? " code insight" : ""));
}

void TExtendedRecorder::AfterCompile(bool succeeded, bool isCodeInsight) {
  Log.push_back(String("extended after compile ") + (succeeded ? "true" : "false") +
                (isCodeInsight ? " code insight" : ""));
}
