/*
 * Exercises TIniFile and TMemIniFile on real files in a temporary folder, comparing exact bytes as
 * well as the values read back. A test typically puts raw text in place with Write, makes calls
 * through an ini object, then checks the disk with Read, which bypasses the classes under test.
 * TIniFile is expected to have each change on disk when the call returns, so its tests call Read
 * while the object still lives. TMemIniFile is expected to change the disk only through
 * UpdateFile.
 */
#include "rtl/IniFiles.h"

#include "TestSupport.h"
#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards, holding "test.ini".
class IniFileTest : public ::testing::Test {
 protected:
  // Only the path is prepared here, not the file, so a test that skips Write starts with no
  // test.ini. mkdtemp overwrites the X characters in place, hence the writable array instead of a
  // pointer to a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/qm-ini-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Path = (Dir / "test.ini").string();
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Binary mode keeps "\r\n" and "\n" exactly as given. The temporary stream closes at the end of
  // the statement, so the text is on disk before an ini object opens the file.
  void Write(const String& text) const { std::ofstream(Path, std::ios::binary) << text; }
  // A file that can't be opened also gives "", so a test that a file is absent has to use Entries
  // instead.
  String Read() const {
    std::ifstream in(Path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::vector<String> Entries() const {
    std::vector<String> r;
    for (const auto& e : fs::directory_iterator(Dir)) r.push_back(e.path().filename().string());
    return r;
  }
  static std::vector<String> Lines(TStrings& s) {
    std::vector<String> r;
    for (int i = 0; i < s.GetCount(); ++i) r.push_back(s.Get(i));
    return r;
  }

  fs::path Dir;
  String Path;
};

TEST_F(IniFileTest, WritingKeepsForeignLinesCommentsAndOtherSections) {
  Write(
      "; written by hand\r\n"
      "stray=before any section\r\n"
      "\r\n"
      "[Quillmate]\r\n"
      "; switches\r\n"
      "InstallFavorites = true\r\n"
      "not a key line\r\n"
      "\r\n"
      "[Other]  ; trailing words\r\n"
      "Keep=1\r\n");
  {
    TIniFile ini(Path);
    // The key matches without regard to case and keeps the file's spelling, but its line is
    // rewritten whole: "InstallFavorites = true" becomes "InstallFavorites=false", without the
    // spaces around the equals sign.
    ini.WriteString("quillmate", "installfavorites", "false");
    // The new key goes below "not a key line" but above the blank line, so the gap before [Other]
    // stays.
    ini.WriteString("Quillmate", "InstallPrefix", "true");
    ini.WriteInteger("New", "Count", 2);
  }
  EXPECT_EQ(Read(),
            "; written by hand\r\n"
            "stray=before any section\r\n"
            "\r\n"
            "[Quillmate]\r\n"
            "; switches\r\n"
            "InstallFavorites=false\r\n"
            "not a key line\r\n"
            "InstallPrefix=true\r\n"
            "\r\n"
            "[Other]  ; trailing words\r\n"
            "Keep=1\r\n"
            "\r\n"
            "[New]\r\n"
            "Count=2\r\n");
}

TEST_F(IniFileTest, ReadingFollowsTheProfileRules) {
  Write(
      "top=not in a section\n"
      "[Main]\n"
      "  Name =  spaced value  \n"
      "Empty=\n"
      "Quoted=\"a b\" \n"
      "Dup=first\n"
      "Dup=second\n"
      ";Comment=no\n"
      "Eq=a=b\n"
      "[ main ]\n"
      "Late=hidden by the first Main\n"
      "[Second]\n");
  TIniFile ini(Path);
  struct Case {
    const char* Section;
    const char* Ident;
    const char* Expected;
  } cases[] = {
      {"Main", "Name", "spaced value"},
      {"MAIN", "name", "spaced value"},
      {" Main ", " Name ", "spaced value"},
      {"Main", "Empty", ""},  // present but empty: not the default
      {"Main", "Quoted", "\"a b\""},
      {"Main", "Dup", "first"},
      {"Main", "Eq", "a=b"},
      {"Main", ";Comment", "default"},
      {"Main", "Late", "default"},
      {"Main", "top", "default"},
      {"Second", "Name", "default"},
      {"Missing", "Name", "default"},
  };
  // Names are trimmed and compared without case, and the first match wins: Dup gives "first", and
  // Late stays hidden because "[ main ]" repeats Main. Only the first "=" splits a line, so Eq
  // gives "a=b". Quotes stay part of the value.
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Section) + "/" + c.Ident);
    EXPECT_EQ(ini.ReadString(c.Section, c.Ident, "default"), c.Expected);
  }
  EXPECT_TRUE(ini.ValueExists("main", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("Main", "Late"));
  EXPECT_TRUE(ini.SectionExists("SECOND"));  // a section without keys exists
  EXPECT_FALSE(ini.SectionExists("Third"));

  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"Main", "Second"}));
  // The list still holds the section names from the call before; each of these reads must replace
  // the contents, not append.
  ini.ReadSection("main", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"Name", "Empty", "Quoted", "Dup", "Eq"}));
  ini.ReadSectionValues("Main", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"Name=spaced value", "Empty=", "Quoted=\"a b\"",
                                              "Dup=first", "Eq=a=b"}));
  // A missing section must empty the list as well, or the five entries of Main would remain.
  ini.ReadSection("Missing", &list);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(IniFileTest, IntegersAndBooleans) {
  struct Case {
    const char* Text;
    Longint Integer;  // read with default -99
    int Bool;         // read with default true: 1 true, 0 false
  } cases[] = {
      {"12", 12, 1},
      {"-7", -7, 1},
      {"0", 0, 0},
      {"$1F", 31, 1},
      {"0x1f", 31, 1},
      {"0X10", 16, 1},
      {"-$10", -16, 1},
      {"$FFFFFFFF", -1, 1},
      {"2147483647", 2147483647, 1},
      {"-2147483648", INT32_MIN, 1},
      {"2147483648", -99, 1},
      {"$100000000", -99, 1},
      {"12abc", -99, 1},
      {"", -99, 1},
      {"abc", -99, 1},
      {"true", -99, 1},
      {"FALSE", -99, 0},
      {"False", -99, 0},
      {"yes", -99, 1},
      {"0x", -99, 1},
      {"+5", 5, 1},
  };
  // Case i is stored under key Ki, so the first line is K0=12 and the reading loop finds it by the
  // same index.
  String text = "[S]\n";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    text += "K" + std::to_string(i) + "=" + cases[i].Text + "\n";
  Write(text);
  TIniFile ini(Path);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Text);
    String k = "K" + std::to_string(i);
    // Hex digits may fill all 32 bits and are taken as a signed pattern, so $FFFFFFFF is -1, while
    // $100000000 needs a 33rd bit and gives the default. Decimal 2147483648 is one past the
    // maximum and gives the default too.
    EXPECT_EQ(ini.ReadInteger("S", k, -99), cases[i].Integer);
    // With default true, a 1 in the table shows only that the text isn't taken as false; "abc" and
    // "yes" can't be told from the default here.
    EXPECT_EQ(ini.ReadBool("S", k, true), cases[i].Bool == 1);
  }
  EXPECT_FALSE(ini.ReadBool("S", "Absent", false));
  EXPECT_EQ(ini.ReadInteger("S", "Absent", 5), 5);

  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  ini.WriteInteger("S", "Neg", -42);
  EXPECT_EQ(ini.ReadString("S", "On", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Off", ""), "0");
  EXPECT_EQ(ini.ReadString("S", "Neg", ""), "-42");
}

TEST_F(IniFileTest, ReadingNeverCreatesTheFile) {
  {
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("Quillmate", "InstallFavorites", "true"), "true");
    EXPECT_FALSE(ini.SectionExists("Quillmate"));
    TStringList list;
    ini.ReadSections(&list);
    // Removing what isn't there must not count as a change, since a write would create the file.
    ini.EraseSection("Quillmate");
    ini.DeleteKey("Quillmate", "InstallFavorites");
    ini.UpdateFile();
  }
  { TMemIniFile mem(Path); }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(IniFileTest, WritesAtOnceAtomicallyAndLeavesNoTemporaryFile) {
  Write("[A]\nx=1\n");
  TIniFile ini(Path);
  ini.WriteString("A", "y", "2");
  // Written through: another reader sees the change while the first object still lives.
  EXPECT_EQ(TIniFile(Path).ReadString("A", "y", ""), "2");
  EXPECT_EQ(Read(), "[A]\nx=1\ny=2\n");  // the file's own line breaks are kept
  EXPECT_EQ(Entries(), std::vector<String>{"test.ini"});
}

TEST_F(IniFileTest, WritingThroughASymbolicLinkReplacesItsTarget) {
  Write("[A]\n");
  fs::create_symlink(Path, Dir / "link.ini");
  // Replacing the file at the link's own path would turn the link into a plain file and leave the
  // target stale, so both are checked.
  TIniFile((Dir / "link.ini").string()).WriteString("A", "k", "v");
  EXPECT_TRUE(fs::is_symlink(Dir / "link.ini"));
  EXPECT_EQ(Read(), "[A]\nk=v\n");
}

TEST_F(IniFileTest, EraseAndDeleteRemoveEveryOccurrence) {
  Write("[A]\nk=1\nk=2\nj=3\n[B]\nb=1\n[a]\nk=4\n");
  TIniFile ini(Path);
  // Both k lines of the first [A] go, but k=4 under the later [a] stays. It still reads as "none",
  // because lookups stop at the first section of that name.
  ini.DeleteKey("A", "K");
  EXPECT_EQ(ini.ReadString("A", "k", "none"), "none");
  EXPECT_EQ(Read(), "[A]\nj=3\n[B]\nb=1\n[a]\nk=4\n");
  // Every section of that name has to go: erasing just the first would bring k=4 of the second
  // into view.
  ini.EraseSection("a");
  EXPECT_FALSE(ini.SectionExists("A"));
  EXPECT_EQ(Read(), "[B]\nb=1\n");
}

TEST_F(IniFileTest, WritesThatWouldCorruptTheFileAreRefused) {
  Write("[A]\nk=1\n");
  TIniFile ini(Path);
  struct Case {
    const char* Section;
    const char* Ident;
    const char* Value;
  } cases[] = {
      {"A", "k", "two\r\nlines"}, {"A", "k", "x\ny"}, {"A", "a=b", "v"}, {"A", "", "v"},
      {"A", "[B]", "v"},          {"A", ";c", "v"},   {"A]", "k", "v"},  {"A\nB", "k", "v"},
      {"A", "  ", "v"},
  };
  // Each case would read back as something else: "a=b" with "v" as key a with value "b=v", ";c" as
  // a comment, "[B]" as a header, and a line break would start a new line. The blank name is empty
  // once trimmed.
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Section) + "/" + c.Ident + "/" + c.Value);
    EXPECT_THROW(ini.WriteString(c.Section, c.Ident, c.Value), EIniFileException);
  }
  EXPECT_EQ(Read(), "[A]\nk=1\n");
}

