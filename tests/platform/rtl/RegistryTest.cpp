/*
 * Exercises the registry classes against two stores: one in memory and one backed by a text file.
 * A fixture installs a store through Registry::SetStore, and the TRegistry and TRegIniFile objects
 * of a test then read and write that shared store, each holding its own current key. Values
 * written through one object can therefore be checked through another. The file tests go further:
 * they drop or replace the store and load a second one from the same path, so that what is
 * compared has passed through the disk. The installed pointer is global, so it has to be reset
 * before the next test relies on it.
 */
#include "rtl/Registry.h"

#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Copies the list out by index, so that a single EXPECT_EQ against a vector checks content, count
// and order together.
std::vector<String> Lines(TStrings& s) {
  std::vector<String> r;
  for (int i = 0; i < s.GetCount(); ++i) r.push_back(s.Get(i));
  return r;
}

// Turns a raised ERegistryException into its text. When nothing is raised the result is "(no
// exception)", so a missing error fails the comparison with a readable value. Exceptions of other
// types are not caught here and reach the test framework.
String ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ERegistryException& e) {
    return e.Message();
  }
  return "(no exception)";
}

// Every TRegistry of a test works on a fresh in-memory store.
class RegistryTest : public ::testing::Test {
 protected:
  // The framework builds a new fixture object for every test, so Store starts empty each time.
  void SetUp() override { Registry::SetStore(&Store); }
  // Runs before the fixture's members are destroyed, so the global pointer is cleared while Store
  // still exists.
  void TearDown() override { Registry::SetStore(nullptr); }
  TMemRegistryStore Store;
};

TEST(RegistryPaths, JoinCleanly) {
  struct Case {
    const char* Base;
    const char* Path;
    const char* Joined;
  } cases[] = {
      {"A\\", "B\\C", "A\\B\\C"},
      {"A", "B", "A\\B"},
      {"Software\\Q\\", "CodeFormat\\Templates", "Software\\Q\\CodeFormat\\Templates"},
      {"\\A\\\\B\\", "", "A\\B"},
      {"", "\\X\\", "X"},
      {"", "", ""},
      {"A", "\\\\", "A"},
  };
  for (const Case& c : cases) {
    // Base is wrapped in a String because two char pointers cannot be added.
    SCOPED_TRACE(String(c.Base) + " + " + c.Path);
    EXPECT_EQ(RegistryStore::JoinKeyPath(c.Base, c.Path), c.Joined);
  }
  EXPECT_EQ(RegistryStore::RootKeyName(HKEY_CURRENT_USER), "HKEY_CURRENT_USER");
  EXPECT_EQ(RegistryStore::RootKeyName(HKEY_LOCAL_MACHINE), "HKEY_LOCAL_MACHINE");
}

