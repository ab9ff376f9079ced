/*
 * Pins the string, number, formatting, date and file functions of SysUtils to exact results,
 * mostly by running a table of inputs and expected outputs through one loop. The separators, the
 * short date pattern and the clock are globals that formatting and parsing read, so tests that
 * change them use a fixture that puts them back. Conversions are checked in families: a Try form
 * reports failure by its result, a Def form by a fallback value, and the plain form by raising
 * EConvertError. The file tests work in a folder named after the running test and remove it at the
 * end.
 */
#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace SysUtils;

namespace {

// Restores the unit's settings and clock that a test changes.
class SysUtilsTest : public ::testing::Test {
 protected:
  // Runs after a failed expectation too, so one test's comma or fixed clock can't leak into the
  // next. A null function brings back the machine's clock.
  void TearDown() override {
    DecimalSeparator = FSaved.Decimal;
    ThousandSeparator = FSaved.Thousand;
    DateSeparator = FSaved.Date;
    TimeSeparator = FSaved.Time;
    ShortDateFormat = FSaved.ShortDate;
    SetNowFunction(nullptr);
  }

 private:
  // The default initialisers copy the globals while the fixture is being constructed, before the
  // test body can change them.
  struct {
    char Decimal = DecimalSeparator, Thousand = ThousandSeparator, Date = DateSeparator,
         Time = TimeSeparator;
    String ShortDate = ShortDateFormat;
  } FSaved;
};

TEST(SysUtilsStrings, CopyDeleteInsertClampLikeTheClassLibrary) {
  // Indexes start at 1. Below that, Copy clamps to 1 and keeps the full count, so {-5, 3} gives
  // "abc", but Delete leaves the string alone. The rows with 2147483647 would overflow an int if
  // index and count were simply added.
  struct Case {
    int Index, Count;
    const char *Copied, *AfterDelete;
  } cases[] = {
      {1, 2, "ab", "cde"},          {0, 2, "ab", "abcde"}, {-5, 3, "abc", "abcde"},
      {4, 10, "de", "abc"},         {5, 1, "e", "abcd"},   {6, 1, "", "abcde"},
      {2, 0, "", "abcde"},          {2, -1, "", "abcde"},  {1, 2147483647, "abcde", ""},
      {2147483647, 1, "", "abcde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Index << "," << c.Count);
    EXPECT_EQ(Copy("abcde", c.Index, c.Count), c.Copied);
    String s = "abcde";
    Delete(s, c.Index, c.Count);
    EXPECT_EQ(s, c.AfterDelete);
  }
  // Insert clamps at both ends: 0 and -3 put the text in front, and 9 appends it.
  struct InsertCase {
    int Index;
    const char* Result;
  } inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"},
                 {9, "abcXY"}, {0, "XYabc"}, {-3, "XYabc"}};
  for (const InsertCase& c : inserts) {
    String s = "abc";
    Insert("XY", s, c.Index);
    EXPECT_EQ(s, c.Result) << c.Index;
  }
}

TEST(SysUtilsStrings, PosTrimAndCase) {
  // Pos counts from 1, which leaves 0 free to mean not found; an empty search text also gives 0.
  EXPECT_EQ(Pos("lo", "hello lo"), 4);
  EXPECT_EQ(Pos("x", "hello"), 0);
  EXPECT_EQ(Pos("", "hello"), 0);
  // Trimming removes control characters as well as blanks, here \x01 and in a later line the zero
  // byte.
  EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
  EXPECT_EQ(TrimLeft("  ab  "), "ab  ");
  EXPECT_EQ(TrimRight("  ab  "), "  ab");
  EXPECT_EQ(Trim(String("\0a\0", 3)), "a");
  // Only ASCII letters change here, so é keeps its case; the Ansi functions handle the others.
  EXPECT_EQ(UpperCase("abz_é"), "ABZ_é");
  EXPECT_EQ(LowerCase("ABZ_É"), "abz_É");
  EXPECT_EQ(StringOfChar('-', 3), "---");
  EXPECT_EQ(StringOfChar('-', -1), "");
}

TEST(SysUtilsStrings, AnsiCaseMapsLettersBeyondAsciiAndKeepsLengths) {
  struct Case {
    const char *Lower, *Upper;
  } cases[] = {
      {"éàçÿ", "ÉÀÇŸ"},           {"ąčžŀ", "ĄČŽĿ"}, {"αβγάώ", "ΑΒΓΆΏ"},
      {"привет ёж", "ПРИВЕТ ЁЖ"}, {"abc", "ABC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiUpperCase(c.Lower), c.Upper);
    EXPECT_EQ(AnsiLowerCase(c.Upper), c.Lower);
  }
  // Texts without case and malformed bytes pass unchanged.
  EXPECT_EQ(AnsiUpperCase("对象x"), "对象X");
  // A lead byte without its continuation is kept, and mapping resumes at the very next byte, so
  // the z in the next case is still raised.
  EXPECT_EQ(AnsiUpperCase("\xC3"), "\xC3");
  EXPECT_EQ(AnsiUpperCase("\xC3z"), "\xC3Z");
  EXPECT_EQ(AnsiUpperCase("\xC1\xA1"), "\xC1\xA1");  // overlong 'a' is no letter
}

TEST(SysUtilsStrings, Comparisons) {
  struct Case {
    const char *A, *B;
    // Str orders by byte value, so "a" (97) comes after "B" (66). Text folds ASCII to upper case
    // first, which puts "_" (95) after "a", now 65. The Ansi orders put lower case before upper,
    // and only AnsiText treats é and É as equal.
    int Str, Text, AnsiStr, AnsiText;  // expected signs
  } cases[] = {
      {"abc", "abc", 0, 0, 0, 0}, {"abc", "ABC", 1, 0, -1, 0},   {"a", "B", 1, -1, -1, -1},
      {"_", "a", -1, 1, -1, -1},  {"ab", "abc", -1, -1, -1, -1}, {"é", "É", 1, 1, -1, 0},
      {"", "", 0, 0, 0, 0},
  };
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A << " vs " << c.B);
    EXPECT_EQ(sign(CompareStr(c.A, c.B)), c.Str);
    EXPECT_EQ(sign(CompareText(c.A, c.B)), c.Text);
    EXPECT_EQ(sign(AnsiCompareStr(c.A, c.B)), c.AnsiStr);
    EXPECT_EQ(sign(AnsiCompareText(c.A, c.B)), c.AnsiText);
    // Swapping the operands must flip the sign, otherwise sorting with this comparison would be
    // inconsistent.
    EXPECT_EQ(sign(AnsiCompareStr(c.B, c.A)), -c.AnsiStr);
    EXPECT_EQ(SameText(c.A, c.B), c.Text == 0);
    EXPECT_EQ(AnsiSameText(c.A, c.B), c.AnsiText == 0);
  }
}

