// The access layer's editor text against the IDE model: positions and their conversions, reading
// the buffer, edits at linear positions and by line, caret moves, selections, and the
// implementation section. The chunks the reading routine asks for are counted on the fakes.
#include "ideaccess/QMOTALib.h"

#include "AccessFixture.h"
#include "HostAccess.h"
#include "TestSupport.h"
#include "rtl/Classes.h"
#include "vcl/Clipbrd.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace QMOTALib;

using QMOTALibText = HostAccess;

// The string is built from the stream's memory and size, not up to the first zero byte, so a zero
// written at the end stays visible to the comparisons. The stream's current position does not
// matter.
String Bytes(TMemoryStream& stream) {
  return String(reinterpret_cast<const char*>(stream.GetMemory()),
                static_cast<std::size_t>(stream.GetSize()));
}

// A text of that length with varied bytes, so that a chunk read twice or skipped shows.
String TextOf(int length) {
  String text(static_cast<std::size_t>(length), 'x');
  // The letters repeat every 23 bytes, and neither chunk size of the library is a multiple of 23.
  // At 24576 the text goes on with 'a' + 12 = 'm' and at 16383 with 'a' + 7 = 'h', so a chunk
  // taken from the wrong place cannot look right.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

// A reader that records the positions it is asked to read at.
class TCountingReader : public TInterfacedObject, public virtual IOTAEditReader {
 public:
  explicit TCountingReader(IntfPtr<IOTAEditReader> inner) : FInner(std::move(inner)) {}
  int GetText(int position, char* buffer, int count) override {
    // The position is noted before the call is passed on, so the last read, which may return 0
    // bytes, is recorded too.
    Positions.push_back(position);
    return FInner->GetText(position, buffer, count);
  }
  std::vector<int> Positions;

 private:
  // Holds a reference to the real reader for as long as this one lives, since the test keeps no
  // other.
  IntfPtr<IOTAEditReader> FInner;
};

// Without a view there are three ways to fail, and callers see the difference: the caret and
// position routines raise one message, the line routines another, and the insert and goto routines
// assert. A nil view passed to a goto routine stands for the top view, so it fails here as well.
TEST_F(QMOTALibText, WithoutATopViewThePositionRoutinesSaySo) {
  for (const auto& call : std::vector<std::function<void()>>{
           [] { GetCurrentLine(); }, [] { GetCurrentColumn(); }, [] { GetCurrentPos(); },
           [] { CharPosToPos(TOTACharPos{0, 1}); }}) {
    EXPECT_EQ(MessageOf(call), SNoCharPos);
  }
  EXPECT_EQ(MessageOf([] { GetLineText(1); }), SNoEditViewFound);
  EXPECT_EQ(MessageOf([] { ReplaceLineWithText(1, "x"); }), SNoEditViewFound);
  EXPECT_EQ(AssertionOf([] { InsertTextIntoEditor("x"); }), SAssertionFailure);
  EXPECT_EQ(AssertionOf([] { GotoEditPos(TOTAEditPos{1, 1}, nullptr, false); }),
            SAssertionFailure);
  EXPECT_EQ(AssertionOf([] { GotoPosition(0, nullptr, false); }), SAssertionFailure);
  EXPECT_EQ(AssertionOf([] { PosToCharPos(nullptr, 0); }), SAssertionFailure);
}

// "ab" CR LF, an empty line, CR LF, "cd" as the last line: a = 0, the first CR = 2, the empty
// line starts at 4, "cd" at 6, the end at 8.
TEST_F(QMOTALibText, ConversionsBetweenTheThreePositions) {
  THostModule* module = Open("Unit1.cpp", "ab\r\n\r\ncd");
  THostSourceEditor* source = Source(module, "Unit1.cpp");
  IntfPtr<IOTAEditView> view(View(source));
  const struct {
    TOTACharPos Char;
    int Linear;
  } toLinear[] = {
      {{0, 1}, 0}, {{2, 1}, 2}, {{9, 1}, 2},  // beyond the line's end: its end
      {{0, 2}, 4}, {{0, 3}, 6}, {{2, 3}, 8}, {{0, 9}, 8},  // beyond the last line: the end
  };
  for (const auto& c : toLinear) {
    SCOPED_TRACE(testing::Message() << c.Char.Line << ":" << c.Char.CharIndex);
    EXPECT_EQ(CharPosToPos(c.Char), c.Linear);
  }
  const struct {
    int Linear;
    TOTACharPos Char;
  } toChar[] = {{0, {0, 1}}, {1, {1, 1}}, {2, {2, 1}}, {4, {0, 2}},
                {6, {0, 3}}, {8, {2, 3}}, {50, {2, 3}}};
  for (const auto& c : toChar) {
    SCOPED_TRACE(c.Linear);
    EXPECT_EQ(PosToCharPos(view, c.Linear), c.Char);
  }
  // Reading a position through a writer changes nothing and leaves nothing to undo.
  EXPECT_EQ(source->GetBuffer().GetText(), "ab\r\n\r\ncd");
  EXPECT_FALSE(source->GetBuffer().CanUndo());
  EXPECT_FALSE(source->GetModified());

  // Character indexes count from 0 and columns from 1, while lines count from 1 in both. Only the
  // first number changes, by one.
  EXPECT_EQ(CharPosToEditPos(TOTACharPos{4, 7}), (TOTAEditPos{5, 7}));
  EXPECT_EQ(EditPosToCharPos(TOTAEditPos{5, 7}), (TOTACharPos{4, 7}));
  EXPECT_EQ(EditPosToCharPos(TOTAEditPos{0, 0}), (TOTACharPos{-1, 0}));  // plain arithmetic

  view->SetCursorPos(TOTAEditPos{2, 3});
  EXPECT_EQ(GetCurrentLine(), 3);
  EXPECT_EQ(GetCurrentColumn(), 2);
  EXPECT_EQ(GetCurrentPos(), 7);
  EXPECT_EQ(GetCurrentPos(view), 7);
}

// Reading goes on until a read returns less than a full buffer. A text of 24575 bytes is done
// after one read. At exactly 24576 the first read is full, so a second one is needed to learn that
// nothing follows; 49152 bytes take three reads for the same reason.
TEST_F(QMOTALibText, ReaderIntoAStreamReadsWholeBuffersOf24576) {
  const struct {
    int Length;
    std::vector<int> Positions;
  } cases[] = {
      {0, {0}},
      {24575, {0}},
      {24576, {0, 24576}},  // a second read, of 0 bytes
      {24577, {0, 24576}},
      {49152, {0, 24576, 49152}},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    const String text = TextOf(c.Length);
    source->GetBuffer().Load(text);
    // The test keeps its own reference, so that the recorded positions can still be read after the
    // library has let go of the reader. Each case gets a new reader, made after its text is
    // loaded.
    IntfPtr<TCountingReader> reader(new TCountingReader(source->CreateReader()));
    TMemoryStream stream;
    stream.WriteBuffer("kept", 4);  // appended to
    SaveReaderToStream(IntfPtr<IOTAEditReader>(reader.get()), &stream);
    EXPECT_EQ(reader->Positions, c.Positions);
    // A single zero byte follows the text, even when the text is empty. Code that uses the
    // stream's size as the length of the text has to allow for it; GetSourceEditorText leaves no
    // such byte.
    EXPECT_EQ(Bytes(stream), "kept" + text + String(1, '\0'));
  }
  TMemoryStream stream;
  EXPECT_EQ(AssertionOf([&] { SaveReaderToStream(nullptr, &stream); }), SAssertionFailure);
  EXPECT_EQ(AssertionOf([&] { SaveReaderToStream(source->CreateReader(), nullptr); }),
            SAssertionFailure);
}

TEST_F(QMOTALibText, SourceEditorTextIsTheWholeBuffer) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  IntfPtr<IOTASourceEditor> editor(source);
  // The lengths lie around the chunk size of 16383 and its double, where an extra or a lost byte
  // would show: just below one chunk, exactly one, exactly two, and a length that ends within the
  // third.
  for (int length : {0, 16382, 16383, 32766, 40000}) {
    SCOPED_TRACE(length);
    const String text = TextOf(length);
    source->GetBuffer().Load(text);
    TMemoryStream stream;
    stream.WriteBuffer("old", 3);  // emptied first
    GetSourceEditorText(editor, &stream);
    EXPECT_EQ(Bytes(stream), text);
  }
  source->GetBuffer().Load("one\r\ntwo\r\nthree");
  TStringList list;
  GetSourceEditorText(editor, &list);
  // The overload for a string list splits the text at its line breaks. The last line has no break
  // and must come out without a zero byte at its end.
  EXPECT_EQ(list.GetCommaText(), "one,two,three");
}

