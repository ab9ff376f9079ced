/*
 * Runs the configuration dialog as a round trip: values are copied from the experts manager into
 * list rows, edited there, and written back on OK. The constructor reads the layout, whose
 * creation handler leads to LoadExperts, and that fills the rows, the shortcut records and the
 * enhancement tabs. The action handlers work on the selected row, and btnOKClick walks the rows
 * again by index. FRowShortCuts runs parallel to the rows, so a change to a row's shortcut must
 * update both the record and the visible text.
 */
#include "core/QMConfig.h"

#include "core/QMExpert.h"
#include "core/QMExperts.h"
#include "core/QMShortCut.h"
#include "core/QMUILib.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/ComCtrls.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <memory>

QM_DEFINE_CLASS(TFormConfig, QM_PUBLISHED_METHOD(TFormConfig, FormCreate),
                QM_PUBLISHED_METHOD(TFormConfig, FormShow),
                QM_PUBLISHED_METHOD(TFormConfig, ActionShortCutUpdate),
                QM_PUBLISHED_METHOD(TFormConfig, ActionShortCutExecute),
                QM_PUBLISHED_METHOD(TFormConfig, ActionConfigUpdate),
                QM_PUBLISHED_METHOD(TFormConfig, ActionConfigExecute),
                QM_PUBLISHED_METHOD(TFormConfig, lvExpertsDblClick),
                QM_PUBLISHED_METHOD(TFormConfig, btnOKClick),
                QM_PUBLISHED_METHOD(TFormConfig, ActionHelpExecute))

namespace QMConfig {
// Text for display, which cannot always be turned back into the shortcut: a nameless key 0x00FF
// becomes "$00FF", four hex digits with leading zeros. This is why the dialog keeps the numeric
// value beside the text.
String ShortCutText(TShortCut shortCut) {
  if (shortCut == 0) return SNoShortCut;
  const String text = Menus::ShortCutToText(shortCut);
  // A key the class library has no name for still shows as something: its code.
  return text.empty() ? "$" + SysUtils::IntToHex(static_cast<Integer>(shortCut), 4) : text;
}
}  // namespace QMConfig

TFormConfig::TFormConfig(TComponent* owner) : TForm(owner) {
  // The fields must be bound before the creation handler runs, since LoadExperts uses lvExperts
  // and pcIDE without checking them for null.
  InitInheritedComponent({QM_FIELD(pgcConfig), QM_FIELD(tsExperts), QM_FIELD(gbExperts),
                          QM_FIELD(lvExperts), QM_FIELD(btnConfig), QM_FIELD(btnShortCut),
                          QM_FIELD(tsIDE), QM_FIELD(pcIDE), QM_FIELD(btnOK), QM_FIELD(btnCancel),
                          QM_FIELD(btnHelp), QM_FIELD(ActionList), QM_FIELD(ActionShortCut),
                          QM_FIELD(ActionConfig), QM_FIELD(ActionHelp)});
}

void TFormConfig::FormCreate(TObject*) {
  LoadExperts();
}

void TFormConfig::LoadExperts() {
  TQMExperts* experts = QMExperts::GlobalExperts;
  Assert(experts != nullptr, QMConfig::SGlobalExpertsMissing, QMConfig::UnitName,
         QMConfig::GlobalExpertsCheckLine);

  for (int i = 0; i < experts->GetExpertCount(); ++i) {
    IntfPtr<IInterface> expert = experts->GetExpert(i);
    TListItem* row = lvExperts->GetItems()->Add();
    IntfPtr<IQMEWizard> wizard = IntfCast<IQMEWizard>(expert);
    row->SetCaption(wizard->GetName());
    row->SetChecked(wizard->GetActive());
    IntfPtr<IQMEAction> action;
    // These defaults stand for an expert without a main action; the branch below replaces them.
    TRowShortCut shortCut{0, QMConfig::SNotSupported};
    if (Supports(expert, action)) {
      // An expert that keeps its working shortcut elsewhere (the favorites' add command) tells
      // it through IQMEMenuItem; for the others it is the main action's.
      IntfPtr<IQMEMenuItem> menuItem;
      shortCut.Value =
          Supports(expert, menuItem) ? menuItem->GetShortcut() : action->GetAction()->GetShortCut();
      shortCut.Shown = QMConfig::ShortCutText(shortCut.Value);
    }
    // Added for every row, also where no shortcut is supported. Skipping one would shift the later
    // records, and each following row would be compared with its neighbour's shortcut.
    FRowShortCuts.push_back(shortCut);
    row->GetSubItems()->Add(shortCut.Shown);
  }

  for (int i = 0; i < experts->GetEnhCount(); ++i) {
    IntfPtr<IQMEIDEEnhConfigIntf> config;
    // A skipped enhancement leaves no tab, so a tab's index is not the enhancement's index: if
    // number 0 is skipped, number 1 gets tab 0.
    if (!Supports(experts->GetEnhancement(i), config)) continue;
    auto* sheet = new TTabSheet(pcIDE);
    sheet->SetCaption(config->GetPageCaption());
    sheet->SetPageControl(pcIDE);
    sheet->SetVisible(true);
    // An enhancement without a page of its own gets an empty tab.
    if (TForm* page = config->GetConfigPage(sheet)) QMUILib::MergeForm(sheet, page, alClient, true);
  }
  // With two or more tabs, going to the second one first makes the step to index 0 a real page
  // change, even if the first tab was already active.
  pcIDE->SetActivePageIndex(1);
  pcIDE->SetActivePageIndex(0);
}

