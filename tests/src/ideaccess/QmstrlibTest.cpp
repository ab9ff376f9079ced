/*
 * Pins down the text helpers mostly through tables: each row holds the input and the exact result,
 * including empty texts, positions out of range and mixed line ends. Routines that raise have the
 * message in the result column, so one comparison covers both outcomes. Positions and line numbers
 * count from 1. The merge of two string lists is tested twice, first with hand-written cases and
 * then on random lists against a slow but simple routine that serves as the reference.
 */
#include "ideaccess/Qmstrlib.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Qmstrlib;

namespace {

// Joins the lines with "|" so that a whole list fits into one comparison. An empty list and a list
// with a single empty line both give an empty text, so tests that must tell them apart look at the
// count.
String Lines(const TStrings* list) {
  String s;
  for (int i = 0; i < list->GetCount(); ++i) {
    if (i) s += '|';
    s += list->Get(i);
  }
  return s;
}

std::unique_ptr<TStringList> ListOf(std::initializer_list<const char*> lines) {
  auto list = std::make_unique<TStringList>();
  for (const char* line : lines) list->Add(line);
  return list;
}

TEST(Qmstrlib, ComparisonsAndPrefixes) {
  struct Row {
    const char *A, *B;
    bool Same, Prefix;  // SameString(A, B), HasPrefix(A, B)
  };
  // HasPrefix asks whether B begins with A, so "btn" is a prefix of "BtnOK" but not the other way
  // round. An empty A is no prefix of anything, not even of another empty text.
  const Row rows[] = {
      {"Unit1.CPP", "unit1.cpp", true, true},
      {"btn", "BtnOK", false, true},
      {"BtnOK", "btn", false, false},
      {"", "BtnOK", false, false},
      {"btn", "BTN", true, true},
      {"x", "", false, false},
      {"", "", true, false},
      {"\xC3\xA9", "\xC3\x89", false, false},  // é and É: only A to Z fold
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.A << " / " << r.B);
    EXPECT_EQ(SameString(r.A, r.B), r.Same);
    EXPECT_EQ(HasPrefix(r.A, r.B), r.Prefix);
  }
}

TEST(Qmstrlib, IntegerFloatAndBooleanTexts) {
  struct Row {
    const char* Text;
    bool Int, Float, Bool;
  };
  // An integer may have blanks before it but not after it, may be written as "$FF", and must fit
  // into 32 bits: 2147483647 passes, 2147483648 does not. A float needs a decimal point, so "42"
  // is none, and "1e5" is neither kind. For the last column only "true" counts, in any case but
  // without blanks.
  const Row rows[] = {
      {"42", true, false, false},          {"-7", true, false, false},
      {"1.0", false, true, false},         {"3.5", false, true, false},
      {" 12", true, false, false},         {"12 ", false, false, false},
      {"$FF", true, false, false},         {"2147483647", true, false, false},
      {"2147483648", false, false, false}, {"-2147483648", true, false, false},
      {"", false, false, false},           {"1e5", false, false, false},
      {" 2.5 ", false, true, false},       {"1.2.3", false, false, false},
      {".", false, false, false},          {"-.5", false, true, false},
      {"TRUE", false, false, true},        {"true", false, false, true},
      {"FALSE", false, false, false},      {"yes", false, false, false},
      {"1", true, false, false},           {" true", false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Text);
    EXPECT_EQ(IsInt(r.Text), r.Int);
    EXPECT_EQ(IsFloat(r.Text), r.Float);
    // Takes a text and returns a bool, the reverse of what the name suggests.
    EXPECT_EQ(Qmstrlib::BoolToStr(r.Text), r.Bool);
  }
}