TEST_F(QMOTALibText, InsertAndDeleteAtLinearPositionsOneEditEach) {
  // The bytes are a = 0, b = 1, CR = 2, LF = 3, c = 4, d = 5, with the end at 6. Deleting 2 bytes
  // from 2 joins the lines to "abcd"; deleting 9 from 5 removes only the d, since the count is cut
  // at the end of the text.
  const String text = "ab\r\ncd";
  const struct {
    const char* Insert;  // null: a deletion
    int Pos;
    int Count;
    const char* Result;
  } cases[] = {
      {"X", 0, 0, "Xab\r\ncd"},
      {"X", 4, 0, "ab\r\nXcd"},
      {"X\r\nY", 6, 0, "ab\r\ncdX\r\nY"},
      {"X", 99, 0, "ab\r\ncdX"},  // beyond the end: at the end
      {nullptr, 0, 1, "b\r\ncd"},
      {nullptr, 2, 2, "abcd"},  // the line break, both bytes
      {nullptr, 3, 0, "ab\r\ncd"},
      {nullptr, 5, 9, "ab\r\nc"},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Insert ? c.Insert : "delete") << " at " << c.Pos);
    source->GetBuffer().Load(text);
    // The insertion takes no editor here and works on the current one, while the deletion is given
    // its editor.
    if (c.Insert)
      InsertTextIntoEditorAtPos(c.Insert, c.Pos);
    else
      DeleteTextFromPos(c.Pos, c.Count, IntfPtr<IOTASourceEditor>(source));
    EXPECT_EQ(source->GetBuffer().GetText(), c.Result);
    // Each change is one undo step. Deleting 0 bytes leaves the text as it was and must not leave
    // an empty step behind. The count starts again with each case because loading a text clears
    // it.
    EXPECT_EQ(source->GetBuffer().GetUndoCount(), String(c.Result) == text ? 0 : 1);
  }
}