TEST_F(IniFileTest, AFileThatCannotBeWrittenRaisesAndAnUnreadableOneIsNeverReplaced) {
  // The folder "no" doesn't exist. Constructing the object raises nothing; the error comes with
  // the first write.
  TIniFile missingDir((Dir / "no" / "such.ini").string());
  try {
    missingDir.WriteString("A", "k", "v");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(),
              "Unable to write to " + (Dir / "no" / "such.ini").string() + ": " + strerror(ENOENT));
  }

  fs::create_directory(Path);  // exists, but cannot be read as a file
  // Reads fall back to the default, but a write must refuse: saving without knowing the old
  // contents would lose them.
  TIniFile unreadable(Path);
  EXPECT_EQ(unreadable.ReadString("A", "k", "default"), "default");
  EXPECT_EQ(MessageOf<EIniFileException>([&] { unreadable.WriteString("A", "k", "v"); }),
            "Unable to write to " + Path + ": it exists but could not be read");
  EXPECT_TRUE(fs::is_directory(Path));
}

TEST_F(IniFileTest, NewSectionAndNewKeyPlacement) {
  Write("[A]\nk=1\n\n\n[B]\n");
  TIniFile ini(Path);
  ini.WriteString("A", "j", "2");  // after the last key, before the blank lines
  // [B] has no keys, so the new one goes directly below its header.
  ini.WriteString("B", "b", "3");
  ini.WriteString("C", "c", "4");
  EXPECT_EQ(Read(), "[A]\nk=1\nj=2\n\n\n[B]\nb=3\n\n[C]\nc=4\n");

  TIniFile fresh((Dir / "new.ini").string());
  fresh.WriteString("S", "k", "v");
  std::ifstream in(Dir / "new.ini", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // A new file gets "\r\n" line breaks and no blank line before its first section, unlike [C]
  // above, which follows other text.
  EXPECT_EQ(ss.str(), "[S]\r\nk=v\r\n");
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile) {
  Write("[A]\nk=1\n");
  {
    TMemIniFile mem(Path);
    mem.WriteString("A", "k", "2");
    EXPECT_EQ(mem.ReadString("A", "k", ""), "2");
    EXPECT_EQ(Read(), "[A]\nk=1\n");
  }
  EXPECT_EQ(Read(), "[A]\nk=1\n");  // freed without UpdateFile: discarded
  TMemIniFile mem(Path);
  mem.WriteString("A", "k", "3");
  mem.UpdateFile();
  EXPECT_EQ(Read(), "[A]\nk=3\n");
  TStringList lines;
  mem.GetStrings(&lines);
  EXPECT_EQ(Lines(lines), (std::vector<String>{"[A]", "k=3"}));
}

}  // namespace
