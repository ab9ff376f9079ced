#include "IDEEditors.h"

#include "HostFixture.h"
#include "IDEModules.h"

#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

using namespace SysUtils;

namespace {
// The IDE model with one open file, its source editor and its view.
class EditorFixture : public testing::Test {
 protected:
  void OpenText(const String& text) {
    THostModule* module = Host.Open("Text.txt", text);
    ASSERT_NE(module, nullptr);
    Editor = module->GetSourceEditors().at(0);
    View = Host.TopView();
    ASSERT_NE(View, nullptr);
  }
  String Text() const { return Editor->GetBuffer().GetText(); }
  // Selects as the script's select does (edit positions, columns from 1).
  void Select(int l1, int c1, int l2, int c2, TOTABlockType type) {
    View->SetCursorPos({static_cast<std::int16_t>(c1), l1});
    IntfPtr<IOTAEditBlock> block = View->GetBlock();
    block->SetStyle(type);
    block->BeginBlock();
    View->SetCursorPos({static_cast<std::int16_t>(c2), l2});
    block->EndBlock();
  }

  HostFixture Host;
  THostSourceEditor* Editor = nullptr;
  THostEditView* View = nullptr;
};

// Reads the whole buffer as the add-in does: chunks of `chunk` bytes until a short read.
std::vector<int> ReadInChunks(IOTAEditReader& reader, int chunk, String& text) {
  std::vector<int> reads;
  std::vector<char> buffer(static_cast<std::size_t>(chunk) + 1, '#');
  int position = 0;
  for (;;) {
    const int n = reader.GetText(position, buffer.data(), chunk);
    EXPECT_EQ(buffer[static_cast<std::size_t>(chunk)], '#') << "a read wrote past its count";
    reads.push_back(n);
    text.append(buffer.data(), static_cast<std::size_t>(n));
    position += n;
    if (n < chunk) return reads;
  }
}
}  // namespace

// A reader copies up to the count asked and answers how many bytes it copied, never more.
TEST(IDEEditors, AReaderCopiesUpToItsCount) {
  struct Case {
    int Length;
    int Chunk;
    std::vector<int> Reads;
  };
  const Case cases[] = {
      {0, 24576, {0}},
      {0, 16383, {0}},
      {24576, 24576, {24576, 0}},
      {24577, 24576, {24576, 1}},
      {16383, 16383, {16383, 0}},
      {32766, 16383, {16383, 16383, 0}},
      {40000, 16383, {16383, 16383, 7234}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Length << " bytes in chunks of " << c.Chunk);
    HostFixture host;
    String content;
    for (int i = 0; i < c.Length; ++i) content += static_cast<char>('a' + i % 26);
    THostModule* module = host.Open("big.txt", content);
    IntfPtr<IOTAEditReader> reader = module->GetSourceEditors()[0]->CreateReader();
    String text;
    EXPECT_EQ(ReadInChunks(*reader, c.Chunk, text), c.Reads);
    EXPECT_EQ(text, content);
  }
  HostFixture host;
  IntfPtr<IOTAEditReader> reader = host.Open("abc.txt", "abc")->GetSourceEditors()[0]->CreateReader();
  char buffer[4] = {};
  EXPECT_EQ(reader->GetText(1, buffer, 2), 2);
  EXPECT_EQ(String(buffer, 2), "bc");
  EXPECT_EQ(reader->GetText(3, buffer, 2), 0);
  EXPECT_EQ(reader->GetText(100, buffer, 2), 0);
}

