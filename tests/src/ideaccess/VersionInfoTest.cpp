#include "ideaccess/VersionInfo.h"

#include "rtl/Classes.h"
#include "src/ideaccess/ResourceCompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

namespace {

using TBytes = std::vector<Byte>;

// ---- Building blocks
// ----------------------------------------------------------------------------- A node of a block
// to build. Lengths are worked out unless given, so that a test can build a block that lies about
// them.
struct TNode {
  std::u16string Key;
  Word Type = 0;
  // Copied as it stands: a text value must already hold UTF-16 bytes, low byte first, with its
  // zero if it is to have one.
  TBytes Value;
  std::vector<TNode> Children;
  int ValueLength = -1;  // -1: the value's bytes, or its code units for a text value
  int Length = -1;       // -1: the bytes from the node's start to the end of its last part
};

// Low byte first; bits above the low 16 are dropped, so 0x12345 gives 45 23.
void Put16(TBytes& out, unsigned v) {
  out.push_back(static_cast<Byte>(v));
  out.push_back(static_cast<Byte>(v >> 8));
}
void Put32(TBytes& out, DWORD v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void Pad(TBytes& out) {
  while (out.size() % 4) out.push_back(0);
}

// Writes a node depth first: header, key, value, children. The length is unknown until the
// children are out, so a zero holds its place and is overwritten at the end. Padding in front of a
// child falls inside the parent's length, while padding behind the last one is added by whatever
// is written next and is not counted.
void Emit(TBytes& out, const TNode& n) {
  Pad(out);
  const std::size_t start = out.size();
  // "1.0" with its zero is 8 bytes, which counts as 4 in a text node and as 8 in a binary one.
  const std::size_t units = n.Type == 1 ? n.Value.size() / 2 : n.Value.size();
  Put16(out, 0);
  Put16(out, n.ValueLength >= 0 ? static_cast<unsigned>(n.ValueLength) : units);
  Put16(out, n.Type);
  for (char16_t c : n.Key) Put16(out, c);
  Put16(out, 0);
  // Runs for a node without a value too: the key K ends at byte 10 and the length becomes 12.
  Pad(out);
  out.insert(out.end(), n.Value.begin(), n.Value.end());
  for (const TNode& child : n.Children) Emit(out, child);
  const std::size_t length =
      n.Length >= 0 ? static_cast<std::size_t>(n.Length) : out.size() - start;
  out[start] = static_cast<Byte>(length);
  out[start + 1] = static_cast<Byte>(length >> 8);
}

// With terminated false the text ends at its last code unit, which lets a test build a value that
// has no zero.
TBytes Units(std::u16string_view text, bool terminated = true) {
  TBytes b;
  for (char16_t c : text) Put16(b, c);
  if (terminated) Put16(b, 0);
  return b;
}

TNode Str(std::u16string key, std::u16string_view value) {
  return {std::move(key), 1, Units(value), {}};
}
TNode Table(std::u16string key, std::vector<TNode> strings) {
  return {std::move(key), 1, {}, std::move(strings)};
}
TNode StringFileInfo(std::vector<TNode> tables) {
  return {u"StringFileInfo", 1, {}, std::move(tables)};
}
// A translation is one DWORD with the language in the low word and the code page in the high one:
// 0x04B00409 is stored as 09 04 B0 04. A table key spells the same pair with the language first,
// as 040904B0.
TNode VarFileInfo(std::vector<DWORD> translations) {
  TBytes values;
  for (DWORD t : translations) Put32(values, t);
  return {u"VarFileInfo", 1, {}, {TNode{u"Translation", 0, values, {}}}};
}
// Thirteen fields make 52 bytes; size then cuts or zero-fills the result, so 40 drops the last
// three fields.
TBytes FixedInfo(DWORD signature = 0xFEEF04BD, std::size_t size = 52) {
  TBytes b;
  const DWORD fields[13] = {signature,  0x10000, 0x00010002, 0x00030004, 0x00050006,
                            0x00070008, 0x3F,    0,          0x40004,    1,
                            0,          0,       0};
  for (DWORD f : fields) Put32(b, f);
  b.resize(size);
  return b;
}
// Passing {} for fixed gives a root with value length zero, which is a valid block without a fixed
// part.
TNode Root(std::vector<TNode> children, TBytes fixed = FixedInfo()) {
  return {u"VS_VERSION_INFO", 0, std::move(fixed), std::move(children)};
}
TBytes Build(const TNode& root) {
  TBytes out;
  Emit(out, root);
  return out;
}

// The block of the edge cases: two string tables and two translations.
TNode TwoTables() {
  return Root({StringFileInfo({Table(u"040904B0", {Str(u"FileVersion", u"1.0.0.1")}),
                               Table(u"080404B0", {Str(u"Comments", u"\u7248\u672c")})}),
               VarFileInfo({0x04B00409, 0x04B00804})});
}

TBytes Save(TVersionInfo& info) {
  TMemoryStream stream;
  info.SaveToStream(&stream);
  EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  return TBytes(stream.GetMemory(), stream.GetMemory() + stream.GetSize());
}

// Turns a failure into a value to compare. The text for no exception differs from the messages
// expected here, so a call that wrongly succeeds fails the comparison. Exceptions not derived from
// Exception pass through.
template <class F>
String MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no exception>";
}

// ---- Reading blocks back independently
// -------------------------------------------------------------
Word At16(const TBytes& b, std::size_t at) {
  // Reads what Put16 writes. The index is not checked, so two bytes must remain from at onwards.
  return static_cast<Word>(b[at] | (b[at + 1] << 8));
}

// Offsets count from the start of the block, and End is one past the last byte the length covers.
// ValueLength is kept as stored, in code units for text, while ValueBytes is converted to bytes.
struct TWalkedNode {
  std::size_t Start = 0, End = 0, ValueStart = 0, ValueBytes = 0;
  Word Type = 0, ValueLength = 0;
  std::u16string Key;
  std::vector<TWalkedNode> Children;
};

// Walks a node, checking that it starts at a multiple of 4, that its children lie inside it, and
// that its wLength covers exactly its header, value and children.
TWalkedNode Walk(const TBytes& b, std::size_t start) {
  TWalkedNode n;
  n.Start = start;
  EXPECT_EQ(start % 4, 0u) << "node at " << start;
  n.End = start + At16(b, start);
  n.ValueLength = At16(b, start + 2);
  n.Type = At16(b, start + 4);
  std::size_t k = start + 6;
  while (At16(b, k) != 0) n.Key.push_back(static_cast<char16_t>(At16(b, k))), k += 2;
  k += 2;
  // Rounds up to a multiple of 4: a key ending at 22 puts the value at 24.
  n.ValueStart = (k + 3) & ~std::size_t{3};
  n.ValueBytes = n.Type == 1 ? 2u * n.ValueLength : n.ValueLength;
  // With no value, the padding behind the key still counts, matching what Emit writes.
  std::size_t covered = n.ValueBytes ? n.ValueStart + n.ValueBytes : n.ValueStart;
  // covered stays at the unrounded end of the last part, while c is rounded up to where the next
  // child must start. The comparison after the loop therefore fails if a node counts padding
  // behind its last child.
  for (std::size_t c = (covered + 3) & ~std::size_t{3}; c < n.End; c = (c + 3) & ~std::size_t{3}) {
    n.Children.push_back(Walk(b, c));
    c = covered = n.Children.back().End;
  }
  EXPECT_EQ(n.End, covered) << "node at " << start;
  return n;
}

std::u16string TextAt(const TBytes& b, std::size_t at) {
  std::u16string s;
  while (At16(b, at) != 0) s.push_back(static_cast<char16_t>(At16(b, at))), at += 2;
  return s;
}

// The string tables of a block, by key, each as its strings in order.
using TTables = std::map<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>>;
// A table without strings does not appear in the result, since its entry is made when its first
// string is added. Tables with equal keys would run together.
TTables TablesOf(const TBytes& b) {
  TTables tables;
  TWalkedNode root = Walk(b, 0);
  for (const TWalkedNode& child : root.Children) {
    if (child.Key != u"StringFileInfo") continue;
    for (const TWalkedNode& table : child.Children)
      for (const TWalkedNode& str : table.Children)
        tables[table.Key].emplace_back(str.Key, str.ValueLength ? TextAt(b, str.ValueStart) : u"");
  }
  return tables;
}

// The last of the two tables supplies the keys: FileVersion sits in the first one and is not
// found, while language and code page are those spelled in the second table's key, 080404B0.
TEST(VersionInfo, ReadsTheLastStringTable) {
  TBytes block = Build(TwoTables());
  TVersionInfo info(block.data(), block.size());
  ASSERT_TRUE(info.GetInfo());
  ASSERT_EQ(info.GetKeyCount(), 1);
  EXPECT_EQ(info.GetKeyName(0), "Comments");
  // The UTF-8 form of U+7248 U+672C, the two characters stored in the block.
  EXPECT_EQ(info.GetKeyValue("Comments"), "\xE7\x89\x88\xE6\x9C\xAC");
  EXPECT_EQ(info.GetKeyData(0)->GetLanguage(), 0x0804);
  EXPECT_EQ(info.GetKeyData(0)->GetCodePage(), 0x04B0);
  EXPECT_EQ(MessageOf([&] { info.GetKeyValue("FileVersion"); }), "Key not found");
  ASSERT_EQ(info.GetTranslationCount(), 2);
  EXPECT_EQ(info.GetTranslation(1), 0x04B00804u);
  VS_FIXEDFILEINFO fixed{};
  ASSERT_TRUE(info.GetFixedFileInfo(fixed));
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileOS, 0x40004u);
}