TEST_F(RegistryTest, OpenKeyIsRelativeToTheCurrentKeyUnlessItStartsWithABackslash) {
  TRegistry reg;
  EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
  // With false as the second argument, an absent key is reported by the result and not created;
  // the next call needs true to make the whole path. The trailing backslash passed there does not
  // show up in the current path.
  EXPECT_FALSE(reg.OpenKey("Software\\Q", false));
  ASSERT_TRUE(reg.OpenKey("Software\\Q\\", true));
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Q");
  ASSERT_TRUE(reg.OpenKey("Sub\\Deeper", true));
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Q\\Sub\\Deeper");
  EXPECT_FALSE(reg.OpenKey("Missing", false));
  EXPECT_EQ(reg.GetCurrentPath(), "Software\\Q\\Sub\\Deeper");  // unchanged on failure
  // The leading backslash starts the search at the root key, not at Deeper. Lookup ignores case,
  // yet the current path takes the spelling passed in, here "software\q", and not the one the key
  // was created with.
  ASSERT_TRUE(reg.OpenKey("\\software\\q", false));
  EXPECT_EQ(reg.GetCurrentPath(), "software\\q");
  EXPECT_TRUE(reg.KeyExists("SUB"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Q\\Sub\\Deeper"));
  // Relative names are looked up directly below the current key. Deeper sits under Sub, so its
  // bare name is not found from software\q.
  EXPECT_FALSE(reg.KeyExists("Deeper"));
  // A control character makes a name invalid. OpenKey answers with false even when allowed to
  // create, whereas CreateKey raises, so callers have to handle the two differently.
  EXPECT_FALSE(reg.OpenKey("Bad\x01Name", true));
  EXPECT_EQ(ErrorOf([&] { reg.CreateKey("Bad\nName"); }), "Failed to create key Bad\nName");

  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // Changing the root key drops the current key, so the path in the next check is looked up from
  // the top of the new root.
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_FALSE(reg.KeyExists("Software\\Q"));  // the other hive
}

TEST_F(RegistryTest, NamesIgnoreCaseKeepTheirFirstCaseAndListInInsertionOrder) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Q", true));
  reg.WriteString("Zeta", "1");
  reg.WriteString("alpha", "2");
  reg.WriteInteger("Mid", 3);
  reg.WriteString("ALPHA", "changed");  // same value: keeps its place and its first name
  reg.CreateKey("Second");
  reg.CreateKey("first");
  // The path runs through the existing key Second in spite of the different case, so the listing
  // below shows two keys and not three.
  reg.CreateKey("SECOND\\Child");
  TStringList names;
  reg.GetValueNames(&names);
  EXPECT_EQ(Lines(names), (std::vector<String>{"Zeta", "alpha", "Mid"}));
  EXPECT_EQ(reg.ReadString("Alpha"), "changed");
  // The same list is used again without clearing: the call replaces its content, and no value
  // names remain among the key names.
  reg.GetKeyNames(&names);
  EXPECT_EQ(Lines(names), (std::vector<String>{"Second", "first"}));
  EXPECT_TRUE(reg.HasSubKeys());

  EXPECT_TRUE(reg.DeleteValue("zeta"));
  EXPECT_FALSE(reg.DeleteValue("zeta"));
  // Unlike the overwriting of alpha above, writing after a deletion makes a new entry: it goes to
  // the end of the order and takes the new spelling.
  reg.WriteString("ZETA", "again");
  reg.GetValueNames(&names);
  EXPECT_EQ(Lines(names), (std::vector<String>{"alpha", "Mid", "ZETA"}));
}

TEST_F(RegistryTest, DataTypesSizesAndTypeErrors) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Q", true));
  reg.WriteString("Text", "abc");
  reg.WriteExpandString("Expand", "%HOME%");
  reg.WriteInteger("Int", -5);
  reg.WriteBool("Flag", true);
  const Byte bytes[] = {1, 0, 2};
  reg.WriteBinaryData("Bin", bytes, 3);
  // A null pointer is accepted together with a length of zero and gives a value that exists but is
  // empty.
  reg.WriteBinaryData("Empty", nullptr, 0);

  // Text sizes count the terminating null: "abc" gives 3 + 1 = 4 and "%HOME%" gives 6 + 1 = 7.
  // Booleans are stored as integers of 4 bytes. The size -1 tells an absent value from an empty
  // binary one, whose size is 0.
  struct Case {
    const char* Name;
    TRegDataType Type;
    int Size;
  } cases[] = {
      {"Text", rdString, 4},     {"Expand", rdExpandString, 7}, {"Int", rdInteger, 4},
      {"Flag", rdInteger, 4},    {"Bin", rdBinary, 3},          {"Empty", rdBinary, 0},
      {"Absent", rdUnknown, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(reg.GetDataType(c.Name), c.Type);
    EXPECT_EQ(reg.GetDataSize(c.Name), c.Size);
  }
  // ReadString hands back the variable reference as written; nothing is expanded.
  EXPECT_EQ(reg.ReadString("Expand"), "%HOME%");
  EXPECT_EQ(reg.ReadInteger("Int"), -5);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  // An absent text reads as empty without an error, whereas the integer and boolean reads below
  // raise for an absent value.
  EXPECT_EQ(reg.ReadString("Absent"), "");

  struct ErrorCase {
    std::function<void()> Call;
    const char* Message;
  } errors[] = {
      {[&] { reg.ReadString("Int"); }, "Invalid data type for 'Int'"},
      {[&] { reg.ReadString("Bin"); }, "Invalid data type for 'Bin'"},
      {[&] { reg.ReadInteger("Text"); }, "Invalid data type for 'Text'"},
      {[&] { reg.ReadInteger("Absent"); }, "Failed to get data for 'Absent'"},
      {[&] { reg.ReadBool("Absent"); }, "Failed to get data for 'Absent'"},
      {[&] {
         // The buffer of 8 is larger than the 4 bytes of "abc", so the error comes from the type
         // and not from the size.
         Byte b[8];
         reg.ReadBinaryData("Text", b, 8);
       },
       "Invalid data type for 'Text'"},
  };
  for (const ErrorCase& e : errors) EXPECT_EQ(ErrorOf(e.Call), e.Message);
}

TEST_F(RegistryTest, BinaryDataLargerThanTheBufferRaisesAndCopiesNothing) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("K", true));
  const String data = "line one\r\nline two";
  reg.WriteBinaryData("T", data.data(), static_cast<int>(data.size()));

  // A buffer of exactly the data's size, 18 bytes here, is enough: binary data gets no terminating
  // null.
  std::vector<char> exact(data.size(), 'x');
  EXPECT_EQ(reg.ReadBinaryData("T", exact.data(), static_cast<int>(exact.size())),
            static_cast<int>(data.size()));
  EXPECT_EQ(String(exact.begin(), exact.end()), data);

  // One byte short, 17 for 18, raises with the same message as a wrong type. The 'x' filling shows
  // that not even the part that would fit was copied.
  std::vector<char> small(data.size() - 1, 'x');
  EXPECT_EQ(ErrorOf([&] { reg.ReadBinaryData("T", small.data(), static_cast<int>(small.size())); }),
            "Invalid data type for 'T'");
  EXPECT_EQ(String(small.begin(), small.end()), String(small.size(), 'x'));

  char none[4] = {};
  // Absence is reported as 0 bytes read, without the error that ReadInteger raises. An empty value
  // has size 0 too, so a caller who must tell them apart needs GetDataSize or GetDataType.
  EXPECT_EQ(reg.ReadBinaryData("Absent", none, 4), 0);
}