// A writer walks the buffer once: it copies up to, deletes up to and inserts at its position;
// positions are those of the buffer as it was; 2147483647 is its end.
TEST(IDEEditors, AWriterEditsAtItsPosition) {
  struct Step {
    char Op;  // 'c' CopyTo, 'd' DeleteTo, 'i' Insert
    int Pos;
    const char* Text;
  };
  struct Case {
    std::vector<Step> Steps;
    const char* Result;
    TOTACharPos End;
  };
  const Case cases[] = {
      {{{'c', 3, ""}, {'i', 0, "X"}}, "abcX\r\ndef", {4, 1}},
      {{{'c', 1, ""}, {'d', 3, ""}}, "a\r\ndef", {1, 1}},
      {{{'d', OTAEndOfBuffer, ""}, {'i', 0, "new"}}, "new", {3, 1}},
      {{{'c', 5, ""}, {'d', 6, ""}, {'i', 0, "\n"}}, "abc\r\n\nef", {0, 3}},
      {{{'c', OTAEndOfBuffer, ""}, {'i', 0, "!"}}, "abc\r\ndef!", {4, 2}},
      {{{'i', 0, "> "}, {'c', 4, ""}, {'d', 5, ""}}, "> abc\rdef", {0, 2}},
  };
  for (const Case& c : cases) {
    HostFixture host;
    THostModule* module = host.Open("w.txt", "abc\r\ndef");
    THostSourceEditor* editor = module->GetSourceEditors()[0];
    {
      IntfPtr<IOTAEditWriter> writer = editor->CreateUndoableWriter();
      for (const Step& step : c.Steps) {
        if (step.Op == 'c') writer->CopyTo(step.Pos);
        if (step.Op == 'd') writer->DeleteTo(step.Pos);
        if (step.Op == 'i') writer->Insert(step.Text);
      }
      EXPECT_EQ(writer->GetCurrentPos(), c.End) << c.Result;
      EXPECT_THROW(writer->CopyTo(0), EInvalidOperation) << "a writer cannot move back";
    }
    EXPECT_EQ(editor->GetBuffer().GetText(), c.Result);
    EXPECT_TRUE(editor->GetModified());
  }
}

// Each undoable writer is one undo step, closed when it is released; a plain writer's changes
// cannot be undone and discard the history.
TEST_F(EditorFixture, EachUndoableWriterIsOneUndoStep) {
  OpenText("one two");
  auto edit = [this](bool undoable, int at, const char* text) {
    IntfPtr<IOTAEditWriter> writer =
        undoable ? Editor->CreateUndoableWriter() : Editor->CreateWriter();
    writer->CopyTo(at);
    writer->Insert(text);
    writer->DeleteTo(at + 1);
  };
  edit(true, 0, "1");
  edit(true, 4, "2");
  EXPECT_EQ(Text(), "1ne 2wo");
  EXPECT_TRUE(Editor->Undo());
  EXPECT_EQ(Text(), "1ne two");
  EXPECT_TRUE(Editor->Undo());
  EXPECT_EQ(Text(), "one two");
  EXPECT_FALSE(Editor->Undo());
  EXPECT_TRUE(Editor->Redo());
  EXPECT_EQ(Text(), "1ne two");
  edit(false, 0, "x");
  EXPECT_EQ(Text(), "xne two");
  EXPECT_FALSE(Editor->Undo());
  // A read-only buffer gives no writer.
  Editor->SetIsReadOnly(true);
  EXPECT_EQ(Editor->CreateWriter(), nullptr);
  EXPECT_EQ(Editor->CreateUndoableWriter(), nullptr);
  EXPECT_NE(Editor->CreateReader(), nullptr);
}

