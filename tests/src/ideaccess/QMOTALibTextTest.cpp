// The access layer's editor text: positions and their conversions, reading the buffer, edits at
// linear positions and by line, caret moves, selections, and the implementation section.
#include "ideaccess/QMOTALib.h"

#include "AccessFixture.h"
#include "TestSupport.h"
#include "rtl/Classes.h"
#include "vcl/Clipbrd.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using namespace QMOTALib;

using QMOTALibText = AccessFixture;

String Bytes(TMemoryStream& stream) {
  return String(reinterpret_cast<const char*>(stream.GetMemory()),
                static_cast<std::size_t>(stream.GetSize()));
}

// A text of that length with varied bytes, so that a chunk read twice or skipped shows.
String TextOf(int length) {
  String text(static_cast<std::size_t>(length), 'x');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
  return text;
}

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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "ab\r\n\r\ncd");
  IntfPtr<IOTAEditView> view(View(module));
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
  EXPECT_EQ(Source(module)->Buffer.GetText(), "ab\r\n\r\ncd");
  EXPECT_FALSE(Source(module)->Buffer.CanUndo());

  EXPECT_EQ(CharPosToEditPos(TOTACharPos{4, 7}), (TOTAEditPos{5, 7}));
  EXPECT_EQ(EditPosToCharPos(TOTAEditPos{5, 7}), (TOTACharPos{4, 7}));
  EXPECT_EQ(EditPosToCharPos(TOTAEditPos{0, 0}), (TOTACharPos{-1, 0}));  // plain arithmetic

  View(module)->Cursor = TOTAEditPos{2, 3};
  EXPECT_EQ(GetCurrentLine(), 3);
  EXPECT_EQ(GetCurrentColumn(), 2);
  EXPECT_EQ(GetCurrentPos(), 7);
  EXPECT_EQ(GetCurrentPos(view), 7);
}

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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeSourceEditor* source = Source(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    const String text = TextOf(c.Length);
    source->Buffer.Load(text);
    source->ReadPositions.clear();
    TMemoryStream stream;
    stream.WriteBuffer("kept", 4);  // appended to
    SaveReaderToStream(source->CreateReader(), &stream);
    EXPECT_EQ(source->ReadPositions, c.Positions);
    EXPECT_EQ(Bytes(stream), "kept" + text + String(1, '\0'));
  }
  TMemoryStream stream;
  EXPECT_EQ(AssertionOf([&] { SaveReaderToStream(nullptr, &stream); }), SAssertionFailure);
  EXPECT_EQ(AssertionOf([&] { SaveReaderToStream(source->CreateReader(), nullptr); }),
            SAssertionFailure);
}

TEST_F(QMOTALibText, SourceEditorTextReadsChunksOf16383) {
  const struct {
    int Length;
    std::vector<int> Positions;
  } cases[] = {
      {0, {0}}, {16382, {0}}, {16383, {0, 16383}}, {32766, {0, 16383, 32766}}, {40000, {0, 16383, 32766}},
  };
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeSourceEditor* source = Source(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    const String text = TextOf(c.Length);
    source->Buffer.Load(text);
    source->ReadPositions.clear();
    TMemoryStream stream;
    stream.WriteBuffer("old", 3);  // emptied first
    GetSourceEditorText(IntfPtr<IOTASourceEditor>(source), &stream);
    EXPECT_EQ(source->ReadPositions, c.Positions);
    EXPECT_EQ(Bytes(stream), text);
  }
  source->Buffer.Load("one\r\ntwo\nthree");
  TStringList list;
  GetSourceEditorText(IntfPtr<IOTASourceEditor>(source), &list);
  EXPECT_EQ(list.GetCommaText(), "one,two,three");
}

TEST_F(QMOTALibText, InsertAndDeleteAtLinearPositionsOneEditEach) {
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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeSourceEditor* source = Source(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Insert ? c.Insert : "delete") << " at " << c.Pos);
    source->Buffer.Load(text);
    if (c.Insert)
      InsertTextIntoEditorAtPos(c.Insert, c.Pos);
    else
      DeleteTextFromPos(c.Pos, c.Count, IntfPtr<IOTASourceEditor>(source));
    EXPECT_EQ(source->Buffer.GetText(), c.Result);
    EXPECT_EQ(source->Buffer.GetUndoCount(), String(c.Result) == text ? 0 : 1);
  }
}

