// The property rule dialog: the grid from the rules and back, OK and Save while cells are
// blank, the grid's keys, and loading and saving rule files; and the expert's Configure.
#include "experts/PropCorrection/QMCorPropCfg.h"

#include "core/QMExpert.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "experts/PropCorrection/QMFrmCorProp.h"
#include "rtl/Classes.h"
#include "src/core/CoreFixture.h"
#include "src/experts/PropRules.h"
#include "thirdparty/AdvGrid.h"
#include "thirdparty/StrHlder.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/Messages.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Turns each rule into one line so that whole lists can be compared and a mismatch is readable,
// for example "off TEdit Font.Color <> '1.5' Warn 'x'". The two values stand in quotes so that an
// empty one or a stray blank shows. The compare operator and the action index their text tables
// directly.
std::vector<String> Describe(TObjectList& list) {
  std::vector<String> lines;
  for (int i = 0; i < list.GetCount(); ++i) {
    // The cast is unchecked, so the list may hold nothing but TPropDef objects.
    const auto* r = static_cast<const TPropDef*>(list.GetItem(i));
    lines.push_back(String(r->GetActive() ? "on " : "off ") + r->GetCompName() + " " +
                    r->GetPropName() + " " + QMCorProp::CompareStr[r->GetCompare()] + " '" +
                    r->GetValue() + "' " + QMCorProp::ActionStr[r->GetAction()] + " '" +
                    r->GetToValue() + "'");
  }
  return lines;
}

// Answers file dialogs with the next queued file name (an empty queue cancels).
class TFileAnswers {
 public:
  TFileAnswers() {
    // Starts from the hooks in force, so only the file dialog hook is replaced.
    QMHostHooks::THooks hooks = QMHostHooks::Hooks();
    hooks.FileDialog = [this](TOpenDialog* dialog, bool& answered) {
      // Set before the queue is looked at, so a cancel from an empty queue counts as an answer
      // too.
      answered = true;
      if (Names.empty()) return false;
      dialog->SetFileName(Names.front());
      Names.erase(Names.begin());
      return true;
    };
    FScope = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }
  std::vector<String> Names;

 private:
  // Declared after Names and so destroyed first: the hook reads the queue through this object,
  // which must stay where it is while the scope lives.
  std::unique_ptr<QMHostHooks::TScope> FScope;
};

}  // namespace

// Runs the dialog without showing it. A test fills Rules, calls UpdateView to bring them into the
// grid, edits cells or sends keys, then executes an action and reads the outcome from Rules, the
// very list the dialog works on.
class QMCorPropCfgTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Dialog = std::make_unique<TFormCorPropCfg>(Application);
    Dialog->SetPropDefList(&Rules);
    Grid = Dialog->PropGrid;
  }
  void TearDown() override {
    // The dialog goes before the rules because it was given a pointer to the list.
    Dialog.reset();
    Rules.Clear();
    CoreFixture::TearDown();
  }
  // The grid's rows below the header as "[x] c1 | c2 | ... | c6".
  std::vector<String> GridRows() const {
    // Starts at row 1 to skip the header. A row with an unchecked box and six blank cells reads "[
    // ]  |  |  |  |  | ".
    std::vector<String> rows;
    for (int row = 1; row < Grid->GetRowCount(); ++row) {
      bool state = false;
      // "( )" marks a cell that has no check box at all, as opposed to an unchecked one.
      String line = !Grid->GetCheckBoxState(0, row, state) ? "( )" : state ? "[x]" : "[ ]";
      for (int col = 1; col < 7; ++col) line += (col == 1 ? " " : " | ") + Grid->GetCells(col, row);
      rows.push_back(line);
    }
    return rows;
  }
  bool Enabled(TAction* action) {
    // The enabled state is worked out by the update handler, so it has to run before the state is
    // read.
    action->Update();
    return action->GetEnabled();
  }
  void Type(const String& text) {
    // A "\r" in the text arrives as Enter. The cast keeps bytes above 127 from turning into
    // negative key codes.
    for (char ch : text) Grid->Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
  }
  void Key(Word key) { Grid->Perform(WM_KEYDOWN, key, 0); }
  // Needs six texts, for columns 1 to 6. The check box in column 0 is left alone, so a fresh row
  // stays inactive. A failed assertion leaves only this helper, not the calling test.
  void FillRow(int row, const std::vector<String>& cells) {
    for (int col = 1; col <= 6; ++col) ASSERT_TRUE(Grid->EditCell(col, row, cells[col - 1]));
  }

  // Owns its rules, so those made by NewRule are freed with the list.
  TObjectList Rules{true};
  std::unique_ptr<TFormCorPropCfg> Dialog;
  // Belongs to Dialog and is valid only until TearDown resets it.
  TAdvStringGrid* Grid = nullptr;
};