TEST(SysUtilsStrings, StringReplace) {
  // Without flags only the first match is replaced. Inserted text is not searched again, so "a" to
  // "aa" turns "aaa" into six letters and stops. An empty search text changes nothing, and
  // ignoring case also covers letters such as É while the rest of the text keeps its own case.
  struct Case {
    const char *S, *Old, *New;
    TReplaceFlags Flags;
    const char* Result;
  } cases[] = {
      {"aXbXc", "X", "-", {}, "a-bXc"},
      {"aXbXc", "X", "-", {rfReplaceAll}, "a-b-c"},
      {"axbXc", "X", "-", {rfReplaceAll}, "axb-c"},
      {"axbXc", "X", "-", {rfReplaceAll, rfIgnoreCase}, "a-b-c"},
      {"aaaa", "aa", "a", {rfReplaceAll}, "aa"},  // non-overlapping, never re-scanned
      {"aaa", "a", "aa", {rfReplaceAll}, "aaaaaa"},
      {"Straße ÉTÉ", "été", "x", {rfIgnoreCase}, "Straße x"},
      {"abc", "", "x", {rfReplaceAll}, "abc"},
      {"abc", "abc", "", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StringReplace(c.S, c.Old, c.New, c.Flags), c.Result) << c.S;
}

TEST(SysUtilsStrings, DelimitersAndQuoting) {
  EXPECT_TRUE(IsDelimiter("/.", "a/b", 2));
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 1));
  // Positions 0 and 4 fall outside the three characters and give false instead of reading past the
  // string.
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 0));
  EXPECT_FALSE(IsDelimiter("/.", "a/b", 4));
  EXPECT_EQ(LastDelimiter("/.", "a/b.c/d"), 6);
  EXPECT_EQ(LastDelimiter("/.", "abc"), 0);
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");

  // Rest is where the pointer must stand afterwards. A doubled quote stands for one quote, so
  // "'a''" gives "a'" and then runs out without a closing quote. Text that doesn't begin with the
  // quote gives "" and leaves the pointer where it was.
  struct Case {
    const char *Src, *Result, *Rest;
  } cases[] = {
      {"'ab''c' tail", "ab'c", " tail"},
      {"'open", "open", ""},
      {"''", "", ""},
      {"plain", "", "plain"},
      {"'a''", "a'", ""},
  };
  for (const Case& c : cases) {
    const char* p = c.Src;
    EXPECT_EQ(AnsiExtractQuotedStr(p, '\''), c.Result) << c.Src;
    EXPECT_STREQ(p, c.Rest) << c.Src;
  }
  // A null pointer is accepted and treated like empty text.
  const char* none = nullptr;
  EXPECT_EQ(AnsiExtractQuotedStr(none, '\''), "");
  EXPECT_EQ(AnsiDequotedStr("'a''b'", '\''), "a'b");
  // Unlike the extracting function, this one returns the text untouched, quote included, when the
  // closing quote is absent.
  EXPECT_EQ(AnsiDequotedStr("'a", '\''), "'a");
  EXPECT_EQ(AnsiDequotedStr("''", '\''), "");
}