TEST_F(QMOTALibText, AnEmptyInsertTakesNoWriterAndAMissingWriterIsAnAssertion) {
  // No module at all: an empty text asks for nothing.
  EXPECT_NO_THROW(InsertTextIntoEditorAtPos("", 5));
  // With no module open there is no editor to write to, so a text that is not empty ends in the
  // same assertion as the read-only editor below.
  EXPECT_EQ(AssertionOf([] { InsertTextIntoEditorAtPos("x", 0); }), SEditWriterNotAvailable);
  EXPECT_EQ(AssertionOf([] { DeleteTextFromPos(0, 1); }), SEditWriterNotAvailable);
  // A read-only editor gives no writer.
  Source(Open("Unit1.cpp", "abc"), "Unit1.cpp")->SetIsReadOnly(true);
  EXPECT_EQ(AssertionOf([] { GetEditWriterForSourceEditor(); }), SEditWriterNotAvailable);
  EXPECT_EQ(AssertionOf([] { InsertTextIntoEditorAtPos("x", 0); }), SEditWriterNotAvailable);
}

TEST_F(QMOTALibText, InsertAtTheCaretLeavesTheCaretAndRepaints) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "abc\r\ndef"), "Unit1.cpp");
  THostEditView* view = View(source);
  view->SetCursorPos(TOTAEditPos{2, 2});
  InsertTextIntoEditor("XY");
  EXPECT_EQ(source->GetBuffer().GetText(), "abc\r\ndXYef");
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(view->GetPaintCount(), 1);
}