TEST_F(QMCorPropCfgTest, TheLayoutHoldsTheGridTheListsAndTheHiddenBoxes) {
  EXPECT_EQ(Dialog->GetCaption(), "Configure Correct Property");
  const char* titles[] = {"", "Component", "Property ", "Compare", "Value", "Action", "To Value"};
  const int widths[] = {21, 89, 89, 84, 75, 64, 64};
  ASSERT_EQ(Grid->GetColCount(), 7);
  for (int col = 0; col < 7; ++col) {
    EXPECT_EQ(Grid->GetCells(col, 0), titles[col]);
    EXPECT_EQ(Grid->GetColWidths(col), widths[col]);
  }
  EXPECT_EQ(Grid->GetFixedRows(), 1);
  EXPECT_EQ(Grid->GetFixedCols(), 0);
  EXPECT_EQ(Grid->GetDefaultRowHeight(), 21);
  EXPECT_EQ(Grid->RowColor(1), clInfoBk);
  EXPECT_EQ(Grid->RowColor(2), clWindow);
  // The leading empty line is an entry of its own, which lets the user blank the cell: one plus
  // six operators gives the seven drop-down lines checked further down.
  EXPECT_EQ(Dialog->CompareHolder->GetStrings()->GetText(),
            "\r\n>=\r\n<=\r\n=\r\n>\r\n<\r\n<>\r\n");
  EXPECT_EQ(Dialog->ActionHolder->GetStrings()->GetText(), "\r\nWarn\r\nAutoCorrect\r\n");
  EXPECT_EQ(Dialog->OpenDialog->GetDefaultExt(), "rul");
  EXPECT_EQ(Dialog->SaveDialog->GetFilter(), "Property Correct Rule File(*.rul)|*.rul");
  EXPECT_EQ(Dialog->ckbOpenFile->GetCaption(), "打开文件时检查");
  EXPECT_FALSE(Dialog->ckbNewComp->GetVisible());
  Dialog->SetCheckCloseFile(true);
  EXPECT_TRUE(Dialog->GetCheckCloseFile());
  EXPECT_FALSE(Dialog->GetCheckOpenFile());
}

TEST_F(QMCorPropCfgTest, RulesFillTheGridAndComeBackTrimmed) {
  Rules.Add(NewRule(true, "TButton", "Caption", coLargeEqual, "Go", paCorrect, "Run"));
  Rules.Add(NewRule(false, "TEdit", "Font.Color", coNotEqual, "1.5", paWarn, ""));
  Rules.Add(NewRule(true, "TLabel", "Tag", coLarge, "3", paWarn, "0"));
  Dialog->UpdateView();
  EXPECT_EQ(GridRows(), (std::vector<String>{"[x] TButton | Caption | >= | Go | AutoCorrect | Run",
                                             "[ ] TEdit | Font.Color | <> | 1.5 | Warn | ",
                                             "[x] TLabel | Tag | > | 3 | Warn | 0"}));
  EXPECT_EQ(Grid->GetCheckTrue(), "True");
  EXPECT_EQ(Grid->GetCol(), 0);
  EXPECT_EQ(Grid->GetRow(), 1);
  // A blank cell keeps OK and Save disabled.
  EXPECT_FALSE(Enabled(Dialog->ActionConfirm));
  EXPECT_FALSE(Enabled(Dialog->ActionSave));
  // Fills the one blank cell, the second rule's To Value. The blanks around this text and the next
  // are there to be trimmed on OK.
  ASSERT_TRUE(Grid->EditCell(6, 2, "  x  "));
  ASSERT_TRUE(Grid->EditCell(1, 1, "  TBitBtn "));
  EXPECT_TRUE(Enabled(Dialog->ActionConfirm));
  EXPECT_TRUE(Enabled(Dialog->ActionSave));

  Dialog->ActionConfirm->Execute();
  EXPECT_EQ(Dialog->GetModalResult(), mrOk);
  EXPECT_EQ(Describe(Rules), (std::vector<String>{"on TBitBtn Caption >= 'Go' AutoCorrect 'Run'",
                                                  "off TEdit Font.Color <> '1.5' Warn 'x'",
                                                  "on TLabel Tag > '3' Warn '0'"}));
}