TEST(Qmstrlib, NoTextIsAFloatUnderAnotherDecimalSeparator) {
  // The separator is shared by the whole program and has to be restored for later tests. The
  // checks in between are EXPECT and not ASSERT, because a failing ASSERT would leave the function
  // before the last line.
  const char saved = SysUtils::DecimalSeparator;
  SysUtils::DecimalSeparator = ',';
  EXPECT_FALSE(IsFloat("3.5"));
  EXPECT_FALSE(IsFloat("3,5"));
  SysUtils::DecimalSeparator = saved;
}

TEST(Qmstrlib, CountingLinesAndLeadingBlanks) {
  struct Row {
    const char* Text;
    int Lines, Left, MostLeft;
  };
  // CR, LF and the pair CR LF each end one line, and an end at the very end of the text starts no
  // further line. Left counts every leading character up to the space, line ends and control
  // characters included, so "\r\n" gives 2. MostLeft is the smallest count of the single lines:
  // with indents of 4, 2 and 6 it is 2.
  const Row rows[] = {
      {"", 0, 0, 0},
      {"a", 1, 0, 0},
      {"a\r\n", 1, 0, 0},
      {"a\r\nb", 2, 0, 0},
      {"a\n\nb", 3, 0, 0},
      {"\r\n", 1, 2, 0},
      {"\r\r", 2, 2, 0},
      {"a\rb\nc\r\n", 3, 0, 0},
      {"\tfoo", 1, 1, 1},
      {"   ", 1, 3, 3},
      {"\x01 x", 1, 2, 2},
      {"    a\n  b\n      c", 3, 4, 2},
      // A line without blanks after indented ones, and indented lines after it: the smallest
      // count over all lines is 0.
      {"  a\r\nb\r\n    c", 3, 2, 0},
      {"      a\r\n  b\r\n", 2, 6, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(String(r.Text)));
    EXPECT_EQ(LineCount(r.Text), r.Lines);
    EXPECT_EQ(LeftSpaceCount(r.Text), r.Left);
    EXPECT_EQ(MostLeftSpaceCount(r.Text), r.MostLeft);
  }
}

TEST(Qmstrlib, BlanksRemovalAndTrailingDigits) {
  EXPECT_EQ(BlankStr(3), "   ");
  EXPECT_EQ(BlankStr(0), "");
  // A negative length gives an empty text, like zero.
  EXPECT_EQ(BlankStr(-2), "");

  struct Row {
    const char *Text, *Part, *Removed;
  };
  const Row removals[] = {
      {"TForm1Form", "form", "T1"},       {"abc", "", "abc"}, {"aaaa", "aa", ""}, {"", "x", ""},
      {"N1Separator", "N1", "Separator"},
  };
  // Every occurrence goes, whatever its case: "TForm1Form" without "form" leaves "T1".
  for (const Row& r : removals) EXPECT_EQ(RemoveStr(r.Text, r.Part), r.Removed) << r.Text;

  const std::pair<const char*, const char*> digits[] = {
      {"Button12", "Button"}, {"Label", "Label"}, {"123", ""}, {"", ""}, {"a1b2", "a1b"},
  };
  // Only digits at the very end are cut, so "a1b2" keeps its first digit and "123" becomes empty.
  for (const auto& [text, expected] : digits) EXPECT_EQ(RemoveAfterNum(text), expected) << text;
}