TEST(SysUtilsIntegers, StrToIntEdges) {
  // Leading blanks are allowed, trailing ones are not. Hex after $ or 0x may fill all 32 bits, so
  // $FFFFFFFF is -1, while decimal 2147483648 is out of range. Leading zeros don't count towards
  // overflow.
  struct Case {
    const char* Text;
    bool Valid;
    Integer Value;
  } cases[] = {
      {"0", true, 0},
      {"42", true, 42},
      {"  42", true, 42},
      {"\t-7", true, -7},
      {"+5", true, 5},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$7FFFFFFF", true, 2147483647},
      {"$ff", true, 255},
      {"0x1F", true, 31},
      {"0X1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"42 ", false, 0},
      {"4 2", false, 0},
      {"1.0", false, 0},
      {"", false, 0},
      {"  ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"$G", false, 0},
      {"--1", false, 0},
      {"00000000000000000042", true, 42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Integer v = 99;
    EXPECT_EQ(TryStrToInt(c.Text, v), c.Valid);
    // No row has the value -99, so the fallback can't be mistaken for a parsed number.
    EXPECT_EQ(StrToIntDef(c.Text, -99), c.Valid ? c.Value : -99);
    if (c.Valid) {
      EXPECT_EQ(v, c.Value);
    }
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToInt("12a"); }),
            "'12a' is not a valid integer value");
}

TEST(SysUtilsIntegers, Int64AndHexText) {
  // The same rules with 64 bits: sixteen F digits give -1, a seventeenth hex digit is refused, and
  // 2147483648 now fits.
  struct Case {
    const char* Text;
    bool Valid;
    Int64 Value;
  } cases[] = {
      {"9223372036854775807", true, INT64_MAX}, {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},        {"2147483648", true, 2147483648LL},
      {"$FFFFFFFFFFFFFFFF", true, -1},          {"$10000000000000000", false, 0},
  };
  for (const Case& c : cases) {
    Int64 v = 0;
    EXPECT_EQ(TryStrToInt64(c.Text, v), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  EXPECT_EQ(StrToInt64Def("x", 5), 5);
  EXPECT_THROW(StrToInt64("x"), EConvertError);
  // Written as a subtraction because 2147483648 is too big for an int literal; negating it would
  // give a wider type and could pick another overload.
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(Int64{INT64_MIN}), "-9223372036854775808");
  // The second argument is a minimum number of digits, not a limit: a negative value shows its
  // full width, 8 digits for 32 bits and 16 for 64.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64{-1}, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST_F(SysUtilsTest, TextToFloatFollowsTheDecimalSeparator) {
  // Blanks are allowed on both sides here. A value too large, 1e400, is invalid, but one too
  // small, 1e-400, is a valid 0. Words such as inf and the hex form are refused, and an exponent
  // mark needs digits after it.
  struct Case {
    char Separator;
    const char* Text;
    bool Valid;
    double Value;
  } cases[] = {
      {'.', "2.5", true, 2.5},  {'.', " -2.5 ", true, -2.5},     {'.', "+.5", true, 0.5},
      {'.', "5.", true, 5},     {'.', "1e3", true, 1000},        {'.', "1.5E-2", true, 0.015},
      {'.', "42", true, 42},    {'.', "2,5", false, 0},          {'.', ".", false, 0},
      {'.', "", false, 0},      {'.', "1e", false, 0},           {'.', "1e+", false, 0},
      {'.', "1.2.3", false, 0}, {'.', "1 000", false, 0},        {'.', "inf", false, 0},
      {'.', "nan", false, 0},   {'.', "0x10", false, 0},         {'.', "1e400", false, 0},
      {'.', "1e-400", true, 0}, {'.', "0.0001e-99999", true, 0}, {',', "2,5", true, 2.5},
      {',', "2.5", false, 0},   {',', "-0,25e1", true, -2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Separator << " " << c.Text);
    // Must be set before the calls below, since parsing reads the global: under a comma "2,5" is
    // valid and "2.5" is not.
    DecimalSeparator = c.Separator;
    double v = -1;
    EXPECT_EQ(TextToFloat(c.Text, v), c.Valid);
    if (c.Valid) {
      EXPECT_DOUBLE_EQ(v, c.Value);
    }
    EXPECT_EQ(StrToFloatDef(c.Text, -7), c.Valid ? c.Value : -7);
  }
  DecimalSeparator = '.';
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToFloat("abc"); }),
            "'abc' is not a valid floating point value");
}