// Blocks of each type report their positions by the model's conventions and cover their text.
TEST(IDEEditors, BlocksOfEachType) {
  struct Case {
    TOTABlockType Type;
    int L1, C1, L2, C2;  // edit positions, as the block is begun and ended
    TOTACharPos Start;
    TOTACharPos After;
    const char* Text;
    const char* AfterDelete;
  };
  const Case cases[] = {
      {btNonInclusive, 1, 2, 2, 3, {1, 1}, {2, 2}, "bcdef\r\ngh", "aijkl\r\nmnop"},
      {btInclusive, 1, 2, 2, 3, {1, 1}, {2, 2}, "bcdef\r\nghi", "ajkl\r\nmnop"},
      {btInclusive, 1, 6, 1, 7, {5, 1}, {6, 1}, "f\r\n", "abcdeghijkl\r\nmnop"},
      {btLine, 1, 3, 2, 2, {0, 1}, {6, 2}, "abcdef\r\nghijkl\r\n", "mnop"},
      {btColumn, 1, 2, 3, 4, {2, 1}, {4, 3}, "bc\r\nhi\r\nno", "adef\r\ngjkl\r\nmp"},
      // Begun after it ends: the block is the same.
      {btNonInclusive, 2, 3, 1, 2, {1, 1}, {2, 2}, "bcdef\r\ngh", "aijkl\r\nmnop"},
      {btColumn, 3, 4, 1, 2, {2, 1}, {4, 3}, "bc\r\nhi\r\nno", "adef\r\ngjkl\r\nmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.Type << " " << c.L1 << ":" << c.C1 << "-"
                                    << c.L2 << ":" << c.C2);
    HostFixture host;
    THostModule* module = host.Open("b.txt", "abcdef\r\nghijkl\r\nmnop");
    THostSourceEditor* editor = module->GetSourceEditors()[0];
    THostEditView* view = host.TopView();
    view->SetCursorPos({static_cast<std::int16_t>(c.C1), c.L1});
    IntfPtr<IOTAEditBlock> block = view->GetBlock();
    block->SetStyle(c.Type);
    block->BeginBlock();
    view->SetCursorPos({static_cast<std::int16_t>(c.C2), c.L2});
    block->EndBlock();
    EXPECT_TRUE(editor->GetBlockVisible());
    EXPECT_EQ(editor->GetBlockType(), c.Type);
    EXPECT_EQ(editor->GetBlockStart(), c.Start);
    EXPECT_EQ(editor->GetBlockAfter(), c.After);
    EXPECT_EQ(block->GetText(), c.Text);
    EXPECT_EQ(block->GetSize(), static_cast<int>(std::strlen(c.Text)));
    // Setting the reported positions back gives the same block.
    editor->SetBlockStart(c.Start);
    editor->SetBlockAfter(c.After);
    EXPECT_EQ(block->GetText(), c.Text);
    EXPECT_TRUE(block->Delete());
    EXPECT_EQ(editor->GetBuffer().GetText(), c.AfterDelete);
    EXPECT_FALSE(editor->GetBlockVisible());
    EXPECT_TRUE(editor->Undo());
    EXPECT_EQ(editor->GetBuffer().GetText(), "abcdef\r\nghijkl\r\nmnop");
  }
}

// With nothing selected the block is hidden and keeps its type and positions.
TEST_F(EditorFixture, NothingSelectedKeepsTheLastBlock) {
  OpenText("abcdef\r\nghijkl");
  EXPECT_FALSE(Editor->GetBlockVisible());
  EXPECT_EQ(Editor->GetBlockStart(), (TOTACharPos{0, 1}));
  EXPECT_EQ(Editor->GetBlockAfter(), (TOTACharPos{0, 1}));
  EXPECT_EQ(View->GetBlock()->GetText(), "");
  EXPECT_FALSE(View->GetBlock()->Delete());
  EXPECT_FALSE(View->GetBlock()->Copy(false));

  Select(1, 2, 2, 4, btColumn);
  IntfPtr<IOTAEditBlock> block = View->GetBlock();
  block->Reset();
  EXPECT_FALSE(Editor->GetBlockVisible());
  EXPECT_EQ(Editor->GetBlockType(), btColumn);
  EXPECT_EQ(Editor->GetBlockStart(), (TOTACharPos{2, 1}));
  EXPECT_EQ(Editor->GetBlockAfter(), (TOTACharPos{4, 2}));
  EXPECT_EQ(block->GetText(), "");
  // Selecting the way the access layer does: hide, type, start, after, show.
  Editor->SetBlockVisible(false);
  Editor->SetBlockType(btNonInclusive);
  Editor->SetBlockStart({1, 1});
  Editor->SetBlockAfter({2, 2});
  Editor->SetBlockVisible(true);
  EXPECT_EQ(block->GetText(), "bcdef\r\ngh");
  EXPECT_TRUE(block->Copy(false));
  EXPECT_TRUE(block->Copy(true));
  EXPECT_EQ(Clipbrd::Clipboard()->GetAsText(), "bcdef\r\nghbcdef\r\ngh");
  // Save and Restore keep a block across a change of selection.
  block->Save();
  Select(1, 1, 1, 2, btInclusive);
  block->Restore();
  EXPECT_EQ(block->GetText(), "bcdef\r\ngh");
}

