// Applying a code format template to the editor: block and line templates over stream, line and
// column blocks and the caret line, and the template commands' update handler.
#include "experts/CodeFormat/QMCodeFormat.h"

#include "src/experts/ExpertEditorFixture.h"
#include "vcl/ActnList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QMCodeFormatApply : public ExpertEditorFixture {
 protected:
  void SetUp() override {
    ExpertEditorFixture::SetUp();
    Expert = new TQMCodeFormatExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Expert)));
  }
  // Applies a template of that text, as its command does.
  void Apply(const String& text) { ApplyTemplate(Expert, text); }
  TQMCodeFormatExpert* Expert = nullptr;
};

struct TApplyCase {
  const char* Name;
  const char* Before;  // the buffer
  TOTABlockType Type;  // btUnknown: no block, the caret on Line1
  int Line1, Index1, Line2, Index2;
  const char* Template;
  const char* After;  // the buffer afterwards
};

const TApplyCase ApplyCases[] = {
    // A block template around six characters in the middle of a line: the head line goes
    // behind the line's first four characters, the block starts a line of its own indented
    // to its column, the tail follows below it.
    {"block in a line", "l1\r\nl2\r\n0123456789AB\r\nnext\r\n", btNonInclusive, 3, 4, 3, 10,
     "W\r\n  %SelectedBlock%;\r\nE", "l1\r\nl2\r\n0123W\r\n      456789;AB\r\n    E\r\nnext\r\n"},
    // A line template over three lines from index 0 to the end of the third.
    {"line template, stream", "a\r\nbb\r\nccc\r\nd\r\n", btNonInclusive, 1, 0, 3, 3,
     "// %LineOfSelectedBlock%", "// a\r\n// bb\r\n// ccc\r\nd\r\n"},
    {"line template, before and after", "a\r\nbb\r\nccc\r\n", btNonInclusive, 1, 0, 3, 3,
     "<%LineOfSelectedBlock%>", "<a>\r\n<bb>\r\n<ccc>\r\n"},
    // A selection of whole lines (ending at character 0 of the line below) wraps those lines.
    {"whole lines, line template", "a\r\nbb\r\nccc\r\nd\r\n", btNonInclusive, 2, 0, 4, 0,
     "// %LineOfSelectedBlock%", "a\r\n// bb\r\n// ccc\r\nd\r\n"},
    {"whole lines, block template", "a\r\nbb\r\nccc\r\nd\r\n", btNonInclusive, 2, 0, 4, 0,
     "{\r\n  (%SelectedBlock%)\r\n}", "a\r\n{\r\n  (bb\r\nccc)\r\n}\r\nd\r\n"},
    // A line block: its lines whole, the tail below the last.
    {"line block", "a\r\nbb\r\nccc\r\nd\r\n", btLine, 2, 1, 3, 1, "/*\r\n%SelectedBlock%\r\n*/",
     "a\r\n/*\r\nbb\r\nccc\r\n*/\r\nd\r\n"},
    {"line block, line template", "a\r\nbb\r\nccc\r\nd\r\n", btLine, 2, 1, 3, 1,
     "#%LineOfSelectedBlock%;", "a\r\n#bb;\r\n#ccc;\r\nd\r\n"},
    // A column block: the text before at the block's column of each line (at the end of a line
    // that does not reach it), the text after at the line's end.
    {"column block, line template", "abcdef\r\nab\r\nabcdef\r\n", btColumn, 1, 4, 3, 7,
     "[%LineOfSelectedBlock%]", "abc[def]\r\nab[]\r\nabc[def]\r\n"},
    {"column block, block template", "abcdef\r\nabcdef\r\nabcdef\r\n", btColumn, 1, 2, 3, 5,
     "<%SelectedBlock%>", "a<bcdef\r\nabcdef\r\nabcd>ef\r\n"},
    // No selection: the caret's line, whole, wherever an old hidden block lies.
    {"caret line", "a = 1;\r\nb = 2;\r\nc = 3;\r\n", btUnknown, 2, 0, 0, 0,
     "if (x) {\r\n  %SelectedBlock%\r\n}", "a = 1;\r\nif (x) {\r\n  b = 2;\r\n}\r\nc = 3;\r\n"},
    {"caret line, line template", "a = 1;\r\nb = 2;\r\n", btUnknown, 1, 0, 0, 0,
     "/* %LineOfSelectedBlock% */", "/* a = 1; */\r\nb = 2;\r\n"},
    // The last line without a line break: the tail starts a line of its own below it.
    {"tail after the last line", "x = y;", btUnknown, 1, 0, 0, 0, "{\r\n%SelectedBlock%\r\n}",
     "{\r\nx = y;\r\n}"},
    // An inclusive block wraps its end character too.
    {"inclusive block", "abcdefgh\r\n", btInclusive, 1, 1, 1, 3, "(%SelectedBlock%)",
     "a(bcd)efgh\r\n"},
    // An empty caret line gets both texts.
    {"empty caret line", "a\r\n\r\nb\r\n", btUnknown, 2, 0, 0, 0, "{\r\n(%SelectedBlock%)\r\n}",
     "a\r\n{\r\n()\r\n}\r\nb\r\n"},
    // The dialog's other placeholders are plain text here.
    {"other placeholders", "abc\r\n", btNonInclusive, 1, 0, 1, 3,
     "%Cursor%%SelectedBlock%%BackSpace%", "%Cursor%abc%BackSpace%\r\n"},
    // Nothing changes for a template without a placeholder, or of blanks and line breaks only.
    {"no placeholder", "abc\r\n", btNonInclusive, 1, 0, 1, 3, "begin\r\nend\r\n", "abc\r\n"},
    {"blank template", "abc\r\n", btNonInclusive, 1, 0, 1, 3, "  \r\n\t\r\n", "abc\r\n"},
};