TEST(Qmstrlib, AppendStrAtPosInsertsTheSecondTextFirst) {
  struct Row {
    const char *S, *A, *B;
    int Pa, Pb;
    const char* Result;
  };
  // B goes in at Pb first and A at Pa afterwards. With "abc", Y at 2 gives "aYbc", and X at 3 then
  // gives "aYXbc". As long as Pa is not beyond Pb, both positions can be read as places in the
  // original text.
  const Row rows[] = {
      {"mid", "[", "]", 1, 4, "[mid]"},    // wraps s between a and b
      {"mid", "[", "]", 0, 100, "[mid]"},  // positions clamp to the ends
      {"abc", "<", ">", 2, 3, "a<b>c"},
      {"abc", "X", "Y", 3, 2, "aYXbc"},  // pa > pb counts in the text after b went in
      {"", "a", "b", 1, 1, "ab"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(AppendStrAtPos(r.S, r.A, r.B, r.Pa, r.Pb), r.Result) << r.S << r.Pa << r.Pb;
}

TEST(Qmstrlib, SwapStringExchangesRangesOnlyWhenTheyAreInOrder) {
  struct Row {
    const char* S;
    int P1, P2, P3, P4;
    const char* Result;
  };
  // The ranges run from P1 up to but not including P2, and from P3 up to but not including P4. In
  // "x = y;" the positions 1, 2, 5, 6 pick "x" and "y". The last position may lie one past the
  // end, so 4 is allowed for "a=b" and 5 is not.
  const Row rows[] = {
      {"a=b", 1, 2, 3, 4, "b=a"},
      {"x = y;", 1, 2, 5, 6, "y = x;"},
      {"abcd", 1, 2, 2, 4, "bcad"},  // adjacent ranges
      {"abcd", 1, 1, 1, 1, "abcd"},  // empty ranges
      // Out of order or out of the text: unchanged, nothing duplicated or dropped.
      {"a=b", 2, 1, 3, 4, "a=b"},
      {"a=b", 1, 2, 4, 3, "a=b"},
      {"a=b", 1, 3, 2, 4, "a=b"},
      {"a=b", 0, 1, 2, 3, "a=b"},
      {"a=b", 1, 2, 3, 5, "a=b"},
      {"", 1, 1, 1, 1, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.S << " " << r.P1 << r.P2 << r.P3 << r.P4);
    EXPECT_EQ(SwapString(r.S, r.P1, r.P2, r.P3, r.P4), r.Result);
  }
}

TEST(Qmstrlib, GetLineOfTextCountsLinesFromOne) {
  struct Row {
    const char* Text;
    int First, Last;
    const char* Result;  // or the message raised
  };
  // The chosen lines are joined without their line ends, so 1 to 3 gives "abc". Both numbers must
  // name an existing line, and the first is checked first: an empty text has no lines, so even 1
  // to 1 complains about BeginLine. A last line before the first, as in 3 to 2, is valid and gives
  // nothing.
  const Row rows[] = {
      {"a\r\nb\nc", 1, 1, "a"},
      {"a\r\nb\nc", 1, 3, "abc"},
      {"a\r\nb\nc", 2, 3, "bc"},
      {"a\r\nb\nc", 3, 2, ""},
      {"a\r\nb\nc", 0, 1, "BeginLine out of range"},
      {"a\r\nb\nc", 4, 4, "BeginLine out of range"},
      {"a\r\nb\nc", 1, 4, "EndLine out of range"},
      {"a\r\nb\nc", 1, 0, "EndLine out of range"},
      {"", 1, 1, "BeginLine out of range"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.First << ".." << r.Last);
    String got;
    try {
      got = GetLineOfText(r.Text, r.First, r.Last);
    } catch (const Exception& e) {
      got = e.Message();
    }
    EXPECT_EQ(got, r.Result);
  }
}

TEST(Qmstrlib, CutFirstDirectoryWalksDownThePath) {
  // "..." stands for what was already cut. The next cut removes the folder behind that mark and
  // keeps the mark, until no folder is left and the mark goes too. The first rows follow one path
  // through this: "/a/b/c.txt", "/.../b/c.txt", "/.../c.txt", "/". A name without any slash
  // becomes empty.
  const std::pair<const char*, const char*> rows[] = {
      {"/", ""},
      {"/a/b/c.txt", "/.../b/c.txt"},
      {"/.../b/c.txt", "/.../c.txt"},
      {"/.../c.txt", "/"},
      {"a/b/", ".../b/"},
      {".../b/", ".../"},
      {".../", ""},
      {"name", ""},
      {"", ""},
      // A first folder that merely begins with "." is a folder like any other.
      {".a/b/c/", ".../b/c/"},
      {"../x/y", ".../x/y"},
  };
  for (const auto& [path, expected] : rows) {
    String p = path;
    CutFirstDirectory(p);
    EXPECT_EQ(p, expected) << path;
  }
}

// The model's default font is 6 pixels a character.
TEST(Qmstrlib, MinimizeNameGivesWayFolderByFolder) {
  TCanvas canvas;
  struct Row {
    const char* Name;
    int Width;
    const char* Result;
  };
  // The widths sit right at the limits. The first name has 37 characters, so 222 pixels hold it
  // and 221 do not; one folder less leaves 33 characters, or 198 pixels. The mark and the drive go
  // last, and the bare file name is returned even when it is wider than the limit.
  const Row rows[] = {
      {"C:/Program/Borland/Projects/Unit1.cpp", 222, "C:/Program/Borland/Projects/Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 221, "C:/.../Borland/Projects/Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 198, "C:/.../Borland/Projects/Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 197, "C:/.../Projects/Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 149, "C:/.../Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 95, ".../Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 77, "Unit1.cpp"},
      {"C:/Program/Borland/Projects/Unit1.cpp", 1, "Unit1.cpp"},
      {"/home/user/Unit1.cpp", 119, "/.../user/Unit1.cpp"},
      {"/home/user/Unit1.cpp", 113, "/.../Unit1.cpp"},
      {"/home/user/Unit1.cpp", 83, ".../Unit1.cpp"},
      {"/home/user/Unit1.cpp", 77, "Unit1.cpp"},
      {"Unit1.cpp", 1, "Unit1.cpp"},
      {"", 0, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(MinimizeName(r.Name, &canvas, r.Width), r.Result) << r.Width;
  // Without a canvas nothing can be measured, so the name comes back whole.
  EXPECT_EQ(MinimizeName("/a/b.cpp", nullptr, 1), "/a/b.cpp");
  // The canvas's own font measures: bold characters are a pixel wider.
  EXPECT_EQ(MinimizeName("/home/user/Unit1.cpp", &canvas, 120), "/home/user/Unit1.cpp");
  canvas.GetFont()->SetStyle({fsBold});
  // At 7 pixels a character the 20 characters need 140, and "/.../user/Unit1.cpp" still needs 133,
  // so the second folder has to go as well.
  EXPECT_EQ(MinimizeName("/home/user/Unit1.cpp", &canvas, 120), "/.../Unit1.cpp");
}

TEST(Qmstrlib, MergeStringListTakesBsValuesAndAppendsItsNewLines) {
  struct Row {
    const char* Name;
    std::initializer_list<const char*> A, B;
    const char* Result;
  };
  // A line of b changes the first line of a with the same name, or removes it when the value is
  // empty; lines with new names follow at the end in b's order. If b repeats a name, its first
  // value is used each time, which is why "A=5" has no effect.
  const Row rows[] = {
      {"example", {"A=1", "B=2"}, {"B=3", "C=4"}, "A=1|B=3|C=4"},
      {"empty value removes", {"A=1", "B=2"}, {"A="}, "B=2"},
      {"names ignore case, b's spelling stays", {"Btn=1"}, {"BTN=2"}, "BTN=2"},
      {"first line of a name in a changes", {"A=1", "A=2"}, {"A=9"}, "A=9|A=2"},
      {"b's first value wins", {"A=1"}, {"A=3", "A=5"}, "A=3"},
      {"removal goes on to the next line", {"A=1", "A=2", "B=0"}, {"A=", "A="}, "B=0"},
      {"lines without a name are kept", {"A=1"}, {"plain", "A=2"}, "A=2|plain"},
      {"both empty", {}, {}, ""},
      {"a empty", {}, {"X=1", "Y"}, "X=1|Y"},
      {"b empty", {"X=1", "Y"}, {}, "X=1|Y"},
      {"a removed name comes back as a new line", {"A=1"}, {"A=", "A=2"}, "A=2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    auto a = ListOf(r.A);
    auto b = ListOf(r.B);
    // The result is a new list that the caller has to free.
    std::unique_ptr<TStringList> merged(MergeStringList(a.get(), b.get()));
    EXPECT_EQ(Lines(merged.get()), r.Result);
  }
}

TEST(Qmstrlib, MergeStringListKeepsObjectsAndAcceptsNil) {
  TObject tag;
  TStringList a;
  a.AddObject("A=1", &tag);
  auto b = ListOf({"A=2"});
  std::unique_ptr<TStringList> merged(MergeStringList(&a, b.get()));
  ASSERT_EQ(merged->GetCount(), 1);
  EXPECT_EQ(merged->Get(0), "A=2");
  // The changed line keeps the object that was attached to it in a.
  EXPECT_EQ(merged->GetObject(0), &tag);
  EXPECT_EQ(a.Get(0), "A=1");  // the inputs are left alone

  std::unique_ptr<TStringList> none(MergeStringList(nullptr, nullptr));
  EXPECT_EQ(none->GetCount(), 0);
  std::unique_ptr<TStringList> onlyB(MergeStringList(nullptr, b.get()));
  EXPECT_EQ(Lines(onlyB.get()), "A=2");
}

// The routine in the plain form of its rules, through the string lists' own name and value
// operations: the fast routine must agree with it on every input.
TStringList* MergeByTheRules(TStrings* a, TStrings* b) {
  auto* result = new TStringList;
  result->AddStrings(a);
  // New lines wait here until the loop is over, so that b is matched against a's lines only. Were
  // they added at once, "X=1" and "X=2" on an empty a would collapse into one line; this way both
  // are kept.
  TStringList later;
  for (int i = 0; i < b->GetCount(); ++i) {
    String name = b->GetName(i);
    // GetValue finds the first line of b with this name, not line i. Setting an empty value
    // deletes the line from the result, so a repeated "A=" deletes the next "A" line.
    if (result->IndexOfName(name) >= 0)
      result->SetValue(name, b->GetValue(name));
    else
      later.Add(b->Get(i));
  }
  result->AddStrings(&later);
  return result;
}

TEST(Qmstrlib, MergeStringListAgreesWithItsRulesOnMixedLists) {
  // The fixed seed gives the same lists on every run, so a failure can be repeated.
  std::mt19937 random(20240601);
  // Few names, some differing only in case and one of them empty, make matches and repetitions
  // frequent.
  const char* names[] = {"a", "A", "b", "B", "cc", "Cc", "", "d"};
  auto line = [&] {
    String name = names[random() % 8];
    switch (random() % 5) {
      case 0:
        return name;  // no "=" at all
      case 1:
        return name + "=";  // empty value
      default:
        // Three of the five draws end here. The second "=" belongs to the value and checks that a
        // line is split at the first one only.
        return name + "=" + std::to_string(random() % 10) + "=x";
    }
  };
  for (int round = 0; round < 200; ++round) {
    TStringList a, b;
    // Zero to eleven lines, so empty lists turn up too.
    for (int n = random() % 12; n > 0; --n) a.Add(line());
    for (int n = random() % 12; n > 0; --n) b.Add(line());
    // Every third round makes b itself case-sensitive, which affects how its own names are looked
    // up; the fast routine has to follow that as well.
    b.SetCaseSensitive(round % 3 == 0);
    std::unique_ptr<TStringList> fast(MergeStringList(&a, &b));
    std::unique_ptr<TStringList> plain(MergeByTheRules(&a, &b));
    ASSERT_EQ(Lines(fast.get()), Lines(plain.get()))
        << "a: " << Lines(&a) << "\nb: " << Lines(&b) << "\ncase-sensitive b: " << (round % 3 == 0);
  }
}

}  // namespace