// The edit position moves, deletes (a line break counts one) and inserts where it stands.
TEST_F(EditorFixture, TheEditPositionEditsWhereItStands) {
  OpenText("ab\r\ncd\r\n");
  IntfPtr<IOTAEditPosition> position = View->GetPosition();
  EXPECT_EQ(position->GetLastRow(), 3);
  EXPECT_FALSE(position->Move(4, 1));
  EXPECT_FALSE(position->Move(1, 0));
  EXPECT_TRUE(position->Move(1, 3));
  EXPECT_EQ(position->GetCharacter(), '\r');
  position->Delete(2);  // the line break and 'c'
  EXPECT_EQ(Text(), "abd\r\n");
  EXPECT_TRUE(position->MoveEOL());
  EXPECT_EQ(position->GetColumn(), 4);
  position->InsertText("X\r\nY");
  EXPECT_EQ(Text(), "abdX\r\nY\r\n");
  EXPECT_EQ(position->GetRow(), 2);
  EXPECT_EQ(position->GetColumn(), 2);
  position->BackspaceDelete(3);  // 'Y', the line break, 'X'
  EXPECT_EQ(Text(), "abd\r\n");
  EXPECT_EQ(View->GetCursorPos(), (TOTAEditPos{4, 1}));
  position->Save();
  EXPECT_TRUE(position->GotoLine(2));
  EXPECT_EQ(View->GetCursorPos(), (TOTAEditPos{1, 2}));
  position->Restore();
  EXPECT_EQ(View->GetCursorPos(), (TOTAEditPos{4, 1}));
  // Beyond the line's end the cursor stays where it is put; text goes to the line's end.
  View->SetCursorPos({10, 1});
  EXPECT_EQ(View->GetCursorPos(), (TOTAEditPos{10, 1}));
  View->GetPosition()->InsertText("!");
  EXPECT_EQ(Text(), "abd!\r\n");
  EXPECT_TRUE(Editor->Undo());
  EXPECT_EQ(Text(), "abd\r\n");
}