// Both spellings stay as separate entries, so the count is 2 although a lookup by name reaches the
// first of them. That makes -1 and 2 the nearest indexes outside the range.
TEST(VersionInfo, KeysAreFoundIgnoringCaseAndIndexesAreChecked) {
  TBytes block = Build(Root({StringFileInfo(
      {Table(u"040904B0", {Str(u"FileVersion", u"1.0"), Str(u"fileversion", u"2.0")})})}));
  TVersionInfo info(block.data(), block.size());
  EXPECT_EQ(info.GetKeyValue("fileversion"), "1.0");  // the first of a duplicated name
  EXPECT_EQ(info.GetKeyCount(), 2);
  for (int bad : {-1, 2}) {
    // Catching ERangeError checks the type along with the text, which MessageOf cannot do; another
    // exception would escape and fail the test.
    try {
      info.GetKeyName(bad);
      ADD_FAILURE() << bad;
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), "Index out of range");
    }
  }
}

// Follows one object through its edits, where each step relies on the state left by the one
// before: 1 key at first, 2 after the append, still 2 after the change, 1 after the removal. Names
// match whatever their case, and a value of nothing but blanks removes the key.
TEST(VersionInfo, SetKeyValueAppendsChangesAndRemoves) {
  TBytes block = Build(TwoTables());
  TVersionInfo info(block.data(), block.size());
  info.SetKeyValue("LastCompiledTime", " 12:00 ");
  EXPECT_EQ(info.GetKeyCount(), 2);
  EXPECT_EQ(info.GetKeyName(1), "LastCompiledTime");
  EXPECT_EQ(info.GetKeyValue("lastcompiledtime"), " 12:00 ");  // as given, untrimmed
  // A key added in memory carries zeros here; a language shows up once the block is saved and read
  // again.
  EXPECT_EQ(info.GetKeyData(1)->GetLanguage(), 0);
  EXPECT_EQ(info.GetKeyData(1)->GetCodePage(), 0);
  info.SetKeyValue("COMMENTS", "changed");
  EXPECT_EQ(info.GetKeyValue("Comments"), "changed");
  info.SetKeyValue("Comments", " \t ");
  EXPECT_EQ(info.GetKeyCount(), 1);
  EXPECT_EQ(MessageOf([&] { info.GetKeyValue("Comments"); }), "Key not found");
  info.SetKeyValue("Absent", "");  // appended and removed again
  EXPECT_EQ(info.GetKeyCount(), 1);
}