TEST_F(RegistryTest, DeleteKeyTakesSubKeysAndReadOnlyKeysRefuseWrites) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("A\\B\\C", true));
  reg.WriteString("v", "1");
  // DeleteKey takes a name relative to the current key, so the test first moves up from C to A.
  ASSERT_TRUE(reg.OpenKey("\\A", false));
  EXPECT_TRUE(reg.DeleteKey("b"));
  EXPECT_FALSE(reg.KeyExists("B\\C"));
  EXPECT_FALSE(reg.DeleteKey("B"));
  EXPECT_FALSE(reg.DeleteKey(""));  // never the current key itself
  EXPECT_FALSE(reg.HasSubKeys());

  reg.WriteString("w", "1");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\A"));
  EXPECT_EQ(reg.ReadString("w"), "1");
  // After a read-only opening, WriteString raises while DeleteValue just returns false.
  EXPECT_EQ(ErrorOf([&] { reg.WriteString("w", "2"); }), "Failed to set data for 'w'");
  EXPECT_FALSE(reg.DeleteValue("w"));
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Missing"));

  reg.CloseKey();
  // Writing with no key open raises the same message as writing to a read-only one.
  EXPECT_EQ(ErrorOf([&] { reg.WriteInteger("x", 1); }), "Failed to set data for 'x'");
}