void TFormConfig::FormShow(TObject*) {
  pgcConfig->SetActivePage(tsExperts);
}

IntfPtr<IInterface> TFormConfig::SelectedExpert() {
  TListItem* row = lvExperts->GetSelected();
  // A missing manager counts as no selection here, so the update handlers disable their actions
  // instead of raising.
  if (!row || !QMExperts::GlobalExperts) return nullptr;
  return QMExperts::GlobalExperts->GetExpert(row->GetIndex());
}

void TFormConfig::ActionShortCutUpdate(TObject*) {
  IntfPtr<IInterface> expert = SelectedExpert();
  ActionShortCut->SetEnabled(expert && Supports<IQMEAction>(expert) &&
                             !Supports<IQMEConfig2>(expert));
}

void TFormConfig::ActionShortCutExecute(TObject*) {
  TListItem* row = lvExperts->GetSelected();
  IntfPtr<IQMEAction> action;
  if (!row || !Supports(SelectedExpert(), action)) return;
  std::unique_ptr<TFormShortCut> dialog(new TFormShortCut(Application));
  dialog->SetShortCut(RowShortCut(row->GetIndex()));
  if (dialog->ShowModal() != mrOk) return;
  // Value, Shown and the sub-item change together; if the text differed from Shown, RowShortCut
  // would convert the text and ignore Value.
  TRowShortCut& shortCut = FRowShortCuts.at(row->GetIndex());
  shortCut.Value = dialog->GetShortCut();
  shortCut.Shown = QMConfig::ShortCutText(shortCut.Value);
  row->GetSubItems()->Put(0, shortCut.Shown);
}

TShortCut TFormConfig::RowShortCut(int index) {
  TListItem* row = lvExperts->GetItems()->GetItem(index);
  const String text = row->GetSubItems()->GetCount() > 0 ? row->GetSubItems()->Get(0) : String();
  // For a record of 0x00FF shown as "$00FF", the matching text returns 0x00FF, where conversion
  // would give 0. If the text had become "Ctrl+A", the record would be passed over and the
  // conversion would give 0x4041.
  if (index < static_cast<int>(FRowShortCuts.size()) && text == FRowShortCuts[index].Shown)
    return FRowShortCuts[index].Value;
  return Menus::TextToShortCut(text);
}

void TFormConfig::ActionConfigUpdate(TObject*) {
  ActionConfig->SetEnabled(CanConfig());
}

bool TFormConfig::CanConfig() {
  IntfPtr<IInterface> expert = SelectedExpert();
  return expert && Supports<IQMEConfig>(expert);
}

void TFormConfig::ActionConfigExecute(TObject*) {
  IntfPtr<IQMEConfig> config;
  if (!Supports(SelectedExpert(), config)) return;
  Screen->SetCursor(crHourGlass);
  try {
    config->Configure();
  } catch (...) {
    Screen->SetCursor(crDefault);
    throw;
  }
  Screen->SetCursor(crDefault);
}

void TFormConfig::lvExpertsDblClick(TObject*) {
  // The handler is called directly, past the action's enabled state, hence the check here.
  if (CanConfig()) ActionConfigExecute(ActionConfig);
}

void TFormConfig::btnOKClick(TObject*) {
  TQMExperts* experts = QMExperts::GlobalExperts;
  Assert(experts != nullptr, QMConfig::SGlobalExpertsMissing, QMConfig::UnitName,
         QMConfig::GlobalExpertsCheckLine);
  TListItems* rows = lvExperts->GetItems();
  for (int i = 0; i < rows->GetCount(); ++i) {
    TListItem* row = rows->GetItem(i);
    // Relies on the manager still holding the experts in the order LoadExperts found them.
    IntfPtr<IInterface> expert = experts->GetExpert(i);
    IntfPtr<IQMEWizard> wizard;
    const bool isWizard = Supports(expert, wizard);
    if (isWizard) wizard->SetActive(row->GetChecked());
    IntfPtr<IQMEAction> action;
    if (Supports(expert, action)) {
      const TShortCut shortCut = RowShortCut(i);
      TAction* expertAction = action->GetAction();
      // The table comes before the action: if this raises, the action keeps its old shortcut,
      // although the active flag has already been set.
      experts->GetActionManager()->UpdateShortCut(expertAction->GetName(), shortCut);
      expertAction->SetShortCut(shortCut);
    }
    // Comes last for the row, so the expert saves with its new active flag and shortcut in place.
    if (isWizard) wizard->SaveSettings();
  }
  for (int i = 0; i < experts->GetEnhCount(); ++i) {
    IntfPtr<IQMEWizard> wizard;
    if (Supports(experts->GetEnhancement(i), wizard)) wizard->SaveSettings();
  }
  SetModalResult(mrOk);
}

void TFormConfig::ActionHelpExecute(TObject*) {
  int context = QMConfig::OtherPageHelpContext;
  if (pgcConfig->GetActivePage() == tsExperts) {
    context = QMConfig::ExpertsHelpContext;
  } else if (TTabSheet* page = pcIDE->GetActivePage()) {
    // With the "Editor" tab in front the context becomes 101; a caption not in the table leaves it
    // at 6.
    for (const QMConfig::THelpPage& help : QMConfig::HelpPages)
      if (page->GetCaption() == help.Caption) context = help.Context;
  }
  QMExpert::QMHelpContext(context);
}