TEST_F(QMCodeFormatApply, TemplatesWrapTheSelectionByItsBlockType) {
  for (const TApplyCase& c : ApplyCases) {
    SCOPED_TRACE(c.Name);
    Open(String("Apply_") + std::to_string(&c - ApplyCases) + ".cpp", c.Before);
    if (c.Type == btUnknown) {
      // An old block, hidden: it does not decide where the edits land.
      Select(btColumn, {3, 1}, {5, 1});
      Caret(c.Line1, 3);
    } else {
      Select(c.Type, {static_cast<std::int16_t>(c.Index1), c.Line1},
             {static_cast<std::int16_t>(c.Index2), c.Line2});
    }
    Apply(c.Template);
    EXPECT_EQ(Text(), c.After);
    // One undo takes the whole change back; a template that changes nothing leaves no step.
    EXPECT_EQ(UndoAll(), String(c.Before) == c.After ? 0 : 1);
    EXPECT_EQ(Text(), c.Before);
  }
}

// A caret line longer than a character index can count is wrapped whole: its end comes from
// its length.
TEST_F(QMCodeFormatApply, ALongCaretLineIsWrappedWhole) {
  const String line(40000, 'x');
  Open("Unit1.cpp", "a\r\n" + line + "\r\nb");
  Caret(2, 1);
  Apply("(%SelectedBlock%)");
  EXPECT_EQ(Text(), "a\r\n(" + line + ")\r\nb");
  Apply("// %LineOfSelectedBlock%;");
  EXPECT_EQ(Text(), "a\r\n// (" + line + ");\r\nb");
}

TEST_F(QMCodeFormatApply, AppliedAgainANoPlaceholderTemplateStillChangesNothing) {
  Open("Unit1.cpp", "a\r\nb\r\n");
  Select(btNonInclusive, {0, 1}, {1, 2});
  Apply("(%SelectedBlock%)");
  EXPECT_EQ(Text(), "(a\r\nb)\r\n");
  for (int i = 0; i < 3; ++i) Apply("head\r\ntail");
  EXPECT_EQ(Text(), "(a\r\nb)\r\n");
}

TEST_F(QMCodeFormatApply, TemplateCommandsAreEnabledOnASourceFileOnly) {
  TAction command(nullptr);
  auto enabled = [&] {
    command.SetEnabled(true);
    Expert->OnUpdate(&command);
    return command.GetEnabled();
  };
  EXPECT_FALSE(enabled());
  Open("Unit1.cpp", "a\r\n");
  EXPECT_TRUE(enabled());
  Expert->SetActive(false);
  EXPECT_FALSE(enabled());
  Expert->SetActive(true);
  Open("Form1.dfm", "object Form1: TForm1\r\nend\r\n");
  EXPECT_FALSE(enabled());
  Open("FORM2.DFM", "object Form2: TForm2\r\nend\r\n");
  EXPECT_FALSE(enabled());
}

}  // namespace
