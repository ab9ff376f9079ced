// Unit QMConfig: the configuration dialog, where the user switches tool experts on and off,
// gives them shortcuts, opens an expert's own settings dialog, and edits the settings of every
// IDE enhancement on a page the enhancement supplies.
//
// The dialog reaches the features only through the experts manager (QMExperts::GlobalExperts)
// and the framework's interfaces. Row i of the "Experts" list stands for the tool expert at
// index i of the experts manager; the rows are never sorted, so the position is the link. A
// row's check box holds the expert's active flag, its first sub-item the shortcut as text
// ("None" for none, "Not Supported" for an expert without a main action, "$<hex code>" for a
// key without a name). A row's shortcut is the expert's IQMEMenuItem::GetShortcut when it
// answers that interface (an expert whose working shortcut sits on another action), else its
// main action's; a row nobody changed hands back exactly that value on OK. The "IDE
// Enhancements" page holds one tab per enhancement, hosting the form the enhancement made,
// owned by its tab sheet.
//
// Nothing is applied before OK: then each row goes to its expert (active flag, then shortcut to
// the shortcut table and the action, then its settings are saved), in row order, and then every
// enhancement saves its settings (installing or removing its IDE changes). A failure on the way
// (a row whose action has no line in the shortcut table) leaves the rows before it applied and
// saved, and the dialog open. Cancel applies nothing. Only an expert's own settings dialog,
// opened with "Configure...", takes effect at once, whatever the outcome.
#pragma once

#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

#include <vector>

class TAction;
class TActionList;
class TButton;
class TGroupBox;
class TListItem;
class TListView;
class TPageControl;
class TTabSheet;

class TFormConfig : public TForm {
  QM_CLASS(TFormConfig, TForm)
 public:
  // Reads the layout "TFORMCONFIG" of the library's resources; its creation handler fills the
  // dialog from the experts manager (LoadExperts).
  explicit TFormConfig(TComponent* owner);

  void FormCreate(TObject* sender);
  // One row per tool expert, then one tab per enhancement answering IQMEIDEEnhConfigIntf, the
  // first of them in front. Raises the assertion of unit QMConfig, line 81, "GlobalExperts<>nil"
  // when there is no experts manager.
  void LoadExperts();
  // Brings the "Experts" page to the front.
  void FormShow(TObject* sender);
  // "ShortCut": enabled for a selected row whose expert has a main action and does not manage
  // its shortcuts itself (IQMEConfig2).
  void ActionShortCutUpdate(TObject* sender);
  // Asks for a new shortcut for the selected row (the shortcut dialog, opened at the row's
  // shortcut) and shows it in the row; nothing is applied yet. Does nothing when the
  // row's expert has no main action or no row is selected.
  void ActionShortCutExecute(TObject* sender);
  // "Configure...": enabled when CanConfig.
  void ActionConfigUpdate(TObject* sender);
  // Opens the selected expert's own settings dialog, with the hourglass cursor while it runs
  // (the default cursor comes back also when it raises). Does nothing when CanConfig is false.
  void ActionConfigExecute(TObject* sender);
  // A row is selected and its expert answers IQMEConfig.
  bool CanConfig();
  // A double click on a row configures its expert when it can be configured.
  void lvExpertsDblClick(TObject* sender);
  // Applies every row, then saves every enhancement's settings, then closes with the OK result.
  void btnOKClick(TObject* sender);
  // The help topic of the page in front: context 5 for "Experts"; on "IDE Enhancements" the
  // context of the enhancement page in front, by its caption (QMConfig::HelpPages), else 6.
  void ActionHelpExecute(TObject* sender);

  TPageControl* pgcConfig = nullptr;
  TTabSheet* tsExperts = nullptr;
  TGroupBox* gbExperts = nullptr;
  TListView* lvExperts = nullptr;
  TButton* btnConfig = nullptr;
  TButton* btnShortCut = nullptr;
  TTabSheet* tsIDE = nullptr;
  TPageControl* pcIDE = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
  TButton* btnHelp = nullptr;
  TActionList* ActionList = nullptr;
  TAction* ActionShortCut = nullptr;
  TAction* ActionConfig = nullptr;
  TAction* ActionHelp = nullptr;

 private:
  // The expert of the selected row, or null when no row is selected.
  IntfPtr<IInterface> SelectedExpert();
  // The shortcut row `index` stands for: the one it was filled with or last given through the
  // shortcut dialog while its text is still the one shown for it, so that a row nobody touched
  // keeps its value, also a shortcut whose key has no name; a text put there otherwise is
  // converted back (TextToShortCut: "None", "Not Supported" and unknown texts give 0).
  TShortCut RowShortCut(int index);

  struct TRowShortCut {
    TShortCut Value;
    String Shown;  // the text the row was given for Value
  };
  std::vector<TRowShortCut> FRowShortCuts;  // by row
};

namespace QMConfig {
// The check that the experts manager exists, as the unit and line it is known by.
inline constexpr const char* UnitName = "QMConfig";
inline constexpr int GlobalExpertsCheckLine = 81;
inline constexpr const char* SGlobalExpertsMissing = "GlobalExperts<>nil";

// The shortcut column's texts for an expert without shortcut and one without main action.
inline constexpr const char* SNoShortCut = "None";
inline constexpr const char* SNotSupported = "Not Supported";

// The help contexts of the dialog's pages. An enhancement page is known by its caption
// (compared exactly); any other, or none, gives OtherPageHelpContext.
struct THelpPage {
  const char* Caption;
  int Context;
};
inline constexpr THelpPage HelpPages[] = {
    {"MainForm", 102},     {"Editor", 101}, {"Object Inspector", 103},
    {"FormDesigner", 104}, {"Misc.", 105},
};
inline constexpr int ExpertsHelpContext = 5;
inline constexpr int OtherPageHelpContext = 6;

// The shortcut column's text of a shortcut: the class library's text form, "None" for 0.
String ShortCutText(TShortCut shortCut);
}  // namespace QMConfig
