#include "EditorBuffer.h"

#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <utility>
#include <vector>

// Positions as the test output shows them.
void PrintTo(const TOTACharPos& p, std::ostream* os) {
  *os << "{CharIndex " << p.CharIndex << ", Line " << p.Line << "}";
}
void PrintTo(const TOTAEditPos& p, std::ostream* os) {
  *os << "{Col " << p.Col << ", Line " << p.Line << "}";
}

namespace {
// The lines of a text as (start, end) pairs, breaks being CR LF, lone CR and lone LF: the
// oracle the buffer's line index is checked against.
std::vector<std::pair<int, int>> ReferenceLines(const String& text) {
  std::vector<std::pair<int, int>> lines;
  int start = 0;
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
      lines.emplace_back(start, i);
      start = i + 2;
      ++i;
    } else if (text[i] == '\r' || text[i] == '\n') {
      lines.emplace_back(start, i);
      start = i + 1;
    }
  }
  lines.emplace_back(start, n);
  return lines;
}

// Every reading of the buffer agrees with the oracle: text, lines, and the line and character
// position of every position.
void ExpectMatches(const TEditBuffer& buffer, const String& text) {
  ASSERT_EQ(buffer.GetText(), text);
  const auto lines = ReferenceLines(text);
  ASSERT_EQ(buffer.GetLineCount(), static_cast<int>(lines.size()))
      << "text: " << testing::PrintToString(text);
  const int count = static_cast<int>(lines.size());
  for (int l = 0; l < count; ++l) {
    const auto [start, end] = lines[static_cast<std::size_t>(l)];
    ASSERT_EQ(buffer.GetLineStart(l + 1), start) << "line " << l + 1;
    ASSERT_EQ(buffer.GetLineEnd(l + 1), end) << "line " << l + 1;
    // Every position up to the next line's start, the break included, belongs to this line.
    const int last = l + 1 < count ? lines[static_cast<std::size_t>(l) + 1].first - 1 : end;
    for (int p = start; p <= last; ++p) {
      ASSERT_EQ(buffer.GetLineFromPos(p), l + 1) << "pos " << p;
      const TOTACharPos c = buffer.PosToCharPos(p);
      ASSERT_EQ(c, (TOTACharPos{static_cast<std::int16_t>(std::min(p, end) - start), l + 1}))
          << "pos " << p;
      ASSERT_EQ(buffer.CharPosToPos(c), std::min(p, end)) << "pos " << p;
    }
  }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Conversions on a text with CR LF, an empty line and a last line without a break.
TEST(EditorBuffer, CharPosAndPosConvertWithClamping) {
  TEditBuffer buffer;
  buffer.Load("ab\r\n\r\ncd");  // lines "ab" (0), "" (4), "cd" (6)
  struct Case {
    TOTACharPos CharPos;
    int Pos;
  };
  const Case toPos[] = {
      {{0, 1}, 0}, {{2, 1}, 2},  {{5, 1}, 2},  // beyond the end of line 1: its end
      {{0, 2}, 4}, {{3, 2}, 4},                // the empty line
      {{1, 3}, 7}, {{9, 3}, 8},                // the last line, no break
      {{0, 4}, 8}, {{0, 99}, 8},               // beyond the last line: the buffer's end
      {{0, 0}, 0}, {{-3, 2}, 4},               // before the first line, a negative index
  };
  for (const Case& c : toPos)
    EXPECT_EQ(buffer.CharPosToPos(c.CharPos), c.Pos)
        << c.CharPos.CharIndex << "," << c.CharPos.Line;

  const Case fromPos[] = {
      {{0, 1}, 0},   {{2, 1}, 2},  {{2, 1}, 3},  // on the CR and on the LF: line 1's end
      {{0, 2}, 4},   {{0, 2}, 5},                // the empty line and its LF
      {{0, 3}, 6},   {{2, 3}, 8},                // the last line and the buffer's end
      {{2, 3}, 100}, {{0, 1}, -5},               // clamped to the text
  };
  for (const Case& c : fromPos) EXPECT_EQ(buffer.PosToCharPos(c.Pos), c.CharPos) << c.Pos;
}

TEST(EditorBuffer, EditPosConvertsWithColumnFromOne) {
  TEditBuffer buffer;
  buffer.Load("ab\r\n\r\ncd");
  struct Case {
    TOTAEditPos EditPos;
    TOTACharPos CharPos;
  };
  const Case cases[] = {
      {{1, 1}, {0, 1}},
      {{3, 1}, {2, 1}},
      {{1, 2}, {0, 2}},
      {{2, 3}, {1, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buffer.EditPosToCharPos(c.EditPos), c.CharPos);
    EXPECT_EQ(buffer.CharPosToEditPos(c.CharPos), c.EditPos);
  }
  // Clamping: beyond the line's end, before column 1, beyond the last line.
  EXPECT_EQ(buffer.EditPosToCharPos({40, 1}), (TOTACharPos{2, 1}));
  EXPECT_EQ(buffer.EditPosToCharPos({0, 3}), (TOTACharPos{0, 3}));
  EXPECT_EQ(buffer.EditPosToCharPos({1, 7}), (TOTACharPos{2, 3}));
  EXPECT_EQ(buffer.CharPosToEditPos({9, 2}), (TOTAEditPos{1, 2}));
  EXPECT_EQ(buffer.EditPosToPos({2, 3}), 7);
  EXPECT_EQ(buffer.PosToEditPos(5), (TOTAEditPos{1, 2}));
}

TEST(EditorBuffer, CharIndexSaturatesOnVeryLongLines) {
  TEditBuffer buffer;
  buffer.Load(String(40000, 'x'));
  EXPECT_EQ(buffer.PosToCharPos(39000).CharIndex, 32767);
  EXPECT_EQ(buffer.PosToEditPos(39000).Col, 32767);
  EXPECT_EQ(buffer.CharPosToPos({32767, 1}), 32767);
}

TEST(EditorBuffer, LineQueries) {
  TEditBuffer buffer;
  buffer.Load("one\r\ntwo\r\n");
  EXPECT_EQ(buffer.GetLineCount(), 3);  // a final break makes an empty last line
  EXPECT_EQ(buffer.GetLineText(1), "one");
  EXPECT_EQ(buffer.GetLineText(2), "two");
  EXPECT_EQ(buffer.GetLineText(3), "");
  EXPECT_EQ(buffer.GetLineText(0), "");
  EXPECT_EQ(buffer.GetLineText(4), "");
  EXPECT_EQ(buffer.GetLineLength(2), 3);
  EXPECT_EQ(buffer.GetLineStart(9), 10);
  EXPECT_EQ(buffer.GetLineEnd(0), 0);

  TEditBuffer empty;
  EXPECT_EQ(empty.GetLineCount(), 1);
  EXPECT_EQ(empty.GetLineText(1), "");
  EXPECT_EQ(empty.PosToCharPos(0), (TOTACharPos{0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Reading into a caller's buffer never reads past the end.
TEST(EditorBuffer, GetTextCopiesWithinTheText) {
  TEditBuffer buffer;
  buffer.Load("0123456789");
  buffer.Insert(5, "ab");  // the gap now lies inside the text: "01234ab56789"
  buffer.Delete(5, 2);
  buffer.Insert(5, "-");  // "01234-56789"
  struct Case {
    int Pos, Count, Copied;
    const char* Bytes;
  };
  const Case cases[] = {
      {0, 0, 0, ""},      {0, 100, 11, "01234-56789"},
      {3, 5, 5, "34-56"}, {9, 5, 2, "89"},
      {11, 5, 0, ""},     {15, 5, 0, ""},
      {-2, 3, 3, "012"},  {4, -1, 0, ""},
  };
  for (const Case& c : cases) {
    char out[32];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(buffer.GetText(c.Pos, out, c.Count), c.Copied) << c.Pos << "," << c.Count;
    EXPECT_EQ(String(out, static_cast<std::size_t>(c.Copied)), c.Bytes);
    EXPECT_EQ(out[c.Copied], '#') << "wrote past what it copied";
  }
  EXPECT_EQ(buffer.GetText(0, nullptr, 5), 0);
  EXPECT_EQ(buffer.GetText(4, 3), "4-5");
}

// ---------------------------------------------------------------------------------------------
// Changes at positions, around line breaks above all: the line index follows the bytes.
TEST(EditorBuffer, InsertAndDeleteKeepTheLineIndex) {
  struct Case {
    const char* Initial;
    bool Insert;
    int Pos;
    const char* Text;  // inserted text
    int Count;         // deleted count
    const char* Result;
  };
  const Case cases[] = {
      {"ab\r\ncd", true, 0, "x", 0, "xab\r\ncd"},
      {"ab\r\ncd", true, 6, "\r\nef", 0, "ab\r\ncd\r\nef"},
      {"ab\r\ncd", true, 3, "x", 0, "ab\rx\ncd"},        // splits the pair: two breaks
      {"ab\rx\ncd", false, 3, "", 1, "ab\r\ncd"},        // joins them again: one break
      {"ab\r", true, 3, "\n", 0, "ab\r\n"},              // LF behind a lone CR at the end
      {"ab\rcd", true, 3, "\n", 0, "ab\r\ncd"},          // ... and inside the text
      {"ab\ncd", true, 2, "\r", 0, "ab\r\ncd"},          // CR before an LF
      {"ab\r\ncd", true, 3, "\r\n", 0, "ab\r\r\n\ncd"},  // a pair inside a pair
      {"ab\r\ncd", false, 2, "", 1, "ab\ncd"},           // deleting the CR of a pair
      {"ab\r\ncd", false, 3, "", 1, "ab\rcd"},           // deleting its LF
      {"a\r\nb\r\nc", false, 1, "", 5, "ac"},            // several lines at once
      {"a\r\nb\r\nc", false, 1, "", 4, "a\nc"},          // ... keeping the last LF
      {"a\r\n\r\n\r\nb", false, 0, "", 100, ""},         // everything (count clamped)
      {"abc", false, 1, "", 0, "abc"},
      {"abc", true, 99, "\n", 0, "abc\n"},  // position clamped to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(String(c.Initial)));
    TEditBuffer buffer;
    buffer.Insert(0, c.Initial);  // the bytes exactly, no conversion of a file's breaks
    ExpectMatches(buffer, c.Initial);
    if (c.Insert)
      buffer.Insert(c.Pos, c.Text);
    else
      buffer.Delete(c.Pos, c.Count);
    ExpectMatches(buffer, c.Result);
  }
}

// Random changes rich in CR and LF, each checked against the oracle, then undone and redone
// step by step back to every text seen on the way.
TEST(EditorBuffer, RandomChangesMatchTheOracleAndUndoRestoresEveryText) {
  std::mt19937 random(20240601);
  const char alphabet[] = "\r\n\r\nab";
  TEditBuffer buffer;
  String text;
  std::vector<String> history{text};
  for (int step = 0; step < 600; ++step) {
    const int length = static_cast<int>(text.size());
    const int pos = static_cast<int>(random() % static_cast<unsigned>(length + 1));
    if (random() % 3 != 0 || length == 0) {
      String piece;
      const int n = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < n; ++i) piece += alphabet[random() % (sizeof alphabet - 1)];
      buffer.Insert(pos, piece);
      text.insert(static_cast<std::size_t>(pos), piece);
    } else {
      const int n = 1 + static_cast<int>(random() % 5);
      buffer.Delete(pos, n);
      text.erase(static_cast<std::size_t>(pos), static_cast<std::size_t>(n));
    }
    ExpectMatches(buffer, text);
    if (HasFatalFailure()) return;
    history.push_back(text);
  }
  for (int i = static_cast<int>(history.size()) - 2; i >= 0; --i) {
    ASSERT_TRUE(buffer.Undo());
    ExpectMatches(buffer, history[static_cast<std::size_t>(i)]);
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(buffer.Undo());
  while (buffer.Redo()) {
  }
  ExpectMatches(buffer, history.back());
}

// ---------------------------------------------------------------------------------------------
// Undo steps.
TEST(EditorBuffer, UndoGroupsFormOneStep) {
  TEditBuffer buffer;
  buffer.Load("abc\r\ndef");
  buffer.BeginUndoGroup();
  buffer.Insert(0, "X");
  buffer.BeginUndoGroup();  // nested groups join the outer one
  buffer.Delete(4, 2);      // "Xabcdef"
  buffer.EndUndoGroup();
  buffer.Insert(7, "\r\nZ");
  buffer.EndUndoGroup();
  buffer.BeginUndoGroup();  // an empty group is no step
  buffer.EndUndoGroup();
  buffer.Insert(0, "1");  // outside any group: a step of its own
  EXPECT_EQ(buffer.GetText(), "1Xabcdef\r\nZ");
  EXPECT_EQ(buffer.GetUndoCount(), 2);

  EXPECT_TRUE(buffer.Undo());
  EXPECT_EQ(buffer.GetText(), "Xabcdef\r\nZ");
  EXPECT_TRUE(buffer.Undo());
  ExpectMatches(buffer, "abc\r\ndef");
  EXPECT_FALSE(buffer.Undo());
  EXPECT_TRUE(buffer.Redo());
  EXPECT_EQ(buffer.GetText(), "Xabcdef\r\nZ");
  EXPECT_TRUE(buffer.CanRedo());

  buffer.Insert(0, "new");  // a change discards what could be put back
  EXPECT_FALSE(buffer.CanRedo());
  EXPECT_FALSE(buffer.Redo());
  EXPECT_TRUE(buffer.Undo());
  EXPECT_EQ(buffer.GetText(), "Xabcdef\r\nZ");
}

TEST(EditorBuffer, UndoMisuseRaisesAndUncollectedChangesDiscardTheHistory) {
  TEditBuffer buffer;
  EXPECT_THROW(buffer.EndUndoGroup(), EInvalidOperation);
  buffer.Insert(0, "abc");
  buffer.BeginUndoGroup();
  EXPECT_THROW(buffer.Undo(), EInvalidOperation);
  EXPECT_THROW(buffer.Redo(), EInvalidOperation);
  buffer.EndUndoGroup();
  EXPECT_TRUE(buffer.CanUndo());

  buffer.SetUndoCollection(false);
  buffer.Insert(1, "-");  // the recorded step would no longer fit the text
  buffer.SetUndoCollection(true);
  EXPECT_FALSE(buffer.CanUndo());
  EXPECT_FALSE(buffer.Undo());
  EXPECT_EQ(buffer.GetText(), "a-bc");
}

TEST(EditorBuffer, ModifiedFlag) {
  TEditBuffer buffer;
  buffer.Load("abc");
  EXPECT_FALSE(buffer.GetModified());
  buffer.Delete(0, 0);  // nothing changes
  EXPECT_FALSE(buffer.GetModified());
  buffer.Insert(1, "x");
  EXPECT_TRUE(buffer.GetModified());
  buffer.SetModified(false);
  buffer.Undo();
  EXPECT_TRUE(buffer.GetModified());
  buffer.Load("abc");
  EXPECT_FALSE(buffer.GetModified());
  EXPECT_FALSE(buffer.CanUndo());
}

// ---------------------------------------------------------------------------------------------
// The writer's cursor: positions of the text as it was, changes at once, one undo step.
TEST(EditorBuffer, CursorWalksTheOriginalText) {
  TEditBuffer buffer;
  buffer.Load("abcdef\r\nghi");
  {
    TEditBufferCursor cursor(buffer, true);
    cursor.CopyTo(1);
    cursor.DeleteTo(3);  // "bc"
    cursor.Insert("XY");
    cursor.CopyTo(4);  // behind "d" of the original text
    EXPECT_EQ(cursor.GetPosition(), 4);
    EXPECT_EQ(cursor.GetBufferPos(), 4);
    cursor.Insert("\r\n");
    EXPECT_EQ(cursor.GetCurrentPos(), (TOTACharPos{0, 2}));
    cursor.DeleteTo(6);  // "ef"
    cursor.CopyTo(OTAEndOfBuffer);
    EXPECT_EQ(cursor.GetPosition(), 11);
    cursor.Insert("!");
    EXPECT_EQ(buffer.GetText(), "aXYd\r\n\r\nghi!");
  }
  ExpectMatches(buffer, "aXYd\r\n\r\nghi!");
  EXPECT_EQ(buffer.GetUndoCount(), 1);
  buffer.Undo();
  EXPECT_EQ(buffer.GetText(), "abcdef\r\nghi");
}

TEST(EditorBuffer, CursorRefusesToGoBackOrToWorkOnAChangedBuffer) {
  TEditBuffer buffer;
  buffer.Load("abcdef");
  TEditBufferCursor cursor(buffer, true);
  cursor.CopyTo(3);
  EXPECT_THROW(cursor.CopyTo(2), EInvalidOperation);
  EXPECT_THROW(cursor.DeleteTo(-1), EInvalidOperation);
  cursor.DeleteTo(3);     // where it stands: nothing
  buffer.Insert(0, "?");  // a change made around the cursor
  EXPECT_THROW(cursor.Insert("x"), EInvalidOperation);
  EXPECT_THROW(cursor.CopyTo(4), EInvalidOperation);
  EXPECT_EQ(buffer.GetText(), "?abcdef");
}

TEST(EditorBuffer, CursorThatIsNotUndoableDiscardsTheHistory) {
  TEditBuffer buffer;
  buffer.Insert(0, "abc");
  {
    TEditBufferCursor cursor(buffer, false);
    cursor.DeleteTo(1);
    EXPECT_FALSE(buffer.CanUndo());
  }
  EXPECT_TRUE(buffer.GetUndoCollection());
  EXPECT_EQ(buffer.GetText(), "bc");

  TEditBuffer empty;
  TEditBufferCursor cursor(empty, true);
  cursor.DeleteTo(-1);  // the start of an empty buffer: nothing to do
  cursor.CopyTo(OTAEndOfBuffer);
  EXPECT_EQ(cursor.GetCurrentPos(), (TOTACharPos{0, 1}));
}

// ---------------------------------------------------------------------------------------------
// Files: LF and CR files are held with CR LF and saved with their own breaks.
TEST(EditorBuffer, LoadConvertsUniformBreaksAndSaveWritesThemBack) {
  struct Case {
    const char* File;
    const char* Held;
    TEditBuffer::TLineBreak Style;
  };
  const Case cases[] = {
      {"a\nb\n", "a\r\nb\r\n", TEditBuffer::lbLF},
      {"a\rb", "a\r\nb", TEditBuffer::lbCR},
      {"a\r\nb", "a\r\nb", TEditBuffer::lbCRLF},
      {"a\r\nb\nc\rd", "a\r\nb\nc\rd", TEditBuffer::lbCRLF},  // mixed: held as it is
      {"", "", TEditBuffer::lbCRLF},
      {"\n", "\r\n", TEditBuffer::lbLF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(String(c.File)));
    TEditBuffer buffer;
    buffer.Load(c.File);
    ExpectMatches(buffer, c.Held);
    EXPECT_EQ(buffer.GetLineBreak(), c.Style);
    EXPECT_EQ(buffer.Save(), c.File);
  }
}

TEST(EditorBuffer, SavingConvertsWrittenPairsButNoLoneBreaks) {
  TEditBuffer buffer;
  TStringStream in("one\ntwo\n");
  buffer.LoadFromStream(in);
  buffer.Insert(buffer.GetLength(), "x\r\ny\rz\n");
  TStringStream out;
  buffer.SaveToStream(out);
  EXPECT_EQ(out.GetDataString(), "one\ntwo\nx\ny\rz\n");

  buffer.SetLineBreak(TEditBuffer::lbCR);
  EXPECT_EQ(buffer.Save(), "one\rtwo\rx\ry\rz\n");
}