TEST_F(SysUtilsTest, FloatToStrGivesTheShortestFifteenDigitText) {
  // Values are rounded to 15 significant digits before the notation is chosen, so
  // 999999999999999.9 becomes 1E15 and 0.1 + 0.2 becomes 0.3. Plain notation holds up to 15
  // integer digits and down to 0.0001. Negative zero loses its sign.
  struct Case {
    double Value;
    const char* Text;
  } cases[] = {
      {2.5, "2.5"},
      {1e20, "1E20"},
      {100, "100"},
      {-1.5, "-1.5"},
      {0, "0"},
      {-0.0, "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {1e14, "100000000000000"},
      {1e15, "1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {999999999999999.9, "1E15"},
      {std::nan(""), "NAN"},
      {HUGE_VAL, "INF"},
      {-HUGE_VAL, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Text;
  // The comma stays in force for the round trip below, so writing and reading must agree on it.
  DecimalSeparator = ',';
  EXPECT_EQ(FloatToStr(2.5), "2,5");
  EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
  // What FloatToStr writes, StrToFloat reads back.
  for (double v : {2.5, -1234.0625, 1e-7, 6.02214076e23})
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v);
}

TEST_F(SysUtilsTest, FloatToStrF) {
  EXPECT_EQ(FloatToStrF(1234.5, ffFixed, 15, 2), "1234.50");
  EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89");
  // A value that rounds to zero drops its minus sign.
  EXPECT_EQ(FloatToStrF(-0.004, ffFixed, 15, 2), "0.00");
  // The precision of 4 counts all significant digits, so 1.2345 is rounded to 1.235.
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), "1.235E+03");
  // 1e20 has more integer digits than the precision of 15, so fixed notation gives way to the
  // exponent form. The general format does the same below, with four integer digits against a
  // precision of 3.
  EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1.00000000000000E+20");
  EXPECT_EQ(FloatToStrF(1234.5, ffGeneral, 3, 0), "1.23E3");
}

TEST_F(SysUtilsTest, FormatSpecifiers) {
  // Width pads but never cuts, while precision cuts strings and sets a minimum of digits for
  // integers, sign excluded: -7 under %.3d is -007. Halves round away from zero, so 2.5 becomes 3.
  // For %e the precision counts significant digits, so 3 leaves two decimals. A star takes its
  // value from the arguments ahead of the one printed. An explicit index also moves the running
  // one: after %0:s a plain %s takes argument 1.
  struct Case {
    const char* Format;
    std::vector<TVarRec> Args;
    const char* Result;
  } cases[] = {
      {"%d", {42}, "42"},
      {"[%5d]", {42}, "[   42]"},
      {"[%-5d]", {42}, "[42   ]"},
      {"[%.3d]", {7}, "[007]"},
      {"[%.3d]", {-7}, "[-007]"},
      {"[%2d]", {12345}, "[12345]"},
      {"%d", {Int64{-9000000000}}, "-9000000000"},
      {"%x", {255}, "FF"},
      {"%.4X", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%u", {4000000000u}, "4000000000"},
      {"%s=%d", {"Count", 3}, "Count=3"},
      {"[%6s]", {String("ab")}, "[    ab]"},
      {"[%-6s]", {"ab"}, "[ab    ]"},
      {"[%.2s]", {"abcdef"}, "[ab]"},
      {"%s", {'c'}, "c"},
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {2.0}, "2.000"},
      {"%.0f", {2.5}, "3"},
      {"%.2f", {0.125}, "0.13"},
      {"[%8.2f]", {-1.5}, "[   -1.50]"},
      {"%e", {1234.5}, "1.23450000000000E+003"},
      {"%.3e", {-0.000123}, "-1.23E-004"},
      {"%g", {2.5}, "2.5"},
      {"%g", {1e20}, "1E20"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {999.5}, "1,000"},
      {"100%%", {}, "100%"},
      {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
      {"%.*f", {1, 2.25}, "2.3"},
      {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
      {"%D %S", {1, "x"}, "1 x"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.Format, c.Args), c.Result) << c.Format;
  DecimalSeparator = ',';
  ThousandSeparator = '.';
  // A swapped pair shows that each separator is looked up on its own: 2.25 rounds to 2,3 and the
  // thousands get a point.
  EXPECT_EQ(Format("%.1f|%n", {2.25, 1234.5}), "2,3|1.234,50");
}

TEST(SysUtilsFormat, BadSpecifiersAndArgumentsRaise) {
  // An integer is not converted for %f, nor a float for %x. With too few arguments the message
  // quotes just the specifier that failed, as in "%d %d". A star needs an integer argument, and a
  // width too large for an int raises instead of wrapping round.
  struct Case {
    const char* Format;
    std::vector<TVarRec> Args;
    const char* Message;
  } cases[] = {
      {"%d", {"abc"}, "Format '%d' invalid or incompatible with argument"},
      {"%s", {1}, "Format '%s' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
      {"%q", {1}, "Format '%q' invalid or incompatible with argument"},
      {"50%", {}, "Format '50%' invalid or incompatible with argument"},
      {"%d %d", {1}, "No argument for format '%d'"},
      {"%5:d", {1}, "No argument for format '%5:d'"},
      {"%*d", {"x", 1}, "Format '%*d' invalid or incompatible with argument"},
      {"%99999999999d", {1}, "Format '%99999999999d' invalid or incompatible with argument"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf<EConvertError>([&] { Format(c.Format, c.Args); }), c.Message) << c.Format;
}

TEST_F(SysUtilsTest, FormatFloatPatterns) {
  // A 0 always prints a digit, a # only when there is one, and integer digits beyond the pattern
  // still appear, so .00 shows 12.50. Semicolons separate the forms for positive, negative and
  // zero; the negative form gets the value without its sign, so -5 under (0) is (5). An empty
  // pattern gives the general text.
  struct Case {
    const char* Format;
    double Value;
    const char* Result;
  } cases[] = {
      {"0.00", 3.14159, "3.14"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.001, "0.00"},
      {"#,##0", 1234567, "1,234,567"},
      {"#,##0", 12, "12"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"0.##", 1, "1"},
      {"0.##", 1.5, "1.5"},
      {"#.##", 0.5, ".5"},
      {".00", 12.5, "12.50"},
      {"000", 7, "007"},
      {"0", 1234.5, "1235"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"0;(0)", -5, "(5)"},
      {"0;(0);'zero'", 0, "zero"},
      {"0 'kg'", 3, "3 kg"},
      {"$#,##0.00", 1234.5, "$1,234.50"},
      {"", 2.5, "2.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.Format, c.Value), c.Result) << c.Format;
  // In the pattern the comma and point keep their meaning; only the characters written out change.
  DecimalSeparator = ',';
  ThousandSeparator = ' ';
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1 234,50");
}

TEST(SysUtilsBooleans, StrToBoolAndBoolToStr) {
  // Besides the two words in any case, a number counts: zero is false and anything else, such as
  // 2.5, is true.
  struct Case {
    const char* Text;
    bool Valid, Value;
  } cases[] = {
      {"True", true, true}, {"false", true, false}, {" TRUE ", true, true}, {"0", true, false},
      {"-1", true, true},   {"2.5", true, true},    {"yes", false, false},  {"", false, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite value catches a call that reports success without storing a
    // result.
    bool b = !c.Value;
    EXPECT_EQ(TryStrToBool(c.Text, b), c.Valid) << c.Text;
    if (c.Valid) {
      EXPECT_EQ(b, c.Value) << c.Text;
    }
  }
  EXPECT_EQ(MessageOf<EConvertError>([] { StrToBool("yes"); }),
            "'yes' is not a valid boolean value");
  EXPECT_TRUE(StrToBoolDef("maybe", true));
  // The default text is numeric, and the table above shows that "-1" and "0" read back as true and
  // false.
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false), "0");
  EXPECT_EQ(BoolToStr(true, true), "True");
  EXPECT_EQ(BoolToStr(false, true), "False");
}

TEST(SysUtilsDates, EncodeAndDecode) {
  // Day 0 is 1899-12-30. The 1900 rows check that February had 28 days that year: January 1 is 2,
  // February 1 is 33, and March 1 is 61.
  struct Case {
    Word Y, M, D;
    double Days;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 29, -1},  {1900, 1, 1, 2},
      {1900, 3, 1, 61},    {2000, 1, 1, 36526}, {2000, 2, 29, 36585},
      {2024, 3, 5, 45356}, {1, 1, 1, -693593},  {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Y << "-" << c.M << "-" << c.D);
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Days);
    Word y = 0, m = 0, d = 0;
    // The time part extends away from zero, so for day -1 a time of 0.75 is stored as -1.75.
    // Adding 0.75 there would give -0.25, which belongs to day 0.
    DecodeDate(c.Days < 0 ? c.Days - 0.75 : c.Days + 0.75, y, m, d);
    EXPECT_EQ(y, c.Y);
    EXPECT_EQ(m, c.M);
    EXPECT_EQ(d, c.D);
  }
  // 1900 is no leap year although it divides by 4, and the years allowed are 1 to 9999.
  struct Bad {
    Word Y, M, D;
  } bad[] = {{2001, 2, 29}, {1900, 2, 29}, {2000, 13, 1}, {2000, 0, 1},
             {2000, 4, 31}, {2000, 1, 0},  {0, 1, 1},     {10000, 1, 1}};
  for (const Bad& b : bad)
    EXPECT_EQ(MessageOf<EConvertError>([&] { EncodeDate(b.Y, b.M, b.D); }),
              "Invalid argument to date encode");
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);

  Word h = 0, n = 0, s = 0, ms = 0;
  // This time has no exact binary fraction, so decoding must round to the nearest millisecond to
  // return 999 rather than 998.
  DecodeTime(EncodeTime(23, 59, 58, 999), h, n, s, ms);
  EXPECT_EQ((std::vector<Word>{h, n, s, ms}), (std::vector<Word>{23, 59, 58, 999}));
  // Before the epoch the fraction still counts forward from midnight.
  Word y = 0, m = 0, d = 0;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, ms);
  EXPECT_EQ((std::vector<Word>{y, m, d, h, n}), (std::vector<Word>{1899, 12, 29, 6, 0}));
  // A value a hair before midnight rounds to the next day, never to 24:00.
  DecodeDate(0.9999999999, y, m, d);
  DecodeTime(0.9999999999, h, n, s, ms);
  EXPECT_EQ((std::vector<Word>{y, m, d, h, n, s}), (std::vector<Word>{1899, 12, 31, 0, 0, 0}));
  // y held 1899 before, so the zero shows that the call stored it. NaN needs its own case because
  // converting it to an integer is undefined.
  DecodeDate(std::nan(""), y, m, d);
  EXPECT_EQ(y, 0);
  // Days run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // a Monday
  EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30 was a Saturday
  // Before day 0 a plain C++ remainder would turn negative; the result must still stay within 1 to
  // 7.
  EXPECT_EQ(DayOfWeek(-1), 6);
}

TEST_F(SysUtilsTest, FormatDateTimeWithAFixedClock) {
  const TDateTime fixed = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
  // The lambda refers to a local of this test, so it must not stay installed; the fixture removes
  // it in TearDown.
  SetNowFunction([&] { return fixed; });
  EXPECT_EQ(Now(), fixed);
  EXPECT_EQ(Date(), EncodeDate(2024, 3, 5));
  // Taking 45356 whole days off the sum loses the lowest bits of the fraction, so equality would
  // be too strict. The tolerance is under a tenth of a millisecond.
  EXPECT_NEAR(Time(), EncodeTime(14, 7, 9, 45), 1e-9);

  // mm means minutes right after an hour and the month elsewhere: "h:mm" ends in 07, but "hh:nn
  // mm" ends in 03. An am/pm marker switches hours to the 12-hour clock even when it comes later
  // in the pattern, and a quoted one doesn't. Letters that are no specifier pass through, so "Day"
  // is day 5, an "a" and year 24.
  struct Case {
    const char* Format;
    const char* Result;
  } cases[] = {
      {"yyyy:mm:dd hh:nn:ss", "2024:03:05 14:07:09"},
      {"yy/m/d", "24/3/5"},
      {"h:mm", "14:07"},
      {"hh:nn mm", "14:07 03"},
      {"mm hh", "03 14"},
      {"mmm mmmm ddd dddd", "Mar March Tue Tuesday"},
      {"hh:nn am/pm", "02:07 pm"},
      {"h AM/PM", "2 PM"},
      {"h a/p", "2 p"},
      {"h ampm", "2 PM"},
      {"h 'am/pm'", "14 am/pm"},
      {"zzz z", "045 45"},
      {"'yyyy' \"hh\" yyyy", "yyyy hh 2024"},
      {"'unclosed", "unclosed"},
      {"", "3/5/2024 2:07:09 PM"},
      {"c", "3/5/2024 2:07:09 PM"},
      {"ddddd", "3/5/2024"},
      {"dddddd", "Tuesday, March 5, 2024"},
      {"t|tt", "2:07 PM|2:07:09 PM"},
      {"Day", "5a24"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.Format, Now()), c.Result) << c.Format;

  // The slash and colon in a pattern stand for these two settings, so "yyyy:mm:dd" takes the time
  // separator even between date parts.
  DateSeparator = '-';
  TimeSeparator = '.';
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn:ss", Now()), "2024-03-05 14.07.09");
  EXPECT_EQ(FormatDateTime("yyyy:mm:dd", Now()), "2024.03.05");
  EXPECT_EQ(DateToStr(Now()), "3-5-2024");
}

TEST_F(SysUtilsTest, FormatDateTimeEdges) {
  EXPECT_EQ(FormatDateTime("c", EncodeDate(2024, 3, 5)), "3/5/2024");  // midnight: no time
  // On the 12-hour clock both midnight and noon show 12, so hour 0 needs a case of its own.
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(0, 5, 0, 0)), "12:05 am");
  EXPECT_EQ(FormatDateTime("h:nn am/pm", EncodeTime(12, 5, 0, 0)), "12:05 pm");
  EXPECT_EQ(FormatDateTime("hh", EncodeTime(0, 5, 0, 0)), "00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", -1.25), "1899-12-29");
  // A nested format that names itself stops expanding instead of recursing for ever.
  ShortDateFormat = "c|ddddd";
  // The bars add up as two levels: the outer expansion writes one, and the c and ddddd beside it
  // write one each before expansion stops.
  EXPECT_EQ(FormatDateTime("ddddd", EncodeDate(2024, 3, 5)), "|||");
  // Without an installed clock, Now is the machine's present time.
  SetNowFunction(nullptr);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