TEST(VersionInfo, SetKeyValueRefusesTextTheBlockCannotHold) {
  TBytes block = Build(TwoTables());
  TVersionInfo info(block.data(), block.size());
  // FF cannot occur in UTF-8, and C3 opens a two-byte sequence that has no second byte here, so
  // neither can be converted to UTF-16.
  EXPECT_THROW(info.SetKeyValue("Comments", "\xFF"), EConvertError);
  EXPECT_THROW(info.SetKeyValue("\xC3", "x"), EConvertError);
  // The explicit length keeps the zero inside the String. In the block a zero ends the text, so
  // the b behind it would be lost.
  EXPECT_THROW(info.SetKeyValue("Comments", String("a\0b", 3)), EConvertError);
  // A refused call must leave the old value in place.
  EXPECT_EQ(info.GetKeyValue("Comments"), "\xE7\x89\x88\xE6\x9C\xAC");
}

// Three shapes: tables with translations, a translation alone, and a root with neither value nor
// children. The last two also show that no string table is added when no key was set.
TEST(VersionInfo, SavingUnchangedGivesTheSameBytes) {
  for (const TNode& root : {TwoTables(), Root({VarFileInfo({0x04B00409})}), Root({}, {})}) {
    TBytes block = Build(root);
    TVersionInfo info(block.data(), block.size());
    EXPECT_EQ(Save(info), block);
  }
}

