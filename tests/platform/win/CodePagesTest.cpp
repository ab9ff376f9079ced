#include "win/Windows.h"

#include <gtest/gtest.h>

namespace {
std::u16string Units(std::initializer_list<unsigned> units) {
  std::u16string s;
  for (unsigned u : units) s.push_back(static_cast<char16_t>(u));
  return s;
}
}  // namespace

TEST(CodePages, Utf8AndUtf16RoundTripWithoutLoss) {
  struct Row {
    std::string Utf8;
    std::u16string Utf16;
  };
  const Row rows[] = {
      {"", Units({})},
      {"FileVersion", Units({'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n'})},
      {std::string("a\0b", 3), Units({'a', 0, 'b'})},                // a zero is data
      {"\xC3\xA9", Units({0xE9})},                                  // U+00E9
      {"\xE8\xAE\xBE\xE7\xBD\xAE", Units({0x8BBE, 0x7F6E})},        // 设置
      {"\xED\x9F\xBF", Units({0xD7FF})},                            // just below the surrogates
      {"\xEE\x80\x80", Units({0xE000})},                            // just above them
      {"\xEF\xBF\xBF", Units({0xFFFF})},
      {"\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},                // U+1F600, a pair
      {"\xF4\x8F\xBF\xBF", Units({0xDBFF, 0xDFFF})},                // U+10FFFF, the last
      {"x\xF0\x90\x80\x80y", Units({'x', 0xD800, 0xDC00, 'y'})},    // U+10000, the first pair
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Utf8);
    EXPECT_EQ(Windows::Utf8ToUtf16(r.Utf8), r.Utf16);
    EXPECT_EQ(Windows::Utf16ToUtf8(r.Utf16), r.Utf8);
  }
}

TEST(CodePages, IllFormedUtf8IsRejectedAtItsOffset) {
  struct Row {
    std::string Text;
    std::size_t At;
  };
  const Row rows[] = {
      {"a\x80", 1},                 // a continuation byte without a lead
      {"\xC0\x80", 0},              // overlong zero
      {"\xC1\xBF", 0},              // overlong
      {"\xE0\x80\xAF", 0},          // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", 0},      // overlong four-byte form
      {"\xED\xA0\x80", 0},          // an encoded surrogate
      {"\xF4\x90\x80\x80", 0},      // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},      // no such lead byte
      {"\xFF", 0},
      {"ab\xE8\xAE", 2},            // cut short at the end
      {"\xE8\x41\x42", 0},          // a lead followed by ASCII
      {"ok\xF0\x9F\x98", 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.Text));
    std::u16string out = u"unchanged?";
    std::size_t at = 999;
    EXPECT_FALSE(Windows::TryUtf8ToUtf16(r.Text, out, &at));
    EXPECT_EQ(at, r.At);
    EXPECT_TRUE(out.empty());
    try {
      Windows::Utf8ToUtf16(r.Text);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid UTF-8 sequence at byte " + std::to_string(r.At));
    }
  }
}

TEST(CodePages, UnpairedSurrogatesAreRejectedAtTheirOffset) {
  struct Row {
    std::u16string Text;
    std::size_t At;
  };
  const Row rows[] = {
      {Units({0xD800}), 0},
      {Units({'a', 0xDC00}), 1},          // a low surrogate alone
      {Units({0xD83D, 'x'}), 0},          // a high surrogate followed by no low one
      {Units({0xDE00, 0xD83D}), 0},       // the pair in the wrong order
      {Units({'a', 'b', 0xD83D}), 2},     // a high surrogate at the end
  };
  for (const Row& r : rows) {
    String out;
    std::size_t at = 999;
    EXPECT_FALSE(Windows::TryUtf16ToUtf8(r.Text, out, &at));
    EXPECT_EQ(at, r.At);
    EXPECT_THROW(Windows::Utf16ToUtf8(r.Text), EConvertError);
  }
}

TEST(CodePages, TheAnsiCodePageIsUtf8AndHasNoLeadBytes) {
  EXPECT_EQ(Windows::GetACP(), CP_UTF8);
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(Windows::IsDBCSLeadByte(static_cast<Byte>(b))) << b;
}

TEST(Paths, AShortPathIsThePathItself) {
  const String path = "/home/u/My Project/" + String(300, 'x') + ".rc";
  EXPECT_EQ(Windows::GetShortPathName(path), path);
}