TEST_F(QMOTALibText, ReplaceLineWithTextKeepsTheBreakAndTheCaret) {
  const String text = "first\r\n\r\nlast";
  const struct {
    int Line;
    const char* With;
    const char* Result;
  } cases[] = {
      {1, "X", "X\r\n\r\nlast"},
      {2, "new", "first\r\nnew\r\nlast"},  // an empty line: only an insertion
      {3, "", "first\r\n\r\n"},            // the last line, without a break of its own
      {1, "", "\r\n\r\nlast"},
      {3, "longer than it was", "first\r\n\r\nlonger than it was"},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  THostEditView* view = View(source);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line << " " << c.With);
    source->GetBuffer().Load(text);
    view->SetCursorPos(TOTAEditPos{3, 1});
    // The paint count keeps growing over the cases, so each one compares with its own starting
    // value: a replacement repaints exactly once.
    const int painted = view->GetPaintCount();
    ReplaceLineWithText(c.Line, c.With);
    EXPECT_EQ(source->GetBuffer().GetText(), c.Result);
    EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{3, 1}));
    EXPECT_EQ(view->GetPaintCount(), painted + 1);
    // One undo step gives the old line back whole.
    EXPECT_EQ(source->GetBuffer().GetUndoCount(), 1);
    // Replacing is a deletion and an insertion, but the user has to undo it in one step. Two steps
    // would first bring back a line that is neither the old one nor the new one.
    EXPECT_TRUE(source->Undo());
    EXPECT_EQ(source->GetBuffer().GetText(), text);
  }
  source->GetBuffer().Load(text);
  view->SetCursorPos(TOTAEditPos{2, 2});
  EXPECT_EQ(GetLineText(1), "first");
  EXPECT_EQ(GetLineText(3), "last");
  EXPECT_EQ(GetLineText(2), "");
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(source->GetBuffer().GetText(), text);
  // A line outside the buffer names no line: nothing is read or changed (the caret's line is
  // not taken instead).
  view->SetCursorPos(TOTAEditPos{1, 1});
  // The text has three lines, so 4 is the first number past the end. The empty result is the same
  // as for a line that is empty, so callers cannot tell the two apart.
  for (int line : {0, 4, -1}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(GetLineText(line), "");
    ReplaceLineWithText(line, "X");
    EXPECT_EQ(source->GetBuffer().GetText(), text);
    EXPECT_EQ(source->GetBuffer().GetUndoCount(), 0);
  }
}

// Two edit windows: the line is read from the window of the view that is changed, never from
// the first edit window of the application ("EditWindow_0", showing the other file).
TEST_F(QMOTALibText, TwoEditWindowsNeverMixTheirLines) {
  THostModule* one = Open("One.cpp", "a\r\nshort");
  TEditWindow* second = Modules().NewEditWindow();
  THostModule* two = Open("Two.cpp", "a much longer line\r\nz");
  // The second file must have opened in the new window, or both files would share one window and
  // the test would prove nothing.
  ASSERT_EQ(TopView()->GetWindow(), second);
  THostSourceEditor* oneSource = Source(one, "One.cpp");
  THostSourceEditor* twoSource = Source(two, "Two.cpp");

  // The first lines differ in length, 1 character in One.cpp and 18 in Two.cpp. If the length came
  // from the wrong window, only the "a" would be replaced and "X much longer line" would remain.
  ReplaceLineWithText(1, "X");
  EXPECT_EQ(twoSource->GetBuffer().GetText(), "X\r\nz");
  EXPECT_EQ(oneSource->GetBuffer().GetText(), "a\r\nshort");
  EXPECT_EQ(GetLineText(1), "X");

  Modules().BringToFront(Modules().GetEditWindow(0));
  ASSERT_EQ(TopView()->GetEditor(), oneSource);
  ReplaceLineWithText(2, "long replacement");
  EXPECT_EQ(oneSource->GetBuffer().GetText(), "a\r\nlong replacement");
  EXPECT_EQ(twoSource->GetBuffer().GetText(), "X\r\nz");
}

TEST_F(QMOTALibText, GotoEditPosPutsTheTargetAtTheTopOrCentresIt) {
  String text;
  for (int line = 1; line <= 150; ++line) text += "line " + std::to_string(line) + "\r\n";
  THostEditView* view = View(Source(Open("Unit1.cpp", text), "Unit1.cpp"));  // 40 lines high
  const struct {
    TOTAEditPos Target;
    bool Centre;
    TOTAEditPos Cursor;
    int TopLine;
  } cases[] = {
      {{7, 3}, true, {7, 3}, 1},  // 3 - 20 + 1 is below 1
      {{1, 100}, true, {1, 100}, 81},
      {{4, 100}, false, {4, 100}, 100},
      {{5, 0}, false, {5, 1}, 1},  // line 0 is line 1
      {{5, -3}, true, {5, 1}, 1},
      {{1, 21}, true, {1, 21}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Target.Line << (c.Centre ? " centred" : ""));
    const int painted = view->GetPaintCount();
    GotoEditPos(c.Target, nullptr, c.Centre);
    EXPECT_EQ(view->GetCursorPos(), c.Cursor);
    // The top position is in column 1 whatever the target column is, so the view is not scrolled
    // sideways.
    EXPECT_EQ(view->GetTopPos(), (TOTAEditPos{1, c.TopLine}));
    EXPECT_EQ(view->GetPaintCount(), painted + 1);
  }
  view->SetViewSize(80, 9);  // an odd height: 9 div 2 is 4
  GotoCharPos(TOTACharPos{0, 50}, IntfPtr<IOTAEditView>(view), true);
  // The half of 9 is rounded down to 4, so the top line is 50 - 4 + 1 = 47.
  EXPECT_EQ(view->GetTopPos().Line, 47);
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{1, 50}));
}