TEST_F(QMOTALibText, AnEmptyInsertTakesNoWriterAndAMissingWriterIsAnAssertion) {
  // No module at all: an empty text asks for nothing.
  EXPECT_NO_THROW(InsertTextIntoEditorAtPos("", 5));
  EXPECT_EQ(AssertionOf([] { InsertTextIntoEditorAtPos("x", 0); }), SEditWriterNotAvailable);
  EXPECT_EQ(AssertionOf([] { DeleteTextFromPos(0, 1); }), SEditWriterNotAvailable);
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "abc");
  Source(module)->GivesWriter = false;
  EXPECT_EQ(AssertionOf([] { GetEditWriterForSourceEditor(); }), SEditWriterNotAvailable);
}

TEST_F(QMOTALibText, InsertAtTheCaretLeavesTheCaretAndShowsIt) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "abc\r\ndef");
  TFakeView* view = View(module);
  view->Cursor = TOTAEditPos{2, 2};
  InsertTextIntoEditor("XY");
  EXPECT_EQ(Source(module)->Buffer.GetText(), "abc\r\ndXYef");
  EXPECT_EQ(view->Cursor, (TOTAEditPos{2, 2}));
  EXPECT_EQ(view->MoveViewCount, 1);
  EXPECT_EQ(view->PaintCount, 1);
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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeView* view = View(module);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Line << " " << c.With);
    Source(module)->Buffer.Load(text);
    view->Cursor = TOTAEditPos{3, 1};
    const int painted = view->PaintCount;
    ReplaceLineWithText(c.Line, c.With);
    EXPECT_EQ(Source(module)->Buffer.GetText(), c.Result);
    EXPECT_EQ(view->Cursor, (TOTAEditPos{3, 1}));
    EXPECT_EQ(view->PaintCount, painted + 1);
  }
  Source(module)->Buffer.Load(text);
  view->Cursor = TOTAEditPos{2, 2};
  EXPECT_EQ(GetLineText(1), "first");
  EXPECT_EQ(GetLineText(3), "last");
  EXPECT_EQ(GetLineText(2), "");
  EXPECT_EQ(view->Cursor, (TOTAEditPos{2, 2}));
  EXPECT_EQ(Source(module)->Buffer.GetText(), text);
}

// Two edit windows: the line is read from the window of the view that is changed, never from
// the first edit window of the application (here the IDE model's own, then the other file's).
TEST_F(QMOTALibText, TwoEditWindowsNeverMixTheirLines) {
  IntfPtr<TFakeModule> one = Fake->OpenUnit({{"One.cpp", "a\r\nshort"}});
  IntfPtr<TFakeModule> two = Fake->OpenUnit({{"Two.cpp", "a much longer line\r\nz"}});
  Fake->Front(two, View(two));
  ReplaceLineWithText(1, "X");
  EXPECT_EQ(Source(two)->Buffer.GetText(), "X\r\nz");
  EXPECT_EQ(Source(one)->Buffer.GetText(), "a\r\nshort");
  EXPECT_EQ(GetLineText(1), "X");

  Fake->Front(one, View(one));
  ReplaceLineWithText(2, "long replacement");
  EXPECT_EQ(Source(one)->Buffer.GetText(), "a\r\nlong replacement");
  EXPECT_EQ(Source(two)->Buffer.GetText(), "X\r\nz");
}

TEST_F(QMOTALibText, GotoEditPosPutsTheTargetAtTheTopOrCentresIt) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "");
  TFakeView* view = View(module);  // 40 lines high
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
    const int painted = view->PaintCount;
    GotoEditPos(c.Target, nullptr, c.Centre);
    EXPECT_EQ(view->Cursor, c.Cursor);
    EXPECT_EQ(view->Top, (TOTAEditPos{1, c.TopLine}));
    EXPECT_EQ(view->PaintCount, painted + 1);
  }
  view->Size.cy = 9;  // an odd height: 9 div 2 is 4
  GotoCharPos(TOTACharPos{0, 50}, IntfPtr<IOTAEditView>(view), true);
  EXPECT_EQ(view->Top.Line, 47);
  EXPECT_EQ(view->Cursor, (TOTAEditPos{1, 50}));
}

