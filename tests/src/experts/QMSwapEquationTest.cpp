// The swap equation expert: the exchange of an assignment's sides on one line, and the command
// on the editor's caret line and selections.
#include "experts/SwapEquation/QMSwapEquation.h"

#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

namespace {

struct TSwapCase {
  const char* Line;
  const char* Expected;
};

// Each line with what SwapEquation makes of it; a case without change names its line twice.
constexpr TSwapCase SwapCases[] = {
    {"x = y;", "y = x;"},
    {"    x = y;  // note", "    y = x;  // note"},
    {"x = y", "y = x"},
    {"a.b[i] = f(c, d);", "f(c, d) = a.b[i];"},
    {"a = b = c;", "b = c = a;"},
    {"if (a == b) x = y;", "y = if (a == b) x;"},
    // Junk between the left side's tokens belongs to it; junk around the "=" stays between.
    {"a  b = c;", "c = a  b;"},
    {"x /* was */ = y;", "y /* was */ = x;"},
    {"x =\ty ;", "y =\tx ;"},
    {"s = \"a=b\";", "\"a=b\" = s;"},
    // No single "=": comparisons and compound assignments ("/=" is one token).
    {"x == y;", "x == y;"},
    {"x += y;", "x += y;"},
    {"a /= b;", "a /= b;"},
    {"", ""},
    {"     ", "     "},
    {"// x = y;", "// x = y;"},
    {"#define A b = c", "#define A b = c"},
    // An empty side leaves the line as it is.
    {"= y;", "= y;"},
    {"   = y;", "   = y;"},
    {"x = ;", "x = ;"},
    // A character the tokenizer does not know ends a side: the line stays as it is.
    {"x = y + '\\x41';", "x = y + '\\x41';"},
    {"x =", "x ="},
    {"x = // y", "x = // y"},
};

TEST(QMSwapEquation, SwapsTheSidesOfOneLine) {
  for (const TSwapCase& c : SwapCases) {
    const String result = TQMSwapEquExpert::SwapEquation(c.Line);
    EXPECT_EQ(result, c.Expected) << "line: " << c.Line;
    EXPECT_EQ(result.size(), String(c.Line).size()) << "line: " << c.Line;
  }
}

// ---------------------------------------------------------------------------------------------
constexpr const char* Source =
    "    x = y;\r\n"
    "a = b;\r\n"
    "c.d = e + f;  // sum\r\n"
    "int k;\r\n"
    "p = q;\r\n";

class QMSwapEquationCommand : public ExpertEditorFixture {
 protected:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Expert = new TQMSwapEquExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Expert)));
  }
  // Runs the update handler; whether it left the action enabled.
  bool Enabled() {
    Expert->GetAction()->SetEnabled(true);
    Expert->OnUpdate(Expert->GetAction());
    return Expert->GetAction()->GetEnabled();
  }
  TQMSwapEquExpert* Expert = nullptr;
};

TEST_F(QMSwapEquationCommand, TheActionAndItsFixedTexts) {
  TAction* action = Expert->GetAction();
  EXPECT_EQ(action->GetCaption(), "Swap Equation");
  EXPECT_EQ(action->GetName(), "SwapEquAction");
  EXPECT_EQ(action->GetHint(), "Swap Equation Expert");
  EXPECT_EQ(action->GetCategory(), "Quillmate");
  EXPECT_EQ(action->GetShortCut(), 0);
  EXPECT_EQ(Expert->GetRegPath(), "SwapEquExpert");
  EXPECT_EQ(Expert->GetIDString(), "Quillmate.SwapEquExpert");
  EXPECT_EQ(Expert->GetName(), "Swap Equation Expert");
  EXPECT_EQ(Expert->GetIconResID(), "IDI_SwapEquation");
}