TEST(VersionInfo, SavingKeepsEveryTableAndEveryOtherNode) {
  TNode root = TwoTables();
  // The five-byte value makes this node 29 bytes long, so three bytes of padding must come before
  // VarFileInfo without being counted in the 29. Its place between the two known nodes shows that
  // their order is kept as well.
  root.Children.insert(root.Children.begin() + 1, TNode{u"Unknown", 0, {1, 2, 3, 4, 5}, {}});
  TBytes block = Build(root);
  TVersionInfo info(block.data(), block.size());
  info.SetKeyValue("LastCompiledTime", "2024-06-01 12:00");
  info.SetKeyValue("ProductVersion", "9");
  TBytes saved = Save(info);

  TWalkedNode walked = Walk(saved, 0);
  ASSERT_EQ(walked.Children.size(), 3u);
  EXPECT_EQ(walked.Children[1].Key, u"Unknown");
  TTables tables = TablesOf(saved);
  ASSERT_EQ(tables.size(), 2u);
  // New keys join the table that was read, the last one, behind its existing strings; the first
  // table keeps its single string.
  EXPECT_EQ(tables[u"040904B0"], (TTables::mapped_type{{u"FileVersion", u"1.0.0.1"}}));
  EXPECT_EQ(tables[u"080404B0"], (TTables::mapped_type{{u"Comments", u"\u7248\u672c"},
                                                       {u"LastCompiledTime", u"2024-06-01 12:00"},
                                                       {u"ProductVersion", u"9"}}));

  TVersionInfo again(saved.data(), saved.size());
  EXPECT_EQ(again.GetKeyCount(), 3);
  EXPECT_EQ(again.GetKeyValue("ProductVersion"), "9");
  EXPECT_EQ(again.GetKeyData(2)->GetLanguage(), 0x0804);  // read back from the table it went to
  EXPECT_EQ(again.GetTranslationCount(), 2);
  VS_FIXEDFILEINFO a{}, b{};
  ASSERT_TRUE(info.GetFixedFileInfo(a));
  ASSERT_TRUE(again.GetFixedFileInfo(b));
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// The length of a text value includes its zero: x and the zero are 2 code units, or 4 bytes. The
// key goes into the table that was present but empty.
TEST(VersionInfo, AOneCharacterValueTakesTwoCodeUnits) {
  TBytes block = Build(Root({StringFileInfo({Table(u"040904B0", {})})}));
  TVersionInfo info(block.data(), block.size());
  info.SetKeyValue("K", "x");
  TBytes saved = Save(info);
  // Root, then StringFileInfo, then the table, then its first string; at() throws if a level turns
  // out empty.
  TWalkedNode str = Walk(saved, 0).Children.at(0).Children.at(0).Children.at(0);
  EXPECT_EQ(str.Key, u"K");
  EXPECT_EQ(str.ValueLength, 2);
  EXPECT_EQ(str.End - str.ValueStart, 4u);
}

// With no table to join, saving makes one and names it after the first translation: 0x04E40407 has
// language 0407 in its low word and code page 04E4 in its high word, giving 040704E4. With no
// translation either, the key is eight zeros.
TEST(VersionInfo, KeysOfABlockWithoutTablesGoUnderTheFirstTranslation) {
  TBytes block = Build(Root({VarFileInfo({0x04E40407})}));
  TVersionInfo info(block.data(), block.size());
  info.SetKeyValue("FileVersion", "1.0");
  TBytes saved = Save(info);
  TWalkedNode root = Walk(saved, 0);
  ASSERT_EQ(root.Children.size(), 2u);
  EXPECT_EQ(root.Children[0].Key, u"StringFileInfo");
  EXPECT_EQ(TablesOf(saved)[u"040704E4"], (TTables::mapped_type{{u"FileVersion", u"1.0"}}));

  TBytes bare = Build(Root({}));
  TVersionInfo noTranslation(bare.data(), bare.size());
  noTranslation.SetKeyValue("A", "b");
  EXPECT_EQ(TablesOf(Save(noTranslation)).begin()->first, u"00000000");
}

// An absent fixed part is not an error: GetFixedFileInfo answers false, while keys can still be
// read, set and saved.
TEST(VersionInfo, ABlockWithoutFixedPartIsParsedOnce) {
  TBytes block = Build(Root({StringFileInfo({Table(u"040904B0", {Str(u"A", u"1")})})}, {}));
  TVersionInfo info(block.data(), block.size());
  info.SetKeyValue("B", "2");
  EXPECT_EQ(info.GetKeyCount(), 2);  // a second parse would have dropped B
  EXPECT_EQ(info.GetKeyValue("B"), "2");
  VS_FIXEDFILEINFO fixed{};
  EXPECT_FALSE(info.GetFixedFileInfo(fixed));
  TBytes saved = Save(info);
  TVersionInfo again(saved.data(), saved.size());
  EXPECT_EQ(again.GetKeyCount(), 2);
  EXPECT_FALSE(again.GetFixedFileInfo(fixed));
}

TEST(VersionInfo, UnicodeValuesRoundTrip) {
  TBytes block = Build(TwoTables());
  TVersionInfo info(block.data(), block.size());
  // Holds UTF-8 sequences of two, three and four bytes. The four-byte one, U+1D11E, takes two
  // UTF-16 code units, so surrogate pairs are tested in both directions.
  const String value = "\xE7\x89\x88\xE6\x9C\xAC \xE2\x9C\x93 \xF0\x9D\x84\x9E \xC3\xA9";
  info.SetKeyValue("Comments", value);
  TBytes saved = Save(info);
  EXPECT_EQ(TablesOf(saved)[u"080404B0"][0].second, u"\u7248\u672c \u2713 \U0001D11E \u00e9");
  TVersionInfo again(saved.data(), saved.size());
  EXPECT_EQ(again.GetKeyValue("Comments"), value);
}

TEST(VersionInfo, SavingWritesAtTheStreamsPositionAndRefusesTooLargeBlocks) {
  TBytes block = Build(TwoTables());
  TVersionInfo info(block.data(), block.size());
  TMemoryStream stream;
  // Three bytes put the block at an offset that is not a multiple of 4. The saved bytes still
  // equal the block, so padding has to be counted from the block's start and not from the
  // stream's.
  stream.WriteBuffer("abc", 3);
  info.SaveToStream(&stream);
  ASSERT_EQ(stream.GetSize(), static_cast<Int64>(3 + block.size()));
  EXPECT_EQ(TBytes(stream.GetMemory() + 3, stream.GetMemory() + stream.GetSize()), block);

  // 33000 characters need 66000 bytes, more than the 65535 a 16-bit length can hold. The error
  // must come before anything is written, and the object stays usable: with 30000 characters, or
  // 60000 bytes, saving works again.
  info.SetKeyValue("Big", String(33000, 'x'));
  TMemoryStream untouched;
  EXPECT_EQ(MessageOf([&] { info.SaveToStream(&untouched); }), "Version info block too large");
  EXPECT_EQ(untouched.GetSize(), 0);
  info.SetKeyValue("Big", String(30000, 'x'));
  EXPECT_LT(Save(info).size(), 65536u);
}

// A binary string value (wType 0, a number as a resource compiler writes it) reads as UTF-16 up
// to its zero code unit or its node's end, and goes back as it was read.
TEST(VersionInfo, BinaryStringValuesReadAsTextAndStayAsRead) {
  const struct {
    const char* Name;
    TBytes Value;
    const char* Text;
  } rows[] = {
      {"a 16-bit number", {0x2A, 0}, "*"},
      {"a 32-bit number", {0x2A, 0, 0, 0}, "*"},
      {"no zero before the node's end", {0x41, 0, 0x42, 0}, "AB"},
      {"an odd byte at the end", {0x41, 0, 0x42}, "A"},
      {"an unpaired surrogate", {0x00, 0xD8, 0x41, 0}, "\xEF\xBF\xBD" "A"},
      {"no value", {}, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    const TBytes block = Build(Root({StringFileInfo(
        {Table(u"040904B0", {TNode{u"Number", 0, r.Value, {}}, Str(u"After", u"x")})})}));
    TVersionInfo info(block.data(), block.size());
    ASSERT_TRUE(info.GetInfo());
    EXPECT_EQ(info.GetKeyValue("Number"), r.Text);
    EXPECT_EQ(info.GetKeyValue("After"), "x");
    EXPECT_EQ(Save(info), block);
  }
}

// A block that cannot be parsed: every operation fails the same way, every time.
TEST(VersionInfo, InvalidBlocksFailOnEveryCall) {
  // change runs on the finished bytes, for damage that a TNode cannot describe, such as data cut
  // off at the end.
  auto withBlock = [](TNode root, const std::function<void(TBytes&)>& change = nullptr) {
    TBytes b = Build(root);
    if (change) change(b);
    return b;
  };
  TNode shortFixed = Root({}, FixedInfo(0xFEEF04BD, 40));
  TNode badTableKey = Root({StringFileInfo({Table(u"0409G4B0", {})})});
  TNode shortTableKey = Root({StringFileInfo({Table(u"040904B", {})})});
  TNode unterminatedValue =
      Root({StringFileInfo({Table(u"040904B0", {TNode{u"K", 1, Units(u"abc", false), {}}})})});
  TNode unpairedSurrogate = Root({StringFileInfo({Table(u"040904B0", {Str(u"K", u"\xD800")})})});
  // A length of 4 ends inside the 6 bytes that hold the length, value length and type.
  TNode childTooShort = Root({TNode{u"X", 0, {}, {}, -1, 4}});
  // The whole block is 152 bytes, so 400 runs past the end of both the parent and the data.
  TNode childPastParent = Root({StringFileInfo({TNode{u"040904B0", 1, {}, {}, -1, 400}})});
  // Behind the 6 header bytes, a length of 10 leaves room for two of the eleven characters and no
  // zero.
  TNode keyCut = Root({TNode{u"LongKeyName", 0, {}, {}, -1, 10}});
  struct Row {
    const char* Name;
    TBytes Block;
  };
  const Row rows[] = {
      {"no bytes", {}},
      {"fewer bytes than a header", {0x10, 0, 0, 0, 0}},
      {"fixed part without the signature", withBlock(Root({}, FixedInfo(0x12345678)))},
      {"fixed part shorter than 52 bytes", withBlock(shortFixed)},
      {"table key not hexadecimal", withBlock(badTableKey)},
      {"table key of seven digits", withBlock(shortTableKey)},
      {"string value without its zero", withBlock(unterminatedValue)},
      {"unpaired surrogate", withBlock(unpairedSurrogate)},
      {"node shorter than its header", withBlock(childTooShort)},
      {"node past its parent", withBlock(childPastParent)},
      {"key cut by its node's length", withBlock(keyCut)},
      {"root longer than the data",
       withBlock(TwoTables(), [](TBytes& b) { b.resize(b.size() - 8); })},
      {"root length zero", withBlock(TwoTables(), [](TBytes& b) { b[0] = b[1] = 0; })},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TVersionInfo info(r.Block.data(), r.Block.size());
    // The second round repeats the calls after the failures and the attempted edit, so keys or
    // translations left behind by them would show as nonzero counts. Getters of counts report
    // nothing found, while setting and saving raise.
    for (int call = 0; call < 2; ++call) {
      EXPECT_FALSE(info.GetInfo());
      EXPECT_EQ(info.GetKeyCount(), 0);
      EXPECT_EQ(info.GetTranslationCount(), 0);
      EXPECT_EQ(MessageOf([&] { info.GetKeyValue("FileVersion"); }), "Key not found");
      EXPECT_EQ(MessageOf([&] { info.SetKeyValue("FileVersion", "1"); }),
                "Invalid version resource");
      TMemoryStream stream;
      EXPECT_EQ(MessageOf([&] { info.SaveToStream(&stream); }), "Invalid version resource");
      EXPECT_EQ(stream.GetSize(), 0);
    }
  }
}

// ---- The module's own resource ----------------------------------------------------------------
TEST(VersionInfo, ReadsTheModulesVersionResource) {
  // Has to come before the registration below, while the module still has no version resource to
  // load.
  EXPECT_EQ(MessageOf([] { TVersionInfo info(HInstance); }),
            "Unable to load version info resource");
  // Static, so the bytes outlive the registration, which is handed just a pointer and a size.
  static const TBytes block = Build(TwoTables());
  TResourceRegistration resources(HInstance,
                                  {{RT_VERSION, MAKEINTRESOURCE(1), block.data(), block.size()}});
  TVersionInfo info(HInstance);
  EXPECT_EQ(info.GetKeyValue("Comments"), "\xE7\x89\x88\xE6\x9C\xAC");
}

// ---- A block made by a real resource compiler ------------------------------------------------
TEST(VersionInfo, ReadsAndKeepsABlockMadeByTheResourceCompiler) {
  if (!ResourceCompiler::Installed()) GTEST_SKIP() << "llvm-rc is not installed";
  TBytes block = ResourceCompiler::CompileFixture("TwoStringTables.rc");
  ASSERT_FALSE(block.empty());

  TVersionInfo info(block.data(), block.size());
  ASSERT_TRUE(info.GetInfo());
  ASSERT_EQ(info.GetKeyCount(), 3);
  const std::pair<const char*, const char*> keys[] = {
      {"FileVersion", "1.2.3.4"},
      {"Comments", "\xE7\x89\x88\xE6\x9C\xAC\xE4\xBF\xA1\xE6\x81\xAF"},
      {"ProductVersion", "5.6"},
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(info.GetKeyName(i), keys[i].first);
    EXPECT_EQ(info.GetKeyValue(keys[i].first), keys[i].second);
    EXPECT_EQ(info.GetKeyData(i)->GetLanguage(), 0x0804);
    EXPECT_EQ(info.GetKeyData(i)->GetCodePage(), 1200);
  }
  VS_FIXEDFILEINFO fixed{};
  ASSERT_TRUE(info.GetFixedFileInfo(fixed));
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00070008u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed.dwFileOS, 0x40004u);
  EXPECT_EQ(fixed.dwFileType, 1u);
  ASSERT_EQ(info.GetTranslationCount(), 2);
  EXPECT_EQ(info.GetTranslation(0), 0x04B00409u);
  EXPECT_EQ(info.GetTranslation(1), 0x04B00804u);

  // Unchanged, the block is written back byte for byte; changed, both tables are still there.
  EXPECT_EQ(Save(info), block);
  info.SetKeyValue("LastCompiledTime", "now");
  TBytes saved = Save(info);
  TTables before = TablesOf(block), after = TablesOf(saved);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[u"040904B0"], before[u"040904B0"]);
  EXPECT_EQ(after[u"080404B0"].back(),
            (std::pair<std::u16string, std::u16string>{u"LastCompiledTime", u"now"}));
  EXPECT_EQ(after[u"080404B0"].size(), 4u);
}