TEST_F(QMCorPropCfgTest, TheDropDownsOfferTheirListsAndTheEmptyLineBlanksTheCell) {
  Rules.Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paWarn, "x"));
  Dialog->UpdateView();
  EXPECT_EQ(Grid->EditorTypeOf(3, 1), edComboList);
  // One combo box serves both list columns and holds the lines of the column last asked about, so
  // its count is read right after EditorTypeOf.
  EXPECT_EQ(Grid->GetCombobox()->GetCount(), 7);
  EXPECT_EQ(Grid->EditorTypeOf(5, 1), edComboList);
  EXPECT_EQ(Grid->GetCombobox()->GetCount(), 3);
  EXPECT_EQ(Grid->EditorTypeOf(4, 1), edNormal);
  EXPECT_EQ(Grid->EditorTypeOf(0, 1), edCheckBox);
  // Only the lists' lines are taken; the header row is not editable.
  EXPECT_FALSE(Grid->EditCell(3, 1, "=="));
  EXPECT_FALSE(Grid->EditCell(1, 0, "x"));
  EXPECT_TRUE(Enabled(Dialog->ActionConfirm));
  // The empty line is a valid choice, unlike "==", yet it leaves a blank cell and so disables OK.
  EXPECT_TRUE(Grid->EditCell(3, 1, ""));
  EXPECT_FALSE(Enabled(Dialog->ActionConfirm));
  EXPECT_TRUE(Grid->EditCell(3, 1, "<>"));
  EXPECT_TRUE(Enabled(Dialog->ActionConfirm));
}

TEST_F(QMCorPropCfgTest, ATypedCellShowsWhatTheRuleStores) {
  // A drop-down cell takes a typed line in the list's own spelling (it once showed "warn" and
  // stored AutoCorrect); a text matching no line leaves the cell as it was; a text cell keeps
  // what was typed.
  const struct {
    int Col;
    const char* Typed;
    const char* Shown;
    const char* Stored;
  } cases[] = {
      {5, "warn", "Warn", "on TButton Caption = 'Go' Warn 'Run'"},
      {5, "WARN", "Warn", "on TButton Caption = 'Go' Warn 'Run'"},
      {5, "autocorrect", "AutoCorrect", "on TButton Caption = 'Go' AutoCorrect 'Run'"},
      {5, "Warning", "AutoCorrect", "on TButton Caption = 'Go' AutoCorrect 'Run'"},
      {3, "<>", "<>", "on TButton Caption <> 'Go' AutoCorrect 'Run'"},
      {3, "=>", "=", "on TButton Caption = 'Go' AutoCorrect 'Run'"},
      {1, "tbutton", "tbutton", "on tbutton Caption = 'Go' AutoCorrect 'Run'"},
      {2, "caption", "caption", "on TButton caption = 'Go' AutoCorrect 'Run'"},
      {4, "warn", "warn", "on TButton Caption = 'warn' AutoCorrect 'Run'"},
      {6, "WARN", "WARN", "on TButton Caption = 'Go' AutoCorrect 'WARN'"},
  };
  for (const auto& c : cases) {
    Rules.Clear();
    Rules.Add(NewRule(true, "TButton", "Caption", coEqual, "Go", paCorrect, "Run"));
    Dialog->UpdateView();
    Grid->SetRow(1);
    Grid->SetCol(c.Col);
    Type(c.Typed);
    Grid->SetCol(0);  // leaving the cell ends the edit, as Enter does
    EXPECT_EQ(Grid->GetCells(c.Col, 1), c.Shown) << c.Col << " " << c.Typed;
    Dialog->ActionConfirm->Execute();
    EXPECT_EQ(Describe(Rules), std::vector<String>{c.Stored}) << c.Col << " " << c.Typed;
  }
}