TEST_F(RegistryTest, RegIniFileSectionsAreSubKeysBelowItsKey) {
  {
    TRegIniFile ini("Software\\IDE\\Quillmate\\");
    // A section name may itself be a path, which gives nested keys. An empty section name, as in
    // the last write of this block, stands for the key the object was opened on.
    ini.WriteString("CodeFormat\\Templates", "TemplateCount", "2");
    ini.WriteBool("CodeFormat", "Active", false);
    ini.WriteInteger("CodeFormat", "ShortCut", 16449);
    ini.WriteString("", "Root", "in the key itself");
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\IDE\\Quillmate\\CodeFormat", false));
  // Integers and booleans are written as texts.
  EXPECT_EQ(reg.GetDataType("Active"), rdString);
  EXPECT_EQ(reg.ReadString("Active"), "0");
  EXPECT_EQ(reg.ReadString("ShortCut"), "16449");
  ASSERT_TRUE(reg.OpenKey("Templates", false));
  EXPECT_EQ(reg.ReadString("TemplateCount"), "2");
  ASSERT_TRUE(reg.OpenKey("\\Software\\IDE\\Quillmate", false));
  EXPECT_EQ(reg.ReadString("Root"), "in the key itself");
}

// Integers are accepted from integer values and from texts that parse as numbers, where "$10" is
// hexadecimal and gives 16. Texts that do not parse, such as "abc" or an empty one, give the
// default. ReadBool follows the same path: zero is false, other numbers are true. The two
// defaults, -1 and true, show which results were fallbacks.
TEST_F(RegistryTest, RegIniFileReadsIntegersFromTextOrIntegerValues) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Q\\S", true));
  reg.WriteString("Text", "12");
  reg.WriteString("Hex", "$10");
  reg.WriteString("Word", "abc");
  reg.WriteString("Blank", "");
  reg.WriteString("Zero", "0");
  reg.WriteInteger("Int", 7);
  reg.WriteInteger("IntZero", 0);
  const Byte b[] = {2};
  reg.WriteBinaryData("Bin", b, 1);
  reg.CloseKey();

  TRegIniFile ini("Software\\Q");
  struct Case {
    const char* Ident;
    Longint Integer;  // default -1
    bool Bool;        // default true
  } cases[] = {
      {"Text", 12, true}, {"Hex", 16, true}, {"Word", -1, true},    {"Blank", -1, true},
      {"Zero", 0, false}, {"Int", 7, true},  {"IntZero", 0, false}, {"Absent", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ident);
    EXPECT_EQ(ini.ReadInteger("S", c.Ident, -1), c.Integer);
    EXPECT_EQ(ini.ReadBool("s", c.Ident, true), c.Bool);
  }
  // A missing section behaves like a missing value: the default comes back and no error is raised.
  EXPECT_EQ(ini.ReadInteger("Missing", "Text", -1), -1);
  // The default covers absent values and unreadable texts, not a wrong type: binary data raises.
  // The conversion also runs one way, since ReadString refuses an integer value although
  // ReadInteger accepts a text.
  EXPECT_EQ(ErrorOf([&] { ini.ReadInteger("S", "Bin", 0); }), "Invalid data type for 'Bin'");
  EXPECT_EQ(ErrorOf([&] { ini.ReadString("S", "Int", ""); }), "Invalid data type for 'Int'");
  EXPECT_EQ(ini.ReadString("S", "Absent", "dflt"), "dflt");
  // A stored empty text counts as present and wins over the default, while ReadInteger above falls
  // back for the same value.
  EXPECT_EQ(ini.ReadString("S", "Blank", "dflt"), "");
}

TEST_F(RegistryTest, RegIniFileListsErasesAndDeletes) {
  TRegIniFile ini("Software\\Q");
  ini.WriteString("B", "x", "1");
  ini.WriteInteger("B", "n", 5);
  ini.WriteString("A", "y", "2");
  ini.WriteString("A\\Sub", "z", "3");
  {
    // Adds an integer and a binary value, types that the ini object's own writes above do not
    // produce since it stores numbers as texts.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Q\\B", false));
    reg.WriteInteger("i", -3);
    const Byte b[] = {1};
    reg.WriteBinaryData("bin", b, 1);
  }
  TStringList list;
  ini.ReadSections(&list);
  // Only direct sub keys are sections, so A\Sub is not listed.
  EXPECT_EQ(Lines(list), (std::vector<String>{"B", "A"}));
  ini.ReadSection("b", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"x", "n", "i", "bin"}));
  ini.ReadSectionValues("B", &list);
  // Integer values are rendered as text, but the binary value is left out: ReadSection gives four
  // names here and ReadSectionValues three lines.
  EXPECT_EQ(Lines(list), (std::vector<String>{"x=1", "n=5", "i=-3"}));

  // With a section and a name, DeleteKey removes one value and leaves the section; EraseSection
  // removes a section along with the keys below it.
  ini.DeleteKey("B", "X");
  ini.ReadSection("B", &list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"n", "i", "bin"}));
  ini.EraseSection("a");
  EXPECT_FALSE(ini.KeyExists("A\\Sub"));
  ini.ReadSections(&list);
  EXPECT_EQ(Lines(list), (std::vector<String>{"B"}));
  // The list still holds "B" from the previous call. A missing section must empty it, not leave
  // the old lines.
  ini.ReadSection("Missing", &list);
  EXPECT_EQ(list.GetCount(), 0);

  ini.WriteString("", "top", "1");
  ini.EraseSection("");  // the key itself: emptied, kept
  EXPECT_TRUE(ini.KeyExists("\\Software\\Q"));
  ini.ReadSections(&list);
  EXPECT_EQ(list.GetCount(), 0);
  ini.ReadSection("", &list);
  EXPECT_EQ(list.GetCount(), 0);
}