TEST_F(QMOTALibText, GotoPositionGoesToTheLinearPosition) {
  THostEditView* view = View(Source(Open("Unit1.cpp", "ab\r\ncdef"), "Unit1.cpp"));
  GotoPosition(6, nullptr, false);
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{3, 2}));
  EXPECT_EQ(view->GetTopPos(), (TOTAEditPos{1, 2}));
}

TEST_F(QMOTALibText, SelectionsOfEachForm) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "ab\r\ncd\r\nef"), "Unit1.cpp");
  IntfPtr<IOTASourceEditor> editor(source);
  THostEditView* view = View(source);

  // A column block is set beforehand to show that selecting sets the block type itself. If the old
  // type stayed, the same two positions would mark a rectangle and not the run of text between
  // them.
  source->SetBlockType(btColumn);
  SelectBlock(editor, TOTACharPos{1, 1}, TOTACharPos{1, 2});
  EXPECT_EQ(source->GetBlockType(), btNonInclusive);
  EXPECT_EQ(source->GetBlockStart(), (TOTACharPos{1, 1}));
  EXPECT_EQ(source->GetBlockAfter(), (TOTACharPos{1, 2}));
  EXPECT_TRUE(source->GetBlockVisible());
  // The end position is not part of the selection. The block runs from b over the line break up to
  // the d, which is left out.
  EXPECT_EQ(view->GetBlock()->GetText(), "b\r\nc");

  source->SetBlockVisible(false);
  const int painted = view->GetPaintCount();
  SelectBlock(IntfPtr<IOTAEditView>(view), 1, 9);
  EXPECT_EQ(source->GetBlockType(), btNonInclusive);
  EXPECT_EQ(source->GetBlockStart(), (TOTACharPos{1, 1}));
  EXPECT_EQ(source->GetBlockAfter(), (TOTACharPos{1, 3}));
  EXPECT_EQ(view->GetBlock()->GetText(), "b\r\ncd\r\ne");
  EXPECT_EQ(view->GetPaintCount(), painted + 1);

  SelectBlock(editor, 4, 5);
  EXPECT_EQ(view->GetBlock()->GetText(), "c");

  // The selection is the "c" from the step before, so only that byte goes and the line breaks
  // stay.
  DeleteSelection(editor);
  EXPECT_EQ(source->GetBuffer().GetText(), "ab\r\nd\r\nef");
}

TEST_F(QMOTALibText, DeleteSelectionWithoutAViewDoesNothing) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "abc"), "Unit1.cpp");
  source->SetBlockStart(TOTACharPos{0, 1});
  source->SetBlockAfter(TOTACharPos{2, 1});
  source->SetBlockVisible(true);
  // The block belongs to the source editor and is still set after its view is gone. The deletion
  // needs a view to work through, so the marked text stays and no error is raised.
  source->RemoveView(View(source));
  ASSERT_EQ(source->GetEditViewCount(), 0);
  DeleteSelection(IntfPtr<IOTASourceEditor>(source));
  EXPECT_EQ(source->GetBuffer().GetText(), "abc");
}