TEST_F(QMCorPropCfgTest, AnEmptyListShowsOneEmptyRowAndTheKeysMakeAndDeleteRows) {
  Dialog->UpdateView();
  EXPECT_EQ(GridRows(), std::vector<String>{"[ ]  |  |  |  |  | "});
  EXPECT_FALSE(Enabled(Dialog->ActionConfirm));

  // Typing and Enter fill the row from left to right; past the last cell a row is appended,
  // with a checked box.
  Grid->SetCol(1);
  // Six texts, each ended by Enter, fill columns 1 to 6; the sixth Enter appends row 2 and moves
  // to its check box.
  Type("TButton\rCaption\r=\rGo\rWarn\rRun\r");
  EXPECT_EQ(GridRows(), (std::vector<String>{"[ ] TButton | Caption | = | Go | Warn | Run",
                                             "[x]  |  |  |  |  | "}));
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Grid->GetCol(), 0);
  // Space toggles the current check box; a text not in a list is dropped.
  Type(" ");
  Grid->SetRow(1);
  Grid->SetCol(0);
  Type(" ");
  Grid->SetCol(3);
  // Not an operator of the list, so the cell keeps its "=".
  Type(">>\r");
  EXPECT_EQ(GridRows(), (std::vector<String>{"[x] TButton | Caption | = | Go | Warn | Run",
                                             "[ ]  |  |  |  |  | "}));
  // Insert puts a new active row before the current one; Delete deletes the current row.
  Key(VK_INSERT);
  EXPECT_EQ(GridRows().front(), "[x]  |  |  |  |  | ");
  // The inserted row has become the current one, so this removes it again; the blank row at the
  // end, now row 2, goes next.
  Key(VK_DELETE);
  Grid->SetRow(2);
  Key(VK_DELETE);
  EXPECT_EQ(GridRows(), std::vector<String>{"[x] TButton | Caption | = | Go | Warn | Run"});
  EXPECT_TRUE(Enabled(Dialog->ActionConfirm));

  // Without rows OK is enabled (no blank cell) but Save is not.
  Grid->SetRow(1);
  Key(VK_DELETE);
  EXPECT_TRUE(GridRows().empty());
  EXPECT_TRUE(Enabled(Dialog->ActionConfirm));
  EXPECT_FALSE(Enabled(Dialog->ActionSave));
  Dialog->ActionConfirm->Execute();
  EXPECT_EQ(Rules.GetCount(), 0);
}