TEST(SysUtilsFileNames, Parts) {
  // Path keeps its trailing slash and Dir drops it, except for the root. Path and File joined give
  // back the name in every row. Only the last dot after the last slash starts an extension, so
  // "/a.d/b" has none, and a backslash is an ordinary character.
  struct Case {
    const char *Name, *Path, *Dir, *File, *Ext;
  } cases[] = {
      {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
      {"c.txt", "", "", "c.txt", ".txt"},
      {"/c.txt", "/", "/", "c.txt", ".txt"},
      {"/a.d/b", "/a.d/", "/a.d", "b", ""},
      {"/a/b/", "/a/b/", "/a/b", "", ""},
      {"x.tar.gz", "", "", "x.tar.gz", ".gz"},
      {"", "", "", "", ""},
      {"Help\\QMHelp.chm", "", "", "Help\\QMHelp.chm", ".chm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path);
    EXPECT_EQ(ExtractFileDir(c.Name), c.Dir);
    EXPECT_EQ(ExtractFileName(c.Name), c.File);
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext);
  }
  struct ExtCase {
    const char *Name, *Ext, *Result;
  } exts[] = {{"/a/b.cpp", ".h", "/a/b.h"},
              {"/a.d/b", ".h", "/a.d/b.h"},
              {"b.x", "", "b"},
              {"b", ".dfm", "b.dfm"}};
  for (const ExtCase& c : exts) EXPECT_EQ(ChangeFileExt(c.Name, c.Ext), c.Result) << c.Name;
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
  // An empty path turns into the root, and removing the delimiter from the root gives an empty
  // path, so callers have to treat both ends with care.
  EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "");
}