// ---------------------------------------------------------------------------------------------
class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/qm-reg-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Path = (Dir / "registry.txt").string();
  }
  void TearDown() override {
    // A test may end with its local store still installed, so the pointer is cleared here for the
    // tests that follow.
    Registry::SetStore(nullptr);
    fs::remove_all(Dir);
  }
  // Binary mode keeps carriage returns as given, which the line-ending cases depend on. The
  // temporary stream closes at the end of the statement, so the bytes are in the file before a
  // store loads it.
  void Write(const String& text) const { std::ofstream(Path, std::ios::binary) << text; }
  std::vector<String> Entries() const {
    std::vector<String> r;
    for (const auto& e : fs::directory_iterator(Dir)) r.push_back(e.path().filename().string());
    return r;
  }
  fs::path Dir;
  String Path;
};

TEST_F(RegistryFileTest, RoundTripKeepsTypesBytesCaseAndOrder) {
  // The null is appended as a separate char because a String built from a literal ends at the
  // first null. The text holds quotes, backslashes, control characters and a non-ASCII letter,
  // which the file format must carry unchanged.
  const String tricky = String("quote \" back \\ tab \t cr lf \r\n nul ") + '\0' + " del \x7f é";
  const Byte bytes[] = {0x00, 0xFF, 0x0D, 0x0A};
  {
    TFileRegistryStore store(Path);
    Registry::SetStore(&store);
    TRegistry reg;
    // The bracket inside the key name checks that a key line is not cut at its first closing
    // bracket.
    ASSERT_TRUE(reg.OpenKey("Software\\My Key ]\\Zeta", true));
    reg.WriteString("Text", tricky);
    reg.WriteString("", "default value");
    reg.WriteString("name \"with\" = quotes", "x");
    reg.WriteExpandString("Path", "%HOME%\\bin");
    reg.WriteInteger("Min", INT32_MIN);
    reg.WriteBinaryData("Bin", bytes, 4);
    reg.WriteBinaryData("None", nullptr, 0);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Alpha", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Empty\\Leaf", true));
    reg.CloseKey();
    // Detaches the store before it goes out of scope; the part below then depends on the file
    // alone.
    Registry::SetStore(nullptr);
  }
  TFileRegistryStore again(Path);
  Registry::SetStore(&again);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("software", false));
  TStringList names;
  reg.GetKeyNames(&names);
  EXPECT_EQ(Lines(names), (std::vector<String>{"My Key ]", "Alpha", "Empty"}));
  ASSERT_TRUE(reg.OpenKey("my key ]\\zeta", false));
  reg.GetValueNames(&names);
  // The value with the empty name is listed like the others, at the place where it was written.
  EXPECT_EQ(Lines(names), (std::vector<String>{"Text", "", "name \"with\" = quotes", "Path", "Min",
                                               "Bin", "None"}));
  EXPECT_EQ(reg.ReadString("Text"), tricky);
  EXPECT_EQ(reg.ReadString(""), "default value");
  EXPECT_EQ(reg.GetDataType("Path"), rdExpandString);
  EXPECT_EQ(reg.ReadString("Path"), "%HOME%\\bin");
  EXPECT_EQ(reg.ReadInteger("Min"), INT32_MIN);
  Byte back[4] = {};
  EXPECT_EQ(reg.ReadBinaryData("Bin", back, 4), 4);
  EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
  EXPECT_EQ(reg.GetDataSize("None"), 0);
  EXPECT_TRUE(reg.KeyExists("\\Software\\Empty\\Leaf"));
  // Saving what was loaded gives the same text.
  std::ifstream in(Path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(again.SaveToText(), ss.str());
}