TEST_F(QMOTALibText, CopyAllTextCopiesEverythingAndRestoresCaretAndBlock) {
  const String text = "first line\r\nsecond\r\n\r\nlast";
  THostSourceEditor* source = Source(Open("Unit1.cpp", text), "Unit1.cpp");
  THostEditView* view = View(source);
  view->SetCursorPos(TOTAEditPos{3, 2});
  // A column block before: the copy is still the whole text.
  source->SetBlockType(btColumn);
  source->SetBlockStart(TOTACharPos{2, 1});
  source->SetBlockAfter(TOTACharPos{4, 2});
  source->SetBlockVisible(true);
  // The text of the old block is kept to compare it at the end. This catches a block whose corners
  // are restored but whose type is not, since the type decides which text lies between the
  // corners.
  const String columns = view->GetBlock()->GetText();
  // A known text is put on the clipboard first, so that a copy which did nothing would be seen.
  Clipbrd::Clipboard()->SetAsText("before");
  CopyAllText(IntfPtr<IOTASourceEditor>(source));
  EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), text);
  EXPECT_EQ(view->GetCursorPos(), (TOTAEditPos{3, 2}));
  EXPECT_EQ(source->GetBlockType(), btColumn);
  EXPECT_EQ(source->GetBlockStart(), (TOTACharPos{2, 1}));
  EXPECT_EQ(source->GetBlockAfter(), (TOTACharPos{4, 2}));
  EXPECT_TRUE(source->GetBlockVisible());
  EXPECT_EQ(view->GetBlock()->GetText(), columns);
  EXPECT_EQ(source->GetBuffer().GetText(), text);
}

TEST_F(QMOTALibText, RefreshViewsPaintsEveryViewOfTheCurrentSourceEditor) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "x"), "Unit1.cpp");
  Modules().NewEditWindow();  // shows the current module as well
  ASSERT_EQ(source->GetEditViewCount(), 2);
  RefreshViews();
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(dynamic_cast<THostEditView*>(source->GetEditView(i).get())->GetPaintCount(), 1);
  Modules().CloseAll();
  EXPECT_EQ(MessageOf([] { RefreshViews(); }), "Sorry, no Module available");
}

TEST_F(QMOTALibText, ImplementationSectionOfAPascalText) {
  // The result is the linear position of the keyword, found in any case of letters but not within
  // comments. In the first text it is 9 + 11 = 20, the lengths of the two lines before it. In the
  // second the comment lines take 20 and 19 bytes, which gives 9 + 20 + 19 = 48.
  const struct {
    const char* Text;
    bool Found;
    int Pos;
  } cases[] = {
      {"unit A;\r\ninterface\r\nimplementation\r\nend.", true, 20},
      {"unit A;\r\n{ implementation }\r\n// implementation\r\nIMPLEMENTATION", true, 48},
      {"unit A;\r\ninterface\r\nend.", false, -7},
      {"", false, -7},
  };
  THostSourceEditor* source = Source(Open("Unit1.pas", ""), "Unit1.pas");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    source->GetBuffer().Load(c.Text);
    // The value -7 can be no position in a text. It must still be there when nothing is found, so
    // callers have to go by the returned flag and not by the position.
    int pos = -7;
    EXPECT_EQ(GetImplPos(pos), c.Found);
    EXPECT_EQ(pos, c.Pos);
  }
  Modules().CloseAll();
  int pos = 0;
  // Without a current source editor the routine asserts. It does not return false, which is kept
  // for a text that has no such section.
  EXPECT_EQ(AssertionOf([&] { GetImplPos(pos); }), SNoCurrentSourceEditor);
}

// ---- What only the fakes can show ----------------------------------------------------------
using QMOTALibTextReads = AccessFixture;

// This routine reads in chunks of 16383 bytes, not in the 24576 of SaveReaderToStream, but ends in
// the same way, with the first read that is not full. Of 40000 bytes, 7234 are left at 32766, so
// the third read is short and no fourth follows.
TEST_F(QMOTALibTextReads, SourceEditorTextReadsChunksOf16383) {
  const struct {
    int Length;
    std::vector<int> Positions;
  } cases[] = {
      {0, {0}}, {16382, {0}}, {16383, {0, 16383}}, {32766, {0, 16383, 32766}},
      {40000, {0, 16383, 32766}},
  };
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeSourceEditor* source = Source(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    const String text = TextOf(c.Length);
    source->Buffer.Load(text);
    // The fake editor keeps adding to this list, so it is emptied for each case; otherwise the
    // reads of earlier lengths would be counted again.
    source->ReadPositions.clear();
    TMemoryStream stream;
    GetSourceEditorText(IntfPtr<IOTASourceEditor>(source), &stream);
    EXPECT_EQ(source->ReadPositions, c.Positions);
    EXPECT_EQ(Bytes(stream), text);
  }
}
}  // namespace