TEST(SysUtilsFileNames, ExpandFileName) {
  // Dot parts vanish, two dots drop the part before them but can't climb above the root, and
  // repeated slashes merge while a trailing one stays. Empty input stays empty instead of becoming
  // the current folder.
  struct Case {
    const char *Name, *Result;
  } cases[] = {
      {"/a/./b/../c", "/a/c"}, {"/a//b/", "/a/b/"}, {"/..", "/"},
      {"/a/..", "/"},          {"/", "/"},          {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandFileName(c.Name), c.Result) << c.Name;
  EXPECT_EQ(ExpandFileName("x/./y"), GetCurrentDir() + "/x/y");
  EXPECT_EQ(ExpandFileName("."), GetCurrentDir());
}

// Gives each test a path of its own under the temporary folder. The folder itself is not created,
// so a test must make it before calling Touch, which can't create missing parents.
class SysUtilsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    FRoot = ::testing::TempDir() + "qm_sysutils_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Clears anything a run that was cut short left behind, since the name is the same each time.
    std::filesystem::remove_all(FRoot);
  }
  void TearDown() override { std::filesystem::remove_all(FRoot); }
  void Touch(const String& name) { std::ofstream(name) << "x"; }
  String FRoot;
};

TEST_F(SysUtilsFiles, ExistenceCreationRenameAndDeletion) {
  const String dir = FRoot + "/a/b/c";
  EXPECT_FALSE(DirectoryExists(dir));
  EXPECT_TRUE(ForceDirectories(dir + "/"));
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_TRUE(ForceDirectories(dir));  // already there

  const String file = dir + "/f.txt", other = dir + "/g.txt";
  Touch(file);
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(DirectoryExists(file));
  EXPECT_FALSE(ForceDirectories(file + "/sub"));  // a file stands in the way

  Touch(other);
  // A POSIX rename would silently replace the target, so this refusal depends on a check before
  // it. Once the target is deleted, the same rename succeeds.
  EXPECT_FALSE(RenameFile(file, other));  // the target exists
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(DeleteFile(other));
  EXPECT_TRUE(RenameFile(file, other));
  EXPECT_FALSE(FileExists(file));
  EXPECT_TRUE(FileExists(other));
  EXPECT_FALSE(RenameFile(file, dir + "/h.txt"));  // the source is gone

  EXPECT_FALSE(DeleteFile(dir));  // never a folder
  EXPECT_TRUE(DirectoryExists(dir));
  EXPECT_FALSE(DeleteFile(file));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(DirectoryExists(""));
  // An empty name raises, unlike the blocked path above, which only returns false.
  EXPECT_EQ(MessageOf<EInOutError>([] { ForceDirectories(""); }), "Unable to create directory");
  EXPECT_FALSE(GetCurrentDir().empty());
}

}  // namespace
