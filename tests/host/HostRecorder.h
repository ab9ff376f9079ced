// A notifier of every kind the IDE model calls, writing one line per call into a log, so that a
// test can check which notifications came and in which order. File names are logged without
// their folders.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"

#include <functional>
#include <vector>

class TRecorder : public TNotifierObject,
                  public virtual IOTAIDENotifier,
                  public virtual IOTAEditorNotifier,
                  public virtual IOTAModuleNotifier,
                  public virtual IOTAFormNotifier,
                  public virtual IOTADebuggerNotifier {
  QM_CLASS(TRecorder, TNotifierObject)
  QM_INTERFACES(IOTAIDENotifier, IOTAEditorNotifier, IOTAModuleNotifier, IOTAFormNotifier,
                IOTADebuggerNotifier)
 public:
  explicit TRecorder(std::vector<String>& log) : Log(log) {}

  void Destroyed() override;
  void Modified() override {}

  void FileNotification(TOTAFileNotification code, const String& fileName, bool& cancel) override;
  void BeforeCompile(const IntfPtr<IOTAProject>& project, bool& cancel) override;
  void AfterCompile(bool succeeded) override;

  void ViewNotification(const IntfPtr<IOTAEditView>& view, TOperation operation) override;
  void ViewActivated(const IntfPtr<IOTAEditView>& view) override;

  bool CheckOverwrite() override { return true; }
  void ModuleRenamed(const String& newName) override;

  void FormActivated() override;
  void FormSaving() override {}
  void ComponentRenamed(TOTAHandle componentHandle, const String& oldName,
                        const String& newName) override;

  void ProcessCreated(const IntfPtr<IOTAProcess>& process) override;
  void ProcessDestroyed(const IntfPtr<IOTAProcess>& process) override;
  void BreakpointAdded(const IntfPtr<IOTABreakpoint>& breakpoint) override;
  void BreakpointDeleted(const IntfPtr<IOTABreakpoint>& breakpoint) override;

  std::vector<String>& Log;
  // Which file notification to cancel (only the opening and closing ones can be).
  int CancelCode = -1;
  // Called at each file notification (after it was logged).
  std::function<void(TOTAFileNotification, const String&)> OnFile;
  // Called inside ComponentRenamed (after it was logged).
  std::function<void()> OnRename;
};

// The same, answering the extended IDE notifier as well.
class TExtendedRecorder : public TRecorder, public virtual IOTAIDENotifier50 {
  QM_CLASS(TExtendedRecorder, TRecorder)
  QM_INTERFACES(IOTAIDENotifier50)
 public:
  explicit TExtendedRecorder(std::vector<String>& log) : TRecorder(log) {}
  using TRecorder::AfterCompile;
  using TRecorder::BeforeCompile;
  void BeforeCompile(const IntfPtr<IOTAProject>& project, bool isCodeInsight,
                     bool& cancel) override;
  void AfterCompile(bool succeeded, bool isCodeInsight) override;
};