TEST_F(QMSwapEquationCommand, EnabledOnASourceFileOnly) {
  EXPECT_FALSE(Enabled());  // no file open
  Open("Unit1.cpp", Source);
  EXPECT_TRUE(Enabled());
  Expert->SetActive(false);
  EXPECT_FALSE(Enabled());
  Expert->SetActive(true);
  // A form file in front (opened as text: no unit beside it) disables the command, its
  // extension in any case.
  Open("Form2.dfm", "object Form2: TForm2\r\nend\r\n");
  EXPECT_FALSE(Enabled());
  Open("FORM3.DFM", "object Form3: TForm3\r\nend\r\n");
  EXPECT_FALSE(Enabled());
  Open("dfmtools.cpp", "x = y;\r\n");
  EXPECT_TRUE(Enabled());
}

struct TCommandCase {
  const char* Name;
  TOTABlockType Type;  // btUnknown: no block, the caret at (Line1, Index1 + 1)
  int Line1, Index1, Line2, Index2;
  const char* Expected;
};

const TCommandCase CommandCases[] = {
    {"caret line", btUnknown, 2, 3, 0, 0,
     "    x = y;\r\nb = a;\r\nc.d = e + f;  // sum\r\nint k;\r\np = q;\r\n"},
    {"caret on an indented line", btUnknown, 1, 0, 0, 0,
     "    y = x;\r\na = b;\r\nc.d = e + f;  // sum\r\nint k;\r\np = q;\r\n"},
    // A normal block from the middle of a line: its first line from the block start on, the
    // second from its first column.
    {"normal block", btNonInclusive, 1, 4, 3, 12,
     "    y = x;\r\nb = a;\r\ne + f = c.d;  // sum\r\nint k;\r\np = q;\r\n"},
    {"inclusive block", btInclusive, 2, 0, 2, 5,
     "    x = y;\r\nb = a;\r\nc.d = e + f;  // sum\r\nint k;\r\np = q;\r\n"},
    // A line block: whole lines, from character 0 of each.
    {"line block", btLine, 3, 5, 5, 1,
     "    x = y;\r\na = b;\r\ne + f = c.d;  // sum\r\nint k;\r\nq = p;\r\n"},
    // A column block (columns 1 to 6 of lines 2 to 5): each line's slice.
    {"column block", btColumn, 2, 1, 5, 7,
     "    x = y;\r\nb = a;\r\nc.d = e + f;  // sum\r\nint k;\r\nq = p;\r\n"},
    {"blank selection", btNonInclusive, 1, 0, 1, 3,
     "    y = x;\r\na = b;\r\nc.d = e + f;  // sum\r\nint k;\r\np = q;\r\n"},
};

TEST_F(QMSwapEquationCommand, SwapsTheCaretLineOrEachSelectedLineAndUndoRestoresIt) {
  for (const TCommandCase& c : CommandCases) {
    SCOPED_TRACE(c.Name);
    Open(String("Swap_") + std::to_string(&c - CommandCases) + ".cpp", Source);
    Caret(c.Type == btUnknown ? c.Line1 : 1, c.Type == btUnknown ? c.Index1 + 1 : 1);
    if (c.Type != btUnknown)
      Select(c.Type, {static_cast<std::int16_t>(c.Index1), c.Line1},
             {static_cast<std::int16_t>(c.Index2), c.Line2});
    Expert->OnExecute(Expert->GetAction());
    EXPECT_EQ(Text(), c.Expected);
    // One undo takes the whole command back.
    EXPECT_TRUE(Editor->Undo());
    EXPECT_EQ(Text(), Source);
    EXPECT_FALSE(Editor->Undo());
  }
}

// Line 2 of the selection is unchanged and written back all the same, in the same one edit.
TEST_F(QMSwapEquationCommand, EverySelectedLineIsWrittenBackInOneEdit) {
  Open("Unit1.cpp", Source);
  Select(btNonInclusive, {0, 3}, {6, 4});
  Expert->OnExecute(Expert->GetAction());
  EXPECT_EQ(Text(), "    x = y;\r\na = b;\r\ne + f = c.d;  // sum\r\nint k;\r\np = q;\r\n");
  EXPECT_TRUE(Editor->Undo());
  EXPECT_EQ(Text(), Source);
  EXPECT_FALSE(Editor->Undo());
}

}  // namespace