TEST_F(QMOTALibText, GotoPositionGoesToTheLinearPosition) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "ab\r\ncdef");
  GotoPosition(6, nullptr, false);
  EXPECT_EQ(View(module)->Cursor, (TOTAEditPos{3, 2}));
  EXPECT_EQ(View(module)->Top, (TOTAEditPos{1, 2}));
}

TEST_F(QMOTALibText, SelectionsOfEachForm) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "ab\r\ncd\r\nef");
  TFakeSourceEditor* source = Source(module);
  IntfPtr<IOTASourceEditor> editor(source);
  TFakeView* view = View(module);

  source->BlockType = btColumn;
  SelectBlock(editor, TOTACharPos{1, 1}, TOTACharPos{1, 2});
  EXPECT_EQ(source->BlockType, btNonInclusive);
  EXPECT_EQ(source->BlockStart, (TOTACharPos{1, 1}));
  EXPECT_EQ(source->BlockAfter, (TOTACharPos{1, 2}));
  EXPECT_TRUE(source->BlockVisible);

  source->BlockVisible = false;
  const int painted = view->PaintCount;
  SelectBlock(IntfPtr<IOTAEditView>(view), 1, 9);
  EXPECT_EQ(source->BlockType, btNonInclusive);
  EXPECT_EQ(source->BlockStart, (TOTACharPos{1, 1}));
  EXPECT_EQ(source->BlockAfter, (TOTACharPos{1, 3}));
  EXPECT_EQ(view->GetBlock()->GetText(), "b\r\ncd\r\ne");
  EXPECT_EQ(view->PaintCount, painted + 1);

  SelectBlock(editor, 4, 5);
  EXPECT_EQ(view->GetBlock()->GetText(), "c");

  DeleteSelection(editor);
  EXPECT_EQ(source->Buffer.GetText(), "ab\r\nd\r\nef");
  EXPECT_TRUE(source->BlockVisible);  // the block as it was saved
  EXPECT_NO_THROW(DeleteSelection(IntfPtr<IOTASourceEditor>(new TFakeSourceEditor("a", "x"))));
}

TEST_F(QMOTALibText, CopyAllTextCopiesEverythingAndRestoresCaretAndBlock) {
  const String text = "first line\r\nsecond\r\n\r\nlast";
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", text);
  TFakeSourceEditor* source = Source(module);
  TFakeView* view = View(module);
  view->Cursor = TOTAEditPos{3, 2};
  // A column block before: the copy is still the whole text.
  source->BlockType = btColumn;
  source->BlockStart = TOTACharPos{2, 1};
  source->BlockAfter = TOTACharPos{4, 2};
  source->BlockVisible = true;
  Clipbrd::Clipboard()->SetAsText("before");
  CopyAllText(IntfPtr<IOTASourceEditor>(source));
  EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), text);
  EXPECT_EQ(view->Cursor, (TOTAEditPos{3, 2}));
  EXPECT_EQ(source->BlockType, btColumn);
  EXPECT_EQ(source->BlockStart, (TOTACharPos{2, 1}));
  EXPECT_EQ(source->BlockAfter, (TOTACharPos{4, 2}));
  EXPECT_TRUE(source->BlockVisible);
  EXPECT_EQ(source->Buffer.GetText(), text);
}

TEST_F(QMOTALibText, RefreshViewsPaintsEveryViewOfTheCurrentSourceEditor) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "x");
  TFakeView* second = Source(module)->AddView(Fake->NewWindow());
  RefreshViews();
  EXPECT_EQ(View(module)->PaintCount, 1);
  EXPECT_EQ(second->PaintCount, 1);
  Fake->Front(nullptr, nullptr);
  EXPECT_EQ(MessageOf([] { RefreshViews(); }), "Sorry, no Module available");
}

TEST_F(QMOTALibText, ImplementationSectionOfAPascalText) {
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
  IntfPtr<TFakeModule> module = OpenFile("Unit1.pas", "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Source(module)->Buffer.Load(c.Text);
    int pos = -7;
    EXPECT_EQ(GetImplPos(pos), c.Found);
    EXPECT_EQ(pos, c.Pos);
  }
  Fake->Front(nullptr, nullptr);
  int pos = 0;
  EXPECT_EQ(AssertionOf([&] { GetImplPos(pos); }), SNoCurrentSourceEditor);
}
}  // namespace