TEST_F(QMCorPropCfgTest, LoadReplacesTheRulesAtOnceAndABadFileKeepsThem) {
  TTempFolder files;
  TObjectList saved(true);
  saved.Add(NewRule(true, "TEdit", "Text", coEqual, "a", paCorrect, "b"));
  QMCorProp::SaveRulesToFile(files / "good.rul", &saved);
  files.File("bad.rul", String("\x02\x01TPF0", 6));
  Rules.Add(NewRule(true, "TKeep", "Me", coEqual, "1", paWarn, "2"));
  Dialog->UpdateView();

  // Truncated, and counts that disagree with the rules: the error names the file, and the
  // rules and the grid stay as they were.
  TMemoryStream whole;
  QMCorProp::WriteRules(&whole, &saved);
  const String rule(reinterpret_cast<const char*>(whole.GetMemory()) + 2,
                    static_cast<std::size_t>(whole.GetSize()) - 2);
  files.File("zero.rul", String("\x02\x00", 2) + rule);
  files.File("negative.rul", String("\x02\xff", 2));
  TFileAnswers answers;
  for (const char* name : {"bad.rul", "zero.rul", "negative.rul"}) {
    answers.Names = {files / name};
    try {
      Dialog->ActionLoad->Execute();
      ADD_FAILURE() << name << " loaded";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(" in file " + (files / name)), String::npos) << e.Message();
    }
    EXPECT_EQ(Describe(Rules), std::vector<String>{"on TKeep Me = '1' Warn '2'"}) << name;
    EXPECT_EQ(GridRows(), std::vector<String>{"[x] TKeep | Me | = | 1 | Warn | 2"}) << name;
  }

  answers.Names = {files / "good.rul"};
  Dialog->ActionLoad->Execute();
  EXPECT_EQ(Describe(Rules), std::vector<String>{"on TEdit Text = 'a' AutoCorrect 'b'"});
  EXPECT_EQ(GridRows(), std::vector<String>{"[x] TEdit | Text | = | a | AutoCorrect | b"});
  // A cancelled file dialog changes nothing, and neither does Cancel on the rule dialog: the
  // loaded rules stay.
  Dialog->ActionLoad->Execute();
  EXPECT_EQ(Rules.GetCount(), 1);
  Dialog->btnCancel->Click();
  EXPECT_EQ(Dialog->GetModalResult(), mrCancel);
  EXPECT_EQ(Describe(Rules), std::vector<String>{"on TEdit Text = 'a' AutoCorrect 'b'"});
}

TEST_F(QMCorPropCfgTest, SaveRebuildsTheRulesAndWritesThem) {
  TTempFolder files;
  // With no rules this yields the single empty row that FillRow needs.
  Dialog->UpdateView();
  FillRow(1, {"TButton", " Caption", "=", "Go ", "Warn", "Run"});
  ASSERT_TRUE(Enabled(Dialog->ActionSave));
  TFileAnswers answers;
  // A file that cannot be created: the error, and the rules not yet rebuilt.
  answers.Names = {files / "no/such/folder/out.rul"};
  // The file is created before the rules are rebuilt from the grid, so a failure here leaves the
  // list empty.
  EXPECT_THROW(Dialog->ActionSave->Execute(), EFCreateError);
  EXPECT_EQ(Rules.GetCount(), 0);
  answers.Names = {files / "out.rul"};
  Dialog->ActionSave->Execute();
  // "off" because FillRow never checked the box; the blanks in " Caption" and "Go " are gone.
  EXPECT_EQ(Describe(Rules), std::vector<String>{"off TButton Caption = 'Go' Warn 'Run'"});
  TObjectList back(true);
  QMCorProp::LoadRulesFromFile(files / "out.rul", &back);
  EXPECT_EQ(Describe(back), Describe(Rules));
}

TEST_F(QMCorPropCfgTest, ConfigureEditsTheExpertsRulesInPlace) {
  auto* expert = new TQMCorPropExpert;
  // Keeps the expert alive through its interface until the test ends; nothing here deletes it
  // directly.
  IntfPtr<IInterface> holder(static_cast<IQMEWizard*>(expert));
  expert->GetPropDefList()->Add(NewRule(true, "TEdit", "Text", coEqual, "a", paWarn, "b"));
  QMHostHooks::THooks hooks = QMHostHooks::Hooks();
  int shown = 0;
  hooks.ModalStep = [&shown](TCustomForm* form) {
    auto* dialog = dynamic_cast<TFormCorPropCfg*>(form);
    // Other dialogs are left unanswered.
    if (!dialog) return false;
    ++shown;
    // Column 4 is Value, so 'a' becomes 'z' and the rest of the rule must survive unchanged.
    dialog->PropGrid->EditCell(4, 1, "z");
    dialog->btnOK->Click();
    return true;
  };
  QMHostHooks::TScope scope(std::move(hooks));
  // The hook above runs inside this call, while the dialog is modal.
  expert->Configure();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Describe(*expert->GetPropDefList()),
            std::vector<String>{"on TEdit Text = 'z' Warn 'b'"});
}