TEST_F(RegistryFileTest, AThousandValuesCostOneWriteWhenTheKeyCloses) {
  TFileRegistryStore store(Path);
  Registry::SetStore(&store);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Q", true));
    for (int i = 0; i < 1000; ++i) reg.WriteInteger("V" + std::to_string(i), i);
    // Writes gather in memory while the key is open; closing the key is what brings them to the
    // file, all in one go.
    EXPECT_EQ(store.GetWriteCount(), 0);
    reg.CloseKey();
    EXPECT_EQ(store.GetWriteCount(), 1);
  }
  {
    TRegIniFile ini("Software\\Q");
    for (int i = 0; i < 1000; ++i)
      ini.WriteInteger("Section" + std::to_string(i % 3), "K" + std::to_string(i), i);
    // Moving between sections does not write either. The count rises to 2 when the ini object is
    // destroyed at the end of this block.
    EXPECT_EQ(store.GetWriteCount(), 1);
  }
  EXPECT_EQ(store.GetWriteCount(), 2);
  {
    TRegIniFile reader("Software\\Q");  // reading changes nothing: no write
    EXPECT_EQ(reader.ReadInteger("Section1", "K1", -1), 1);
  }
  EXPECT_EQ(store.GetWriteCount(), 2);
  // No temporary file may stay beside the registry file after the two writes.
  EXPECT_EQ(Entries(), std::vector<String>{"registry.txt"});

  // Loading from disk proves that the few writes carried every batch. K998 is looked up in
  // Section2 because 998 % 3 is 2.
  TFileRegistryStore reloaded(Path);
  Registry::SetStore(&reloaded);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Q", false));
  EXPECT_EQ(reg.ReadInteger("V999"), 999);
  TRegIniFile ini("Software\\Q");
  EXPECT_EQ(ini.ReadInteger("Section2", "K998", -1), 998);
}

TEST_F(RegistryFileTest, DeletionsAreWrittenAndAMissingFileIsAnEmptyRegistry) {
  {
    TFileRegistryStore store(Path);
    // Making a store on an absent path neither fails nor creates the file.
    EXPECT_FALSE(fs::exists(Path));
    Registry::SetStore(&store);
    TRegIniFile ini("Software\\Q");
    ini.WriteString("Keep", "a", "1");
    ini.WriteString("Drop", "b", "2");
    // There is no explicit flush: the deletion has to reach the file by the end of this block,
    // where both the ini object and the store are gone.
    ini.EraseSection("Drop");
    Registry::SetStore(nullptr);
  }
  TFileRegistryStore store(Path);
  EXPECT_TRUE(store.KeyExists(HKEY_CURRENT_USER, "Software\\Q\\Keep"));
  EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, "Software\\Q\\Drop"));
}