// A string table holding numbers, which the resource compiler writes as binary values: every
// key reads (a number as its bytes read as UTF-16), and the block goes back byte for byte,
// numbers included, until a stamp sets one of them.
TEST(VersionInfo, ReadsTheNumbersOfABlockMadeByTheResourceCompiler) {
  if (!ResourceCompiler::Installed()) GTEST_SKIP() << "llvm-rc is not installed";
  TBytes block = ResourceCompiler::CompileFixture("NumericValue.rc");
  ASSERT_FALSE(block.empty());
  TVersionInfo info(block.data(), block.size());
  ASSERT_TRUE(info.GetInfo());
  const std::pair<const char*, const char*> keys[] = {
      {"FileVersion", "1.0.0.7"}, {"Build", "*"}, {"Wide", "*"}, {"ProductVersion", "1.0"}};
  ASSERT_EQ(info.GetKeyCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(info.GetKeyName(i), keys[i].first);
    EXPECT_EQ(info.GetKeyValue(keys[i].first), keys[i].second);
  }
  EXPECT_EQ(Save(info), block);

  // A stamp leaves the numbers as they were; a number that is set becomes text.
  info.SetKeyValue("LastCompiledTime", "now");
  TBytes stamped = Save(info);
  auto strings = [](const TBytes& b) { return Walk(b, 0).Children.at(0).Children.at(0).Children; };
  auto bytesOf = [](const TBytes& b, const TWalkedNode& n) {
    return TBytes(b.begin() + static_cast<std::ptrdiff_t>(n.Start),
                  b.begin() + static_cast<std::ptrdiff_t>(n.End));
  };
  const std::vector<TWalkedNode> before = strings(block), after = strings(stamped);
  ASSERT_EQ(before.size(), 4u);
  ASSERT_EQ(after.size(), 5u);
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(after[i].Type, 0);
    EXPECT_EQ(bytesOf(stamped, after[i]), bytesOf(block, before[i])) << i;
  }
  EXPECT_EQ(TablesOf(stamped)[u"040904B0"].back(),
            (std::pair<std::u16string, std::u16string>{u"LastCompiledTime", u"now"}));
  info.SetKeyValue("Build", "43");
  TBytes changed = Save(info);
  EXPECT_EQ(strings(changed).at(1).Type, 1);
  EXPECT_EQ(TablesOf(changed)[u"040904B0"][1].second, u"43");
  EXPECT_EQ(TablesOf(changed)[u"040904B0"][2].second, u"*");
}

}  // namespace
