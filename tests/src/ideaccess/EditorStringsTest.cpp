// A source editor's text as lines with their starts (TEditorStrings), and the replacement of a
// selected block by a text, which uses it for column blocks, against the IDE model's editors.
#include "ideaccess/EditorStrings.h"

#include "AccessFixture.h"
#include "HostAccess.h"
#include "TestSupport.h"
#include "ideaccess/QMOTALib.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
using EditorStringsTest = HostAccess;

TEST_F(EditorStringsTest, LoadingStoresEachLinesStartWhateverItsBreak) {
  const struct {
    const char* Text;
    std::vector<String> Lines;
    std::vector<int> Starts;
  } cases[] = {
      {"a\r\nbb\ncc\rd", {"a", "bb", "cc", "d"}, {0, 3, 6, 9}},
      {"one\r\n\r\nthree\r\n", {"one", "", "three"}, {0, 5, 7}},
      {"\n\n", {"", ""}, {0, 1}},
      {"", {}, {}},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  IntfPtr<IOTASourceEditor> editor(source);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Written into the buffer as they stand (loading a file would turn lone LFs into CR LF).
    source->GetBuffer().Load("");
    source->GetBuffer().Insert(0, c.Text);
    TEditorStrings lines(editor);
    ASSERT_EQ(lines.GetCount(), static_cast<int>(c.Lines.size()));
    for (int i = 0; i < lines.GetCount(); ++i) {
      EXPECT_EQ(lines.Get(i), c.Lines[static_cast<std::size_t>(i)]);
      EXPECT_EQ(lines.GetPosition(i), c.Starts[static_cast<std::size_t>(i)]);
      EXPECT_EQ(lines.GetCharPos(i), (TOTACharPos{0, i + 1}));
    }
  }
}

TEST_F(EditorStringsTest, ConversionsUseTheStoredStarts) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "abc\r\nde\r\nfghij"), "Unit1.cpp");
  TEditorStrings lines{IntfPtr<IOTASourceEditor>(source)};
  const struct {
    int Pos;
    TOTACharPos Char;
  } toChar[] = {
      {0, {0, 1}}, {2, {2, 1}}, {3, {3, 1}},  // the CR: the line's end
      {4, {3, 1}},                            // the LF too
      {5, {0, 2}}, {7, {2, 2}}, {9, {0, 3}}, {14, {5, 3}}, {99, {5, 3}},
  };
  for (const auto& c : toChar) {
    SCOPED_TRACE(c.Pos);
    EXPECT_EQ(lines.PosToCharPos(c.Pos), c.Char);
  }
  const struct {
    TOTACharPos Char;
    int Pos;
  } toPos[] = {{{0, 1}, 0}, {{2, 2}, 7}, {{500, 2}, 7}, {{500, 1}, 3}, {{1, 3}, 10}};
  for (const auto& c : toPos) {
    SCOPED_TRACE(testing::Message() << c.Char.Line << ":" << c.Char.CharIndex);
    EXPECT_EQ(lines.CharPosToPos(c.Char), c.Pos);
  }
  EXPECT_THROW(lines.CharPosToPos(TOTACharPos{0, 0}), EStringListError);
  EXPECT_THROW(lines.CharPosToPos(TOTACharPos{0, 4}), EStringListError);
  lines.Clear();
  EXPECT_THROW(lines.PosToCharPos(0), EStringListError);
}

TEST_F(EditorStringsTest, EditingLinesKeepsTheirStartsAndSavingIsOneEdit) {
  THostSourceEditor* source = Source(Open("Unit1.cpp", "abc\nde\r\nlast"), "Unit1.cpp");
  IntfPtr<IOTASourceEditor> editor(source);
  TEditorStrings lines(editor);
  lines.Put(1, "a much longer line");
  EXPECT_EQ(lines.GetPosition(1), 4);  // the start it had when loaded
  EXPECT_EQ(lines.GetPosition(2), 8);
  lines.Insert(0, "new");
  EXPECT_EQ(lines.GetPosition(0), 0);  // no start of its own
  lines.PutObject(0, reinterpret_cast<TObject*>(std::intptr_t{42}));
  EXPECT_EQ(lines.GetPosition(0), 42);
  EXPECT_EQ(lines.GetObject(0), reinterpret_cast<TObject*>(std::intptr_t{42}));
  lines.Delete(3);
  lines.Add("added");
  // Every line, the last one included, is written back with CR LF.
  lines.SaveToEditor(editor);
  EXPECT_EQ(source->GetBuffer().GetText(), "new\r\nabc\r\na much longer line\r\nadded\r\n");
  EXPECT_EQ(source->GetBuffer().GetUndoCount(), 1);
  EXPECT_THROW(lines.SaveToEditor(nullptr), EAssertionFailed);
  source->SetIsReadOnly(true);
  EXPECT_EQ(AssertionOf([&] { lines.SaveToEditor(editor); }),
            QMOTALib::SEditWriterNotAvailable);
  source->SetIsReadOnly(false);
  // Loading again takes the editor's text as it is now.
  lines.LoadFromEditor(editor);
  EXPECT_EQ(lines.GetCount(), 4);
  EXPECT_EQ(lines.GetPosition(3), 30);
}