TEST_F(RegistryFileTest, MalformedFilesRaiseWithTheLineNumber) {
  struct Case {
    const char* Text;
    const char* Error;  // what follows "Registry file <path>, "
  } cases[] = {
      {"\"v\"=\"x\"\n", "line 1: a value before the first key"},
      {"; c\n\n[HKEY_NOWHERE\\A]\n", "line 3: unknown root key"},
      {"[HKEY_CURRENT_USER\\A\\\\B]\n", "line 1: empty, too long or invalid key name"},
      {"[HKEY_CURRENT_USER\\A\tB]\n", "line 1: empty, too long or invalid key name"},
      {"[HKEY_CURRENT_USER\\A]\r\n\"v\"\r\n", "line 2: '=' expected after the value name"},
      {"[HKEY_CURRENT_USER\\A]\n\"v=\"x\"\n", "line 2: '=' expected after the value name"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\n", "line 2: malformed text"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"\\q\"\n", "line 2: malformed text"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"\\x4\"\n", "line 2: malformed text"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=dword:\n", "line 2: malformed number"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=dword:123456789\n", "line 2: malformed number"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=dword:12g\n", "line 2: unexpected text after the value"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=hex:1,2\n", "line 2: malformed binary data"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=hex:01,\n", "line 2: malformed binary data"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=hex:0102\n", "line 2: malformed binary data"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=word:1\n", "line 2: unknown value type"},
      {"[HKEY_CURRENT_USER\\A]\n\"v\"=\"x\" y\n", "line 2: unexpected text after the value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Write(c.Text);
    EXPECT_EQ(ErrorOf([&] { TFileRegistryStore store(Path); }),
              "Registry file " + Path + ", " + c.Error);
  }

  // A failed load leaves the store as it was.
  TMemRegistryStore mem;
  mem.CreateKey(HKEY_CURRENT_USER, "Kept");
  // The key line before the bad value is valid, yet New must not appear: a load takes effect as a
  // whole or not at all.
  EXPECT_THROW(mem.LoadFromText("[HKEY_CURRENT_USER\\New]\n\"v\"=bad\n", "text"),
               ERegistryException);
  EXPECT_TRUE(mem.KeyExists(HKEY_CURRENT_USER, "Kept"));
  EXPECT_FALSE(mem.KeyExists(HKEY_CURRENT_USER, "New"));

  // Lenient where nothing is lost: blanks, comments, any case of type words, repeated keys.
  mem.LoadFromText(
      "  [HKEY_CURRENT_USER\\A]  \n ; note\n\"v\" = DWORD:A\n[hkey_current_user\\a]\n\"w\"=HEX:\n",
      "text");
  TRegValue v;
  ASSERT_TRUE(mem.GetValue(HKEY_CURRENT_USER, "A", "v", v));
  // The digits after dword: are hexadecimal, so A is 10. The value is still found after the second
  // section for the same key in another case, which adds to the key and does not replace it.
  EXPECT_EQ(v.AsCardinal(), 10u);
  EXPECT_TRUE(mem.GetValue(HKEY_CURRENT_USER, "A", "W", v));
}

// A line that is neither a key nor a value holds nothing to keep: it is skipped and told of,
// and the rest of the file loads. One that starts like a key takes the values below it along,
// so that none of them lands in the key above.
TEST_F(RegistryFileTest, LinesThatAreNeitherKeyNorValueAreSkippedAndToldOf) {
  Write(
      "[HKEY_CURRENT_USER\\A]\r\"a\"=\"1\"\rv=1\r"
      "[HKEY_CURRENT_USER\\B\n\"lost\"=\"2\"\n"
      "[HKEY_CURRENT_USER\\C]\n\"c\"=\"3\"\n\x01\x02 junk\n");
  TFileRegistryStore store(Path);
  const String at = "Registry file " + Path + ", line ";
  EXPECT_EQ(store.GetSkippedLines(),
            (std::vector<String>{
                at + "3: neither a key nor a value; the line is skipped",
                at + "4: neither a key nor a value; the line and the values below it are skipped",
                at + "8: neither a key nor a value; the line is skipped"}));
  TRegValue v;
  EXPECT_TRUE(store.GetValue(HKEY_CURRENT_USER, "A", "a", v));
  EXPECT_FALSE(store.GetValue(HKEY_CURRENT_USER, "A", "lost", v));
  EXPECT_FALSE(store.KeyExists(HKEY_CURRENT_USER, "B"));
  ASSERT_TRUE(store.GetValue(HKEY_CURRENT_USER, "C", "c", v));
  EXPECT_EQ(v.Data, "3");
  // Skipping lines does not mark the store as changed, so loading alone gives no reason to rewrite
  // the file and lose them.
  EXPECT_FALSE(store.IsModified());

  // A clean load tells of nothing.
  store.LoadFromText("[HKEY_CURRENT_USER\\A]\n", "text");
  // The list describes the latest load; the three entries from the one before are gone.
  EXPECT_TRUE(store.GetSkippedLines().empty());
}

TEST_F(RegistryFileTest, AnUnreadableOrUnwritableFileRaises) {
  // A folder at the file's path exists but cannot be read as a file, so this is an error and not
  // the empty registry that an absent file gives.
  fs::create_directory(Path);
  EXPECT_NE(
      ErrorOf([&] { TFileRegistryStore store(Path); }).find("Cannot read registry file " + Path),
      String::npos);
  fs::remove(Path);

  const String inMissingDir = (Dir / "no" / "registry.txt").string();
  // The constructor accepts a path in a missing folder, as it does any absent file; the failure
  // shows up at Flush.
  TFileRegistryStore store(inMissingDir);
  store.CreateKey(HKEY_CURRENT_USER, "A");
  EXPECT_NE(ErrorOf([&] { store.Flush(); }).find("Cannot write registry file " + inMissingDir),
            String::npos);
  EXPECT_TRUE(store.IsModified());  // kept, to be tried again
  fs::create_directory(Dir / "no");
  store.Flush();
  EXPECT_FALSE(store.IsModified());
  // The failed attempt is not counted, only the one that succeeded.
  EXPECT_EQ(store.GetWriteCount(), 1);
}

}  // namespace
