/*
 * Takes the word at the caret, or else the one near it, and hands it to the IDE's own editor
 * search, which moves the caret to the next hit. The constructor ties OnExecute and OnUpdate to
 * the action made by the base class, and Initialize registers the expert only when its install
 * switch is on. The expert keeps no state between runs: each run sets its search options again and
 * starts from the cursor.
 */
#include "experts/WarpSearch/QMWarpSearch.h"

#include "ideaccess/QMOTALib.h"
#include "ideaccess/dvOTA.h"
#include "ota/ToolsAPI.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"

QM_DEFINE_CLASS(TQMWarpSearchExpert)

TQMWarpSearchExpert::TQMWarpSearchExpert() {
  FAction->SetCaption(QMWarpSearch::ActionCaption);
  FAction->SetName(QMWarpSearch::ActionName);
  FAction->SetHint(QMWarpSearch::ActionHint);
  FAction->SetOnExecute(TNotifyEvent(this, &TQMWarpSearchExpert::OnExecute));
  FAction->SetOnUpdate(TNotifyEvent(this, &TQMWarpSearchExpert::OnUpdate));
}

String TQMWarpSearchExpert::GetRegPath() {
  return QMWarpSearch::RegSection;
}

String TQMWarpSearchExpert::GetIDString() {
  return String();
}

String TQMWarpSearchExpert::GetName() {
  return QMWarpSearch::DisplayName;
}

String TQMWarpSearchExpert::GetIconResID() {
  return QMWarpSearch::IconResID;
}

void TQMWarpSearchExpert::OnExecute(TObject*) {
  String word = SysUtils::Trim(TOTA::GetWordAtCaret());
  // Both lookups are trimmed, so a result made only of blanks counts as no word and falls through
  // to the next step.
  if (word.empty()) word = SysUtils::Trim(TOTA::GetWordNearCaret());
  if (word.empty()) {
    Dialogs::ShowMessage(QMWarpSearch::SBlankSearch);
    return;
  }
  IntfPtr<IOTAEditView> view = QMOTALib::GetTopMostEditView();
  if (!view) return;
  IntfPtr<IOTAEditPosition> position = view->GetPosition();
  if (!position) return;
  IntfPtr<IOTASearchOptions> options = position->GetSearchOptions();
  // SearchAgain takes no arguments and works from these options, so they must be set before it is
  // called.
  options->SetCaseSensitive(false);
  options->SetWordBoundary(true);
  options->SetSearchText(word);
  options->SetDirection(sdForward);
  options->SetFromCursor(true);
  if (!position->SearchAgain()) {
    // Past the last occurrence: from the top again. The word stands at least where the caret
    // was, so this search has a hit whatever the first one found.
    position->Move(1, 1);
    position->SearchAgain();
  }
  QMOTALib::RefreshViews();
}

void TQMWarpSearchExpert::OnUpdate(TObject* sender) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // Disabled first, so that the early return below leaves the action off.
  action->SetEnabled(false);
  if (!QMOTALib::GetCurrentSourceEditor() || TOTA::GetEditViewCount() <= 0) return;
  action->SetEnabled(!QMOTALib::IsForm(QMOTALib::GetCurrentFile()));
}

namespace QMWarpSearch {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMExpert(
      IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMWarpSearchExpert)));
}

void Finalize() {}
}  // namespace QMWarpSearch