using EditorStringsFake = AccessFixture;

TEST_F(EditorStringsFake, AnEditorWithoutReaderFailsTheReadersAssertion) {
  IntfPtr<TFakeModule> module = OpenFile("Unit1.cpp", "abc");
  Source(module)->GivesReader = false;
  EXPECT_EQ(AssertionOf([&] { TEditorStrings lines{IntfPtr<IOTASourceEditor>(Source(module))}; }),
            QMOTALib::SAssertionFailure);
}

// ---- Replacing the selection -------------------------------------------------------------------
// Only the block's bytes change, whatever the rest of the buffer holds (other line breaks, a
// byte 0, an empty last line, lines longer than a character index can reach), in one edit.
TEST_F(EditorStringsTest, ReplaceSelectionByBlockType) {
  // "abc", "def", "ghi", "jkl": lines start at 0, 5, 10 and 15.
  const String text = "abc\r\ndef\r\nghi\r\njkl";
  const String nul("ef\0gh", 5);
  const String longLine(40000, 'x');
  const struct {
    const char* Situation;
    String Text;
    TOTABlockType Type;
    TOTACharPos Start, After;
    String Result;
  } cases[] = {
      {"non-inclusive, ending at character 1 of the next line", text, btNonInclusive, {1, 1},
       {1, 2}, "aXef\r\nghi\r\njkl"},
      {"non-inclusive, ending at character 0 of the next line", text, btNonInclusive, {1, 1},
       {0, 2}, "aX\r\ndef\r\nghi\r\njkl"},
      // The end at character 0 of the next line keeps the break before it, a lone LF too.
      {"non-inclusive to a lone LF's next line", "abc\ndef\r\nghi", btNonInclusive, {1, 1},
       {0, 2}, "aX\ndef\r\nghi"},
      {"non-inclusive, ending two lines down", text, btNonInclusive, {1, 1}, {0, 3},
       "aXghi\r\njkl"},
      {"non-inclusive within a line", text, btNonInclusive, {1, 2}, {3, 2},
       "abc\r\ndX\r\nghi\r\njkl"},
      {"inclusive", text, btInclusive, {1, 1}, {1, 2}, "aXf\r\nghi\r\njkl"},
      // The block's lines go, their last break stays whole.
      {"line", text, btLine, {2, 2}, {0, 3}, "abc\r\nX\r\njkl"},
      {"line block of a long line", "a\r\n" + longLine + "\r\nb", btLine, {0, 2}, {0, 2},
       "a\r\nX\r\nb"},
      {"line block of the last line", "a\r\n" + longLine, btLine, {0, 2}, {0, 2}, "a\r\nX"},
      // Columns 2 to 2 of three lines: the text goes into the first line only.
      {"column", text, btColumn, {2, 1}, {3, 3}, "aXc\r\ndf\r\ngi\r\njkl"},
      {"column past short lines", text, btColumn, {3, 1}, {9, 2}, "abX\r\nde\r\nghi\r\njkl"},
      {"column, breaks of every kind and a byte 0", "ab\r\ncd\n" + nul + "\r\nij", btColumn,
       {1, 1}, {2, 3}, "Xb\r\nd\n" + nul.substr(1) + "\r\nij"},
      {"column down to the empty last line", "abc\r\ndef\r\n", btColumn, {2, 2}, {3, 3},
       "abc\r\ndXf\r\n"},
  };
  THostSourceEditor* source = Source(Open("Unit1.cpp", ""), "Unit1.cpp");
  IntfPtr<IOTASourceEditor> editor(source);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Situation);
    source->GetBuffer().Load(c.Text);
    // The type first: the positions are taken in its convention.
    source->SetBlockType(c.Type);
    source->SetBlockStart(c.Start);
    source->SetBlockAfter(c.After);
    source->SetBlockVisible(true);
    QMOTALib::ReplaceSelection(editor, 0, "X");
    EXPECT_EQ(source->GetBuffer().GetText(), c.Result);
    EXPECT_EQ(source->GetBuffer().GetUndoCount(), 1);
    EXPECT_TRUE(source->Undo());
    EXPECT_EQ(source->GetBuffer().GetText(), c.Text);
  }
  source->SetBlockType(btUnknown);
  EXPECT_EQ(MessageOf([&] { QMOTALib::ReplaceSelection(editor, 0, "X"); }),
            QMOTALib::SUnsupportedBlockType);
  EXPECT_EQ(AssertionOf([&] { QMOTALib::ReplaceSelection(editor, 1, "X"); }),
            QMOTALib::SViewNumTooLarge);
  EXPECT_EQ(AssertionOf([] { QMOTALib::ReplaceSelection(nullptr, 0, "X"); }),
            QMOTALib::SAssertionFailure);
}

}  // namespace
