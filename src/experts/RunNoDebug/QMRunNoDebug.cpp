#include "experts/RunNoDebug/QMRunNoDebug.h"

#include "core/QMBuild.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvOTA.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/Menus.h"
#include "win/ShellApi.h"

QM_DEFINE_CLASS(TQMRunNoDebugExpert)

namespace {
bool EndsWithSeparator(const String& path) {
  return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The action of the IDE's own menu item for the command, or null when the IDE has no such
// item or the item carries no action. QuillmateC5 never adopts the IDE's action, so its build
// does not call it.
[[maybe_unused]] TAction* FindIDEAction() {
  TMainMenu* menu = TOTA::GetMainMenu();
  TComponent* owner = menu ? menu->GetOwner() : nullptr;
  if (!owner) return nullptr;
  auto* item = dynamic_cast<TMenuItem*>(owner->FindComponent(QMRunNoDebug::IDEMenuItemName));
  return item ? dynamic_cast<TAction*>(item->GetAction()) : nullptr;
}
}  // namespace

TQMRunNoDebugExpert::TQMRunNoDebugExpert() {
  TAction* adopted = nullptr;
  if constexpr (QMBuild::IsIDE6) adopted = FindIDEAction();
  if (!adopted) {
    UseOwnAction();
    return;
  }
  TAction* own = FAction;
  // The shortcut and visibility must be read before SetAction, after which the expert's stored
  // settings act on this action and the IDE's values could no longer be told.
  FAdoptedAlive = adopted->AliveToken();
  FAdoptedShortCut = adopted->GetShortCut();
  FAdoptedVisible = adopted->GetVisible();
  SetAction(adopted);
  // Freed last, when FAction already refers to the adopted action and no longer to this one.
  delete own;
}

TQMRunNoDebugExpert::~TQMRunNoDebugExpert() {
  // The token is null when the expert kept its own action, and reads false once the IDE has freed
  // the adopted one. In both cases FAction must not be touched here.
  if (!FAdoptedAlive || !*FAdoptedAlive) return;
  FAction->SetShortCut(FAdoptedShortCut);
  FAction->SetVisible(FAdoptedVisible);
}

void TQMRunNoDebugExpert::UseOwnAction() {
  FAction->SetCaption(QMRunNoDebug::ActionCaption);
  FAction->SetName(QMRunNoDebug::ActionName);
  FAction->SetHint(QMRunNoDebug::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMRunNoDebugExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMRunNoDebugExpert::OnUpdate));
}

String TQMRunNoDebugExpert::GetRegPath() {
  return QMRunNoDebug::RegSection;
}

String TQMRunNoDebugExpert::GetIDString() {
  return QMRunNoDebug::IDString;
}

String TQMRunNoDebugExpert::GetName() {
  return QMRunNoDebug::DisplayName;
}

String TQMRunNoDebugExpert::GetIconResID() {
  return QMBuild::IsIDE5 ? QMRunNoDebug::IconResID : "";
}

// For /work/demo.bpr, the output folder "out" gives /work/out/demo.exe, and a blank one gives
// /work/demo.exe.
String TQMRunNoDebugExpert::GetProgramFileName(const String& projectFileName,
                                               const String& outputDir) {
  const String program =
      SysUtils::ChangeFileExt(SysUtils::ExtractFileName(projectFileName), QMRunNoDebug::ProgramExt);
  String folder = SysUtils::Trim(outputDir);
  // Returning here for a blank folder also guarantees that folder[0] below has a character to
  // read.
  if (folder.empty()) return SysUtils::ChangeFileExt(projectFileName, QMRunNoDebug::ProgramExt);
  if (folder[0] != '/') folder = SysUtils::ExtractFilePath(projectFileName) + folder;
  if (!EndsWithSeparator(folder)) folder += '/';
  return folder + program;
}

void TQMRunNoDebugExpert::OnExecute(TObject*) {
  IntfPtr<IOTAProject> project = QMOTALib::GetCurrentProject();
  if (!project) return;
  const String fileName = project->GetFileName();
  IntfPtr<IOTAProjectBuilder> builder = project->GetProjectBuilder();
  // Only a build that was needed and failed stops the command; a project without a builder, or one
  // that is up to date, goes straight on to the launch.
  if (builder && builder->GetShouldBuild() && !builder->BuildProject(cmOTAMake, false)) return;

  IntfPtr<IOTAProjectOptions> options = project->GetProjectOptions();
  const String program = GetProgramFileName(
      fileName, QMOTALib::GetProjectOptionValue(options, QMRunNoDebug::OutputDirOption));
  const String params = QMOTALib::GetProjectOptionValue(options, QMRunNoDebug::RunParamsOption);
  // Checked after the build, which may just have created the program.
  if (!SysUtils::FileExists(program)) return;
  ShellApi::ShellExecute(nullptr, "open", program, params, "", SW_SHOWNORMAL);
}

void TQMRunNoDebugExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  IntfPtr<IOTAProject> project = QMOTALib::GetCurrentProject();
  // The project is tested first, since its file name is read further down.
  if (!project || QMOTALib::ProcessRunning()) {
    action->SetEnabled(false);
    return;
  }
  action->SetEnabled(SysUtils::SameText(SysUtils::ExtractFileExt(project->GetFileName()),
                                        QMRunNoDebug::ProjectExt));
}

namespace QMRunNoDebug {
void Initialize() {
  // With the switch off no expert is constructed, so no IDE action is adopted either.
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(
      IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMRunNoDebugExpert)));
}

void Finalize() {}
}  // namespace QMRunNoDebug