// Searches with the options the add-in uses; a hit forward leaves the cursor behind it.
TEST(IDEEditors, SearchesFindWhatTheOptionsSay) {
  struct Case {
    const char* Pattern;
    bool CaseSensitive;
    bool WholeWords;
    TSearchDirection Direction;
    bool FromCursor;
    TOTAEditPos Start;
    bool Found;
    TOTAEditPos End;
  };
  const Case cases[] = {
      {"counter", false, true, sdForward, true, {1, 1}, true, {8, 1}},
      {"counter", false, true, sdForward, true, {3, 1}, true, {8, 3}},
      {"counter", false, true, sdForward, true, {3, 3}, true, {8, 4}},
      {"counter", true, true, sdForward, true, {3, 3}, false, {3, 3}},
      {"counter", false, false, sdForward, true, {3, 1}, true, {10, 2}},
      {"counter", false, true, sdForward, false, {3, 3}, true, {8, 1}},
      {"counter", false, true, sdBackward, true, {1, 4}, true, {1, 3}},
      {"COUNTER", true, true, sdForward, true, {1, 1}, true, {8, 4}},
      {"nothing", false, false, sdForward, true, {1, 1}, false, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    HostFixture host;
    host.Open("s.cpp", "counter = 1;\r\nmycounters;\r\nCounter++;\r\nCOUNTER;\r\n");
    THostEditView* view = host.TopView();
    view->SetCursorPos(c.Start);
    IntfPtr<IOTAEditPosition> position = view->GetPosition();
    IntfPtr<IOTASearchOptions> options = position->GetSearchOptions();
    options->SetSearchText(c.Pattern);
    options->SetCaseSensitive(c.CaseSensitive);
    options->SetWordBoundary(c.WholeWords);
    options->SetDirection(c.Direction);
    options->SetFromCursor(c.FromCursor);
    // The options belong to the view: another edit position sees them.
    EXPECT_EQ(view->GetPosition()->GetSearchOptions()->GetSearchText(), c.Pattern);
    EXPECT_EQ(view->GetPosition()->SearchAgain(), c.Found);
    EXPECT_EQ(view->GetCursorPos(), c.End);
  }
}

// Conversions clamp positions beyond a line's end to that end and lines beyond the last to the
// buffer's end.
TEST_F(EditorFixture, ConversionsClampToLinesAndBuffer) {
  OpenText("ab\r\n\r\ncde");
  struct Case {
    TOTACharPos Char;
    int Linear;
  };
  const Case cases[] = {{{0, 1}, 0}, {{2, 1}, 2}, {{50, 1}, 2}, {{0, 2}, 4},
                        {{3, 2}, 4}, {{1, 3}, 7}, {{0, 9}, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(View->CharPosToPos(c.Char), c.Linear) << c.Char.CharIndex << ":" << c.Char.Line;
  EXPECT_EQ(View->PosToCharPos(3), (TOTACharPos{2, 1}));
  EXPECT_EQ(View->PosToCharPos(4), (TOTACharPos{0, 2}));
  EXPECT_EQ(View->PosToCharPos(100), (TOTACharPos{3, 3}));
  TOTAEditPos edit{7, 1};
  TOTACharPos charPos{};
  View->ConvertPos(true, edit, charPos);
  EXPECT_EQ(charPos, (TOTACharPos{2, 1}));
  charPos = {1, 3};
  View->ConvertPos(false, edit, charPos);
  EXPECT_EQ(edit, (TOTAEditPos{2, 3}));
}

// Bookmarks: set at the cursor, gone to, (0, 0) when not set; the view's size and centring.
TEST_F(EditorFixture, BookmarksAndTheViewsPlace) {
  String text;
  for (int i = 1; i <= 200; ++i) text += "line " + IntToStr(i) + "\r\n";
  OpenText(text);
  EXPECT_EQ(View->GetBookmarkPos(3), (TOTACharPos{0, 0}));
  View->SetCursorPos({5, 120});
  View->BookmarkRecord(3);
  View->BookmarkRecord(19);
  EXPECT_EQ(View->GetBookmarkPos(3), (TOTACharPos{4, 120}));
  EXPECT_EQ(View->GetBookmarkPos(20), (TOTACharPos{0, 0}));
  View->SetCursorPos({1, 1});
  EXPECT_TRUE(View->BookmarkGoto(3));
  EXPECT_EQ(View->GetCursorPos(), (TOTAEditPos{5, 120}));
  EXPECT_EQ(View->GetTopPos().Line, 81);  // the cursor's line comes into the 40 lines shown
  EXPECT_FALSE(View->BookmarkGoto(4));
  View->BookmarkToggle(3);
  EXPECT_EQ(View->GetBookmarkPos(3), (TOTACharPos{0, 0}));

  EXPECT_EQ(View->GetViewSize(), (TSize{80, 40}));
  View->Center(100, 1);
  EXPECT_EQ(View->GetTopPos(), (TOTAEditPos{1, 81}));
  View->Center(3, 1);
  EXPECT_EQ(View->GetTopPos(), (TOTAEditPos{1, 1}));
  const int painted = View->GetPaintCount();
  View->Paint();
  EXPECT_EQ(View->GetPaintCount(), painted + 1);
}

// The element under a position, from its line.
TEST_F(EditorFixture, AttributesOfPositions) {
  OpenText("int x = 42; // note \"s\"\r\n#include <a.h>\r\ns = \"text\";");
  struct Case {
    TOTAEditPos Pos;
    int Element;
  };
  const Case cases[] = {{{1, 1}, atReservedWord}, {{4, 1}, atWhiteSpace}, {{5, 1}, atIdentifier},
                        {{9, 1}, atNumber},       {{11, 1}, atSymbol},    {{14, 1}, atComment},
                        {{21, 1}, atComment},     {{3, 2}, atPreproc},    {{7, 3}, atString},
                        {{40, 1}, atWhiteSpace}};
  for (const Case& c : cases) {
    int element = -1, flags = -1;
    View->GetAttributeAtPos(c.Pos, false, element, flags);
    EXPECT_EQ(element, c.Element) << c.Pos.Col << ":" << c.Pos.Line;
    EXPECT_EQ(flags, 0);
  }
}

// A view that has gone answers nothing, and its edit position and block do nothing.
TEST_F(EditorFixture, AViewThatWentAnswersNothing) {
  OpenText("abc");
  IntfPtr<THostEditView> held(View);
  IntfPtr<IOTAEditPosition> position = View->GetPosition();
  IntfPtr<IOTAEditBlock> block = View->GetBlock();
  ASSERT_TRUE(Editor->GetHostModule()->Close());
  EXPECT_EQ(held->GetBuffer(), nullptr);
  EXPECT_EQ(held->GetEditWindow(), nullptr);
  EXPECT_EQ(held->CharPosToPos({1, 1}), 0);
  EXPECT_FALSE(position->Move(1, 1));
  position->InsertText("x");
  EXPECT_EQ(position->GetLastRow(), 0);
  EXPECT_EQ(block->GetText(), "");
  held->ClosePage();
  held->ToggleFormUnit();
}
