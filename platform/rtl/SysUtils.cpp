/*
 * Implements string, number, date-time and file-name helpers on byte strings, with positions
 * counted from 1 and 0 meaning "not found". Numbers become text by splitting a double into decimal
 * digits, rounding those digits and laying them out, while Format, FormatFloat and FormatDateTime
 * are small interpreters that walk a format string. Text becomes numbers through parsers that
 * return bool, and the raising and default-taking variants wrap them. Date-times are first split
 * into calendar fields, which the date interpreter then reads. The separators, date formats and
 * AM/PM texts are changeable globals that take effect at the next call.
 */
#include "rtl/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace SysUtils {

// TextToFloat accepts this same character, so text written under one setting may not read back
// under another: "1,5" parses while it is ',' and fails while it is '.'.
char DecimalSeparator = '.';
char ThousandSeparator = ',';
char DateSeparator = '/';
char TimeSeparator = ':';
// AppendDateTime expands these four for format letters: "c" and "ddddd" use the short date,
// "dddddd" the long date, "t" the short time, and "tt" and the time part of "c" the long time.
String ShortDateFormat = "m/d/yyyy";
String LongDateFormat = "dddd, mmmm d, yyyy";
String ShortTimeFormat = "h:nn AMPM";
String LongTimeFormat = "h:nn:ss AMPM";
String TimeAMString = "AM";
String TimePMString = "PM";

}  // namespace SysUtils

namespace {

using namespace SysUtils;

// Control characters count as blanks along with the space. The cast matters where char is signed:
// without it the bytes of UTF-8 letters would be negative and be trimmed away.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}
char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
int Sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Reduces the result of compare, whose size is unspecified, to -1, 0 or 1.
int CompareBytes(const String& a, const String& b) {
  return Sign(a.compare(b));
}

// Simple case pairs of the two-byte UTF-8 range (U+0080..U+07FF), given by their upper-case
// letters: either a block that maps by a fixed distance, or a block of alternating pairs (an
// upper-case letter at an even distance from `First`, its lower-case letter right after it).
struct TCaseRange {
  // With a fixed distance both bounds are upper-case letters. With alternating pairs Last is the
  // lower-case letter of the final pair, so 0x0100..0x012F holds 24 pairs.
  char32_t First, Last;
  int Delta;  // upper + Delta = lower; 0 for alternating pairs
};
// The ranges must not overlap, since the first match wins, and both letters of a pair must lie in
// 0x80..0x7FF, because MapCase writes the result back into the same two bytes.
constexpr TCaseRange CaseRanges[] = {
    {0x00C0, 0x00D6, 0x20}, {0x00D8, 0x00DE, 0x20}, {0x0178, 0x0178, 0x00FF - 0x0178},
    {0x0100, 0x012F, 0},    {0x0132, 0x0137, 0},    {0x0139, 0x0148, 0},
    {0x014A, 0x0177, 0},    {0x0179, 0x017E, 0},    {0x0386, 0x0386, 0x26},
    {0x0388, 0x038A, 0x25}, {0x038C, 0x038C, 0x40}, {0x038E, 0x038F, 0x3F},
    {0x0391, 0x03A1, 0x20}, {0x03A3, 0x03AB, 0x20}, {0x0400, 0x040F, 0x50},
    {0x0410, 0x042F, 0x20}, {0x0460, 0x0481, 0},    {0x048A, 0x04BF, 0},
    {0x04C0, 0x04C0, 0x0F}, {0x04C1, 0x04CE, 0},    {0x04D0, 0x052F, 0},
};

// 0x0410 lies in a block with distance 0x20 and gives 0x0430. 0x0139 is at distance 0 in an
// alternating block and gives 0x013A, while 0x013A itself, at distance 1, stays.
char32_t ToLowerCp(char32_t c) {
  for (const TCaseRange& r : CaseRanges) {
    if (c < r.First || c > r.Last) continue;
    if (r.Delta != 0) return static_cast<char32_t>(static_cast<int>(c) + r.Delta);
    return (c - r.First) % 2 == 0 ? c + 1 : c;
  }
  return c;
}

// Runs the table backwards: First and Last shifted by Delta bound the lower-case block. The entry
// for 0x0178 shifts to 0x00FF, so 0x00FF finds its upper-case letter below the alternating blocks.
char32_t ToUpperCp(char32_t c) {
  for (const TCaseRange& r : CaseRanges) {
    if (r.Delta != 0) {
      auto lo = static_cast<char32_t>(static_cast<int>(r.First) + r.Delta);
      auto hi = static_cast<char32_t>(static_cast<int>(r.Last) + r.Delta);
      if (c >= lo && c <= hi) return static_cast<char32_t>(static_cast<int>(c) - r.Delta);
    } else if (c > r.First && c <= r.Last + 1 && (c - r.First) % 2 == 1) {
      return c - 1;
    }
  }
  return c;
}

// Replaces bytes in place, so the result has the length of the input; StringReplace and
// AnsiCompareStr rely on that to use one index in both strings. Sequences of three or four bytes
// and malformed bytes pass through unchanged.
String MapCase(const String& s, bool upper) {
  String out = s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b < 0x80) {
      out[i] = upper ? AsciiUpper(out[i]) : AsciiLower(out[i]);
    } else if ((b & 0xE0) == 0xC0 && i + 1 < out.size() &&
               (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) {
      // The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9; its upper case 0xC9 is written back as C3 89.
      char32_t cp =
          (static_cast<char32_t>(b & 0x1F) << 6) | (static_cast<unsigned char>(out[i + 1]) & 0x3F);
      if (cp >= 0x80) {  // an overlong form is no letter: left alone
        char32_t m = upper ? ToUpperCp(cp) : ToLowerCp(cp);
        out[i] = static_cast<char>(0xC0 | (m >> 6));
        out[i + 1] = static_cast<char>(0x80 | (m & 0x3F));
      }
      ++i;
    }
  }
  return out;
}

// The message is built by Format, whose own errors come back here, so fmt must itself be a valid
// format with one place for a string.
[[noreturn]] void RaiseConvert(const char* fmt, const String& arg) {
  throw EConvertError(Format(fmt, {arg}));
}

// Text to a signed integer of type T, the class library's way (see the header).
template <class T>
bool ParseInteger(const String& s, T& out) {
  using U = std::make_unsigned_t<T>;
  // Leading blanks are skipped but trailing ones are not: " 12" parses and "12 " fails at the
  // space. The result is stored on success alone.
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && IsBlank(s[i])) ++i;
  bool negative = false;
  // The sign comes before a hex prefix, so "-$10" gives -16.
  if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Refuses text with no digits left after blanks, sign and prefix, such as "", "-", "$" or "0x".
  if (i == n) return false;
  U v = 0;
  if (hex) {
    for (; i < n; ++i) {
      char c = AsciiUpper(s[i]);
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      // A larger v would lose its top bits when multiplied by 16. The test is against the unsigned
      // range, so for 32 bits "$FFFFFFFF" is accepted and turns into -1 in the final cast.
      if (d < 0 || v > (std::numeric_limits<U>::max() >> 4)) return false;
      v = static_cast<U>(v * 16 + static_cast<U>(d));
    }
  } else {
    // The negative side reaches one further than the positive one: 2147483648 against 2147483647
    // for 32 bits.
    const U limit = static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    for (; i < n; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      auto d = static_cast<U>(s[i] - '0');
      // Tests before multiplying, so v * 10 + d cannot pass the limit. With v = 214748364 and d =
      // 8 the bound is 214748363 for a positive number, which fails, and 214748364 for a negative
      // one, which passes.
      if (v > (limit - d) / 10) return false;
      v = static_cast<U>(v * 10 + d);
    }
  }
  // Negates in the unsigned type, where wrapping is defined; the lowest value of T has no positive
  // counterpart to negate.
  out = static_cast<T>(negative ? static_cast<U>(U(0) - v) : v);
  return true;
}

// The digit count is a minimum, capped at 64: 255 with 4 digits gives "00FF", while a longer
// number is not cut.
String HexDigits(std::uint64_t v, int digits) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  String s(buf, r.ptr);
  for (char& c : s) c = AsciiUpper(c);
  if (digits > 64) digits = 64;
  if (static_cast<int>(s.size()) < digits)
    s.insert(0, static_cast<std::size_t>(digits) - s.size(), '0');
  return s;
}

// ---------------------------------------------------------------------------------------------
// Decimal digits of a double: value = 0.Digits × 10^Exponent, Digits without trailing zeros
// ("" for zero). The digits are the value's 17 significant ones, then rounded half up at the
// position asked for, as the class library rounds its decimal digits.
struct TDecimal {
  // Can stay true when Digits is empty, for -0.0 or after rounding to nothing, so the formatters
  // also look at Digits before writing a minus.
  bool Negative = false;
  String Digits;
  // 123.45 is held as "12345" with exponent 3, and 0.05 as "5" with exponent -1. A positive
  // exponent is thus the number of integer digits.
  int Exponent = 0;
};

// Brings the number to its one normal form. Trailing zeros carry no value behind the implied
// point, and zero gets exponent 0 so that later tests on Exponent treat it as a small number.
void StripZeros(TDecimal& d) {
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d.Exponent = 0;
}

TDecimal Decompose(double v) {
  TDecimal d;
  d.Negative = std::signbit(v);
  if (v == 0) return d;
  char buf[64];
  // A precision of 16 counts the digits after the point, which makes 17 with the one before it.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 16);
  String text(buf, r.ptr);  // "d.dddddddddddddddde±xx"
  std::size_t e = text.find('e');
  d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
  // The text has one digit before the point and the record has none, hence the + 1:
  // "1.2345...e+02" becomes exponent 3.
  d.Exponent = std::stoi(text.substr(e + 1)) + 1;
  StripZeros(d);
  return d;
}

// Keeps `n` significant digits (none when n <= 0), rounding half up.
void RoundTo(TDecimal& d, int n) {
  // The digits past the end are zeros, so there is nothing to round.
  if (n >= static_cast<int>(d.Digits.size())) return;
  // The rounding place lies more than one place above the first digit, so the value vanishes:
  // 0.004 kept to one decimal asks for -2 + 1 = -1 digits.
  if (n < 0) {
    d.Digits.clear();
    StripZeros(d);
    return;
  }
  // With n = 0 the first digit itself decides. 0.006 to two decimals has exponent -2, so n is 0;
  // the '6' rounds up, and the carry below makes it "1" with exponent -1, which is 0.01.
  bool up = d.Digits[static_cast<std::size_t>(n)] >= '5';
  d.Digits.resize(static_cast<std::size_t>(n));
  if (up) {
    int k = n - 1;
    while (k >= 0 && d.Digits[static_cast<std::size_t>(k)] == '9')
      d.Digits[static_cast<std::size_t>(k--)] = '0';
    if (k >= 0) {
      ++d.Digits[static_cast<std::size_t>(k)];
    } else {
      // The carry ran past the first digit, so the number gains a place: 9.99 to two digits turns
      // "99" into "00", then "100" with exponent 2, which is 10.
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  StripZeros(d);
}

String SpecialText(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// The integer digits of d ("0" when it has none) and exactly `frac` digits after the point.
String IntegerDigits(const TDecimal& d) {
  if (d.Exponent <= 0 || d.Digits.empty()) return "0";
  String s;
  // Places past the stored digits are the zeros that StripZeros took away: "12" with exponent 4
  // gives "1200".
  for (int k = 0; k < d.Exponent; ++k)
    s += k < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(k)] : '0';
  return s;
}
String FractionDigits(const TDecimal& d, int frac) {
  String s;
  for (int j = 0; j < frac; ++j) {
    // p is negative for the zeros between the point and the first digit. For 0.05 the exponent is
    // -1, so the places read p = -1, a '0', and then p = 0, the '5'.
    int p = d.Exponent + j;
    s += p >= 0 && p < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(p)]
                                                         : '0';
  }
  return s;
}

String GroupThousands(const String& digits) {
  String out;
  const std::size_t n = digits.size();
  for (std::size_t k = 0; k < n; ++k) {
    out += digits[k];
    // Grouping depends on the digits still to come: in "1234567" separators follow the '1' with 6
    // left and the '4' with 3 left.
    std::size_t left = n - 1 - k;
    if (left > 0 && left % 3 == 0) out += ThousandSeparator;
  }
  return out;
}

// Pads to at least minDigits, at most 4, without cutting: 5 with three digits and a plus sign
// gives "+005", and -5 with none gives "-5".
String ExponentText(int e, int minDigits, bool plusSign) {
  String s = std::to_string(e < 0 ? -e : e);
  if (minDigits > 4) minDigits = 4;
  if (static_cast<int>(s.size()) < minDigits)
    s.insert(0, static_cast<std::size_t>(minDigits) - s.size(), '0');
  return String(e < 0 ? "-" : plusSign ? "+" : "") + s;
}

// Precision must be at least 1; the callers clamp it or pass 15.
String FormatGeneral(double v, int precision, int expDigits) {
  TDecimal d = Decompose(v);
  RoundTo(d, precision);
  if (d.Digits.empty()) return "0";
  String out = d.Negative ? "-" : "";
  // Read after rounding, because a carry can raise the exponent and so change the layout chosen
  // below.
  const int x = d.Exponent;
  // Goes scientific when there are more integer digits than the precision holds or the value is
  // below 0.0001. 0.0001 has exponent -3 and stays plain, while 0.00001 has -4 and becomes "1E-5".
  if (x > precision || x < -3) {
    out += d.Digits[0];
    if (d.Digits.size() > 1) out += DecimalSeparator + d.Digits.substr(1);
    out += 'E' + ExponentText(x - 1, expDigits, false);
  } else if (x <= 0) {
    out += '0';
    out += DecimalSeparator;
    // The zeros between the point and the first digit: 0.05 has x = -1 and gets one, for "0.05".
    out += String(static_cast<std::size_t>(-x), '0') + d.Digits;
  } else {
    out += IntegerDigits(d);
    if (static_cast<int>(d.Digits.size()) > x)
      out += DecimalSeparator + d.Digits.substr(static_cast<std::size_t>(x));
  }
  return out;
}

String FormatExponent(double v, int precision, int expDigits) {
  TDecimal d = Decompose(v);
  RoundTo(d, precision);
  String digits = d.Digits;
  // Puts back the zeros that rounding stripped, so the mantissa has exactly `precision` digits:
  // 1.5 with precision 4 gives "1.500E+0". It also supplies the digits of a zero, and precision
  // must be at least 1 for digits[0] to exist.
  digits.resize(static_cast<std::size_t>(precision), '0');
  String out = d.Negative && !d.Digits.empty() ? "-" : "";
  out += digits[0];
  if (precision > 1) out += DecimalSeparator + digits.substr(1);
  out += 'E' + ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, expDigits, true);
  return out;
}

String FormatFixed(double v, int precision, int decimals, bool thousands) {
  TDecimal d = Decompose(v);
  // With more integer digits than the precision covers, the fixed form would show made-up zeros.
  // At precision 15, 1E15 has 16 integer digits and is written as "1.00000000000000E+15".
  if (d.Exponent > precision) return FormatExponent(v, precision, 0);
  // Significant digits are the integer digits plus the decimals: 1234.567 with two decimals keeps
  // 4 + 2 = 6 and gives "1234.57".
  RoundTo(d, d.Exponent + decimals);
  // A negative value that rounds to nothing loses its sign: -0.001 with two decimals is "0.00".
  String out = d.Negative && !d.Digits.empty() ? "-" : "";
  String whole = IntegerDigits(d);
  out += thousands ? GroupThousands(whole) : whole;
  if (decimals > 0) out += DecimalSeparator + FractionDigits(d, decimals);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Format.
constexpr int FormatNumberLimit = 1 << 20;  // widths and precisions beyond this are malformed

// Interprets %[index:][-][width][.precision]type. Run copies plain text and passes each lone '%'
// to Specifier, which returns the position after the specifier. FArgIndex carries over from one
// specifier to the next, so arguments are used in order until an index moves it.
class TFormatter {
 public:
  TFormatter(const String& format, std::span<const TVarRec> args) : FFormat(format), FArgs(args) {}

  String Run() {
    String out;
    const std::size_t n = FFormat.size();
    std::size_t i = 0;
    while (i < n) {
      char c = FFormat[i];
      if (c != '%') {
        out += c;
        ++i;
      } else if (i + 1 < n && FFormat[i + 1] == '%') {
        out += '%';
        i += 2;
      } else {
        i = Specifier(i, out);
      }
    }
    return out;
  }

 private:
  [[noreturn]] void Invalid() const { RaiseConvert(RtlConsts::SInvalidFormat, FFormat); }

  // Reads a number or '*' at i; false when there is neither.
  bool Number(std::size_t& i, int& value) {
    // A star takes its number from the next argument, so width, precision and value consume
    // arguments in that order. Its value may be negative or large here; the range checks for width
    // and precision are in Specifier.
    if (i < FFormat.size() && FFormat[i] == '*') {
      ++i;
      const TVarRec& a = NextArg(i);
      if (a.Kind() != TVarRec::vtInteger) Invalid();
      value = static_cast<int>(a.AsInt64());
      return true;
    }
    if (i >= FFormat.size() || FFormat[i] < '0' || FFormat[i] > '9') return false;
    Int64 v = 0;
    while (i < FFormat.size() && FFormat[i] >= '0' && FFormat[i] <= '9') {
      v = v * 10 + (FFormat[i++] - '0');
      // Checked after each digit, so a long run of digits cannot overflow v.
      if (v > FormatNumberLimit) Invalid();
    }
    value = static_cast<int>(v);
    return true;
  }

  const TVarRec& NextArg(std::size_t specEnd) {
    // A negative index is possible when the index itself came from a star. The message quotes the
    // specifier from its '%' up to the point reached.
    if (FArgIndex < 0 || FArgIndex >= static_cast<int>(FArgs.size())) {
      String directive = FFormat.substr(FSpecStart, specEnd - FSpecStart);
      RaiseConvert(RtlConsts::SArgumentMissing, directive);
    }
    return FArgs[static_cast<std::size_t>(FArgIndex++)];
  }

  std::size_t Specifier(std::size_t i, String& out) {
    FSpecStart = i++;
    int a = 0;
    // The first number may be an index or a width, and just the ':' tells which: "%1:5d" takes
    // argument 1 with width 5, while "%5d" has width 5.
    bool haveNumber = Number(i, a);
    if (haveNumber && i < FFormat.size() && FFormat[i] == ':') {
      // Indexes count from 0 and the setting stays in force: "%1:s %s" writes argument 1 and then
      // argument 2.
      FArgIndex = a;
      ++i;
      haveNumber = false;
    }
    bool left = false;
    if (!haveNumber && i < FFormat.size() && FFormat[i] == '-') {
      left = true;
      ++i;
    }
    int width = 0;
    if (haveNumber)
      width = a;
    else
      Number(i, width);
    if (width < 0) {  // a negative width from '*' justifies left, as in C
      left = true;
      // The lowest int cannot be negated, so it is mapped to a width just over the limit, which
      // the next check refuses.
      width = width == std::numeric_limits<int>::min() ? FormatNumberLimit + 1 : -width;
    }
    if (width > FormatNumberLimit) Invalid();
    int precision = -1;
    if (i < FFormat.size() && FFormat[i] == '.') {
      ++i;
      // A point without a number means precision 0, while a negative one from a star counts as
      // none given.
      if (!Number(i, precision)) precision = 0;
      if (precision < 0) precision = -1;
      if (precision > FormatNumberLimit) Invalid();
    }
    if (i >= FFormat.size()) Invalid();
    char type = AsciiUpper(FFormat[i++]);
    // Fetched after the stars have taken theirs, so the value follows its width and precision in
    // the argument list.
    const TVarRec& arg = NextArg(i);
    String text = Convert(type, arg, precision);
    // Width is a minimum; longer text is not cut.
    if (width > static_cast<int>(text.size())) {
      String pad(static_cast<std::size_t>(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
    return i;
  }

  String Convert(char type, const TVarRec& arg, int precision) {
    const bool integral = arg.Kind() == TVarRec::vtInteger || arg.Kind() == TVarRec::vtInt64;
    switch (type) {
      case 'D': {
        if (!integral) Invalid();
        Int64 v = arg.AsInt64();
        // The magnitude is formed in unsigned arithmetic because the lowest Int64 has no positive
        // counterpart.
        std::uint64_t mag = v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v)
                                  : static_cast<std::uint64_t>(v);
        String digits = std::to_string(mag);
        if (precision > static_cast<int>(digits.size()))
          digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        return (v < 0 ? "-" : "") + digits;
      }
      case 'U':
      case 'X': {
        if (!integral) Invalid();
        // A 32-bit argument is narrowed first, so -1 prints as 4294967295 or FFFFFFFF and not as a
        // 64-bit number with the sign spread over it.
        std::uint64_t v = arg.Kind() == TVarRec::vtInteger
                              ? static_cast<std::uint32_t>(arg.AsInt64())
                              : static_cast<std::uint64_t>(arg.AsInt64());
        if (type == 'X') return HexDigits(v, precision);
        String digits = std::to_string(v);
        if (precision > static_cast<int>(digits.size()))
          digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
        return digits;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N': {
        // Integer arguments are refused here, not converted to floating point.
        if (arg.Kind() != TVarRec::vtExtended) Invalid();
        double v = arg.AsFloat();
        if (!std::isfinite(v)) return SpecialText(v);
        if (type == 'E')
          return FormatExponent(v, precision < 0 ? 15 : std::clamp(precision, 1, 17), 3);
        if (type == 'G')
          return FormatGeneral(v, precision < 0 ? 15 : std::clamp(precision, 1, 17), 0);
        return FormatFixed(v, 18, precision < 0 ? 2 : std::min(precision, 18), type == 'N');
      }
      case 'S': {
        String s;
        if (arg.Kind() == TVarRec::vtAnsiString)
          s = arg.AsString();
        else if (arg.Kind() == TVarRec::vtChar)
          s = String(1, static_cast<char>(arg.AsInt64()));
        else
          Invalid();
        // For strings the precision is a maximum length, counted in bytes.
        if (precision >= 0 && precision < static_cast<int>(s.size()))
          s.resize(static_cast<std::size_t>(precision));
        return s;
      }
      case 'P': {
        if (arg.Kind() != TVarRec::vtPointer) Invalid();
        // Padded to the full pointer size, which is 16 digits where pointers have 64 bits.
        return HexDigits(reinterpret_cast<std::uintptr_t>(arg.AsPointer()),
                         static_cast<int>(2 * sizeof(void*)));
      }
      default:
        Invalid();
    }
  }

  const String& FFormat;
  std::span<const TVarRec> FArgs;
  int FArgIndex = 0;
  std::size_t FSpecStart = 0;
};

// ---------------------------------------------------------------------------------------------
// FormatFloat: one section of a custom number format, analysed.
struct TFloatSection {
  String Text;
  int IntPlaceholders = 0;  // '0' and '#' before the point
  int IntZeros = 0;         // digits always written before the point (from the first '0')
  int FracZeros = 0;        // digits always written after the point (up to the last '0')
  int FracPlaces = 0;       // all placeholders after the point
  // Set by a ',' anywhere before the point; ApplySection places the separators by digit count, not
  // where the comma stands.
  bool Thousands = false;
  bool Scientific = false;
  // Zeros counted after the exponent mark: the least number of exponent digits, which ExponentText
  // caps at 4.
  int ExpDigits = 0;
};

// The section's characters, quoted text skipped, with their classification.
template <class Fn>
void WalkSection(const String& s, Fn&& fn) {
  // Calls fn once per plain character and once per quoted run, then with the quote mark as c and
  // the run's content as the third argument. That content is empty for '', so callers must test c
  // as well. An unclosed quote runs to the end of the section.
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'' || c == '"') {
      std::size_t close = s.find(c, i + 1);
      std::size_t end = close == String::npos ? s.size() : close;
      fn(i, c, s.substr(i + 1, end - i - 1));
      i = end;
    } else {
      fn(i, c, String());
    }
  }
}

// An 'E' without a sign after it is plain text, not an exponent.
bool IsExponentAt(const String& s, std::size_t i) {
  return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

TFloatSection AnalyseSection(const String& text) {
  TFloatSection f;
  f.Text = text;
  // For "#,##0.00" the walk finds four integer placeholders with the first '0' at index 3, so
  // IntZeros is 1, FracPlaces and FracZeros are 2 and Thousands is set.
  bool afterPoint = false, inExponent = false;
  int firstIntZero = -1, index = 0;
  WalkSection(text, [&](std::size_t i, char c, const String& quoted) {
    if (!quoted.empty() || c == '\'' || c == '"') return;
    if (inExponent) {
      if (c == '0') ++f.ExpDigits;
      return;
    }
    if (IsExponentAt(text, i) && !f.Scientific) {
      f.Scientific = true;
      inExponent = true;
      return;
    }
    if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      if (!afterPoint) f.Thousands = true;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++f.FracPlaces;
        // Moves up to the latest '0', so a '#' in front of it also gets a written digit: "0.0#0#"
        // has four places, of which three are fixed.
        if (c == '0') f.FracZeros = f.FracPlaces;
      } else {
        if (c == '0' && firstIntZero < 0) firstIntZero = index;
        ++index;
        ++f.IntPlaceholders;
      }
    }
  });
  // From the first '0' onwards each integer placeholder writes a digit: "#0##" gives 4 - 1 = 3, so
  // 5 comes out as "005".
  if (firstIntZero >= 0) f.IntZeros = f.IntPlaceholders - firstIntZero;
  return f;
}

// The sections of a custom number format, split at the ';' outside quotes.
std::vector<String> SplitSections(const String& format) {
  // Starts with one section, so callers may read sections[0] even for an empty format.
  std::vector<String> out(1);
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '\'' || c == '"') {
      std::size_t close = format.find(c, i + 1);
      std::size_t end = close == String::npos ? format.size() - 1 : close;
      // Keeps the quote marks, since WalkSection needs them later to tell quoted text from
      // placeholders.
      out.back() += format.substr(i, end - i + 1);
      i = end;
    } else if (c == ';') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Lays out the absolute value by the analysed section; the sign depends on withMinus alone. The
// digits are settled first, then the section text is walked once more and each placeholder takes
// its digit.
String ApplySection(const TFloatSection& f, double v, bool withMinus) {
  TDecimal d = Decompose(std::fabs(v));
  int exponent = 0;
  if (f.Scientific && !d.Digits.empty()) {
    const int lead = std::max(1, f.IntZeros);
    RoundTo(d, lead + f.FracPlaces);
    // Taken after rounding, so a carry counts. With "0.00E+00", 1234.5 rounds to "123" with
    // exponent 4 and gives 1.23E+03, and 9.996 rounds to 10 and gives 1.00E+01.
    exponent = d.Exponent - lead;
    d.Exponent = lead;
  } else {
    RoundTo(d, d.Exponent + f.FracPlaces);
  }
  String whole = IntegerDigits(d);
  // A lone zero is no digit to write, so "#.##" shows 0.5 as ".5"; the next step puts back the
  // zeros the section demands.
  if (whole == "0") whole.clear();
  if (static_cast<int>(whole.size()) < f.IntZeros)
    whole.insert(0, static_cast<std::size_t>(f.IntZeros) - whole.size(), '0');
  // Produces a digit for each place; the loop below then drops trailing zeros that stand at '#'
  // places, so "0.0##" shows 1.5 as "1.5".
  String frac = FractionDigits(d, f.FracPlaces);
  while (static_cast<int>(frac.size()) > f.FracZeros && frac.back() == '0') frac.pop_back();

  String out = withMinus && !d.Digits.empty() ? "-" : "";
  int placeholder = 0, fracIndex = 0;
  bool afterPoint = false, inExponent = false;
  std::size_t exponentAt = 0;  // the 'E' of the exponent; its sign follows it
  const int wholeLen = static_cast<int>(whole.size());
  // Takes the position counted from the right, which also equals the digits still to come and so
  // decides where a separator follows.
  auto emitDigit = [&](int fromRight) {
    out += whole[static_cast<std::size_t>(wholeLen - 1 - fromRight)];
    if (f.Thousands && fromRight > 0 && fromRight % 3 == 0) out += ThousandSeparator;
  };
  WalkSection(f.Text, [&](std::size_t i, char c, const String& quoted) {
    if (c == '\'' || c == '"') {
      out += quoted;
      return;
    }
    if (inExponent) {
      // ExponentText has already written the sign and the zeros, so both are skipped; other
      // characters of the section are copied.
      if (c != '0' && i != exponentAt + 1) out += c;
      return;
    }
    if (f.Scientific && IsExponentAt(f.Text, i)) {
      inExponent = true;
      exponentAt = i;
      out += c;
      out += ExponentText(exponent, f.ExpDigits, f.Text[i + 1] == '+');
      return;
    }
    if (c == '.') {
      // Without integer placeholders the integer digits still stand before the point.
      if (!afterPoint && f.IntPlaceholders == 0)
        for (int k = wholeLen - 1; k >= 0; --k) emitDigit(k);
      // The separator is left out when no fraction digit remains: "0.##" shows 2 as "2".
      if (!afterPoint && !frac.empty()) out += DecimalSeparator;
      afterPoint = true;
    } else if (c == ',') {
      // grouping is written with the digits
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        if (fracIndex < static_cast<int>(frac.size()))
          out += frac[static_cast<std::size_t>(fracIndex)];
        ++fracIndex;
      } else {
        // Placeholders take the integer digits from the right; the first takes any surplus.
        int fromRight = f.IntPlaceholders - 1 - placeholder;
        // Digits beyond the number of placeholders go out before the first one: "00-00" with 12345
        // writes the surplus '1', then "23-45".
        if (placeholder == 0)
          for (int k = wholeLen - 1; k > fromRight; --k) emitDigit(k);
        // A placeholder further left than the number reaches writes nothing; required zeros are
        // already part of `whole`.
        if (fromRight < wholeLen) emitDigit(fromRight);
        ++placeholder;
      }
    } else {
      out += c;
    }
  });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Dates. Days are counted from 1899-12-30; the civil calendar conversion is the proleptic
// Gregorian one.
constexpr Int64 DaysTo1970 = 25569;  // 1899-12-30 .. 1970-01-01
constexpr Int64 MinDay = -693593;    // 0001-01-01
constexpr Int64 MaxDay = 2958465;    // 9999-12-31

Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) {
  // Counts years from March, so January and February belong to the year before and the leap day
  // comes last.
  y -= m <= 2;
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Days from 1 March to the start of the month, by integer division: 0 for March, 155 / 5 = 31
  // for April, 308 / 5 = 61 for May.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. 1970-01-01 is year 1969 here: era 4, yoe 369 and doy 306
  // give 584388 + 135080 = 719468, which cancels and leaves DaysTo1970.
  return era * 146097 + static_cast<Int64>(doe) - 719468 + DaysTo1970;
}

// The inverse of DaysFromCivil, through the same March-based years and 400-year eras.
void CivilFromDays(Int64 days, int& y, int& m, int& d) {
  Int64 z = days - DaysTo1970 + 719468;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // The corrections take out the leap days before dividing. The last one keeps the final day of an
  // era in year 399: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year, so they belong to the next civil one.
  y = static_cast<int>(static_cast<Int64>(yoe) + era * 400 + (m <= 2));
}

// Splits a date-time into whole days and milliseconds of the day, rounded to the nearest
// millisecond; false outside years 1..9999 and for NaN.
bool SplitDateTime(TDateTime dt, Int64& days, int& msOfDay) {
  // Written as a negated <= so that NaN, for which comparisons are false, is refused too. It also
  // bounds the product that llround must hold.
  if (!(std::fabs(dt) <= static_cast<double>(MaxDay) + 1)) return false;
  // Rounds the magnitude before splitting it, so a time within half a millisecond of midnight
  // carries into the day count. The fraction is the time of day for negative values as well: -1.25
  // is day -1 at 06:00.
  const auto total = static_cast<Int64>(std::llround(std::fabs(dt) * MSecsPerDay));
  days = total / MSecsPerDay;
  msOfDay = static_cast<int>(total % MSecsPerDay);
  if (dt < 0) days = -days;
  return days >= MinDay && days <= MaxDay;
}

struct TDateFields {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0, DayOfWeek = 0;
};

// Returns zeros throughout when the value is out of range, so Month and DayOfWeek must be checked
// before they index a name table.
TDateFields Fields(TDateTime dt) {
  TDateFields f;
  Int64 days = 0;
  int ms = 0;
  if (!SplitDateTime(dt, days, ms)) return f;
  CivilFromDays(days, f.Year, f.Month, f.Day);
  f.Hour = ms / 3600000;
  f.Min = ms / 60000 % 60;
  f.Sec = ms / 1000 % 60;
  f.MSec = ms % 1000;
  // Day 0, 1899-12-30, was a Saturday and gives 7; Sunday is 1. The second remainder repairs the
  // negative one of earlier days: day -8 gives -2, then 5, then 6 for Friday.
  f.DayOfWeek = static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
  return f;
}

String Padded(int v, int width) {
  String s = std::to_string(v);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

bool StartsNoCase(const String& s, std::size_t i, const char* word) {
  // The word ends at its NUL; text that runs out before it is no match.
  for (std::size_t k = 0; word[k]; ++k)
    if (i + k >= s.size() || AsciiUpper(s[i + k]) != AsciiUpper(word[k])) return false;
  return true;
}

// Whether the hour token ending before `i` counts 1..12: an am/pm token follows before the next
// hour token, quoted text aside. The search stops at the first unquoted 'a'.
bool TwelveHour(const String& format, std::size_t i) {
  bool quoted = false;
  for (; i < format.size(); ++i) {
    char c = format[i];
    if (c == '\'' || c == '"') {
      quoted = !quoted;
    } else if (!quoted && (c == 'h' || c == 'H')) {
      return false;
    } else if (!quoted && (c == 'a' || c == 'A')) {
      return StartsNoCase(format, i, "am/pm") || StartsNoCase(format, i, "a/p") ||
             StartsNoCase(format, i, "ampm");
    }
  }
  return false;
}

constexpr int DateFormatDepth = 2;  // nested formats (c, ddddd, t, ...) expand this deep only

void AppendDateTime(String& out, const String& format, TDateTime dt, const TDateFields& f,
                    int depth) {
  // Makes an 'm' after an hour token mean minutes. Literals and separators leave it alone, so the
  // "mm" in "hh:mm" still sees the 'H', while in "hh:nn mm" it sees 'N' and writes the month.
  char last = 0;  // the letter of the last date or time token
  std::size_t i = 0;
  const std::size_t n = format.size();
  auto nested = [&](const String& sub) {
    // Without the depth check a ShortDateFormat of "c" would expand itself without end.
    if (depth < DateFormatDepth) AppendDateTime(out, sub, dt, f, depth + 1);
  };
  while (i < n) {
    const char c = format[i];
    const char u = AsciiUpper(c);
    std::size_t count = 1;
    while (i + count < n && AsciiUpper(format[i + count]) == u) ++count;
    switch (u) {
      case '\'':
      case '"': {
        std::size_t close = format.find(c, i + 1);
        std::size_t end = close == String::npos ? n : close;
        out += format.substr(i + 1, end - i - 1);
        // Goes on after the closing quote; an unclosed one takes the rest of the format.
        i = end == n ? n : end + 1;
        continue;
      }
      case '/':
        out += DateSeparator;
        i += 1;
        continue;
      case ':':
        out += TimeSeparator;
        i += 1;
        continue;
      case 'C':
        nested(ShortDateFormat);
        // At midnight "c" writes the date alone. Milliseconds do not count here.
        if (f.Hour != 0 || f.Min != 0 || f.Sec != 0) {
          out += ' ';
          nested(LongTimeFormat);
        }
        break;
      case 'Y':
        out += count <= 2 ? Padded(f.Year % 100, 2) : Padded(f.Year, 4);
        break;
      case 'M':
        // Minutes after an hour, else the month: up to two letters give the number, three the
        // short name and more the long name.
        if (last == 'H')
          out += Padded(f.Min, count >= 2 ? 2 : 1);
        else if (count <= 2)
          out += Padded(f.Month, static_cast<int>(count));
        else if (f.Month >= 1)
          out += (count == 3 ? ShortMonthNames : LongMonthNames)[f.Month - 1];
        break;
      case 'D':
        if (count <= 2)
          out += Padded(f.Day, static_cast<int>(count));
        else if (count <= 4 && f.DayOfWeek >= 1)
          out += (count == 3 ? ShortDayNames : LongDayNames)[f.DayOfWeek - 1];
        else if (count == 5)
          nested(ShortDateFormat);
        else if (count > 5)
          nested(LongDateFormat);
        break;
      case 'H': {
        int h = f.Hour;
        // 0 becomes 12, 13 becomes 1, and 12 stays.
        if (TwelveHour(format, i + count)) h = h == 0 ? 12 : h > 12 ? h - 12 : h;
        out += Padded(h, count >= 2 ? 2 : 1);
        break;
      }
      case 'N':
        out += Padded(f.Min, count >= 2 ? 2 : 1);
        break;
      case 'S':
        out += Padded(f.Sec, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        // 7 milliseconds are "7" for a single 'z' and "007" for two or more.
        out += Padded(f.MSec, count >= 2 ? 3 : 1);
        break;
      case 'T':
        nested(count == 1 ? ShortTimeFormat : LongTimeFormat);
        break;
      case 'A': {
        const bool pm = f.Hour >= 12;
        if (StartsNoCase(format, i, "am/pm")) {
          // Copies the half from the format itself, so its letter case is kept: at 15:00 "am/pm"
          // writes "pm" and "AM/PM" writes "PM". The "ampm" form uses the global texts instead.
          out += format.substr(pm ? i + 3 : i, 2);
          i += 5;
        } else if (StartsNoCase(format, i, "a/p")) {
          out += format[pm ? i + 2 : i];
          i += 3;
        } else if (StartsNoCase(format, i, "ampm")) {
          out += pm ? TimePMString : TimeAMString;
          i += 4;
        } else {
          out += c;
          i += 1;
        }
        continue;
      }
      default:
        out += c;
        i += 1;
        continue;
    }
    // Reached just by the cases that break; those that continue have moved i themselves and leave
    // `last` alone.
    last = u;
    i += count;
  }
}

TDateTime SystemNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  TDateTime d = 0, tod = 0;
  TryEncodeDate(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1),
                static_cast<Word>(tm.tm_mday), d);
  // Seconds are held to 59 because TryEncodeTime refuses a leap second's 60, which would leave the
  // time of day at 0.
  TryEncodeTime(static_cast<Word>(tm.tm_hour), static_cast<Word>(tm.tm_min),
                static_cast<Word>(std::min(tm.tm_sec, 59)), static_cast<Word>(ms < 0 ? 0 : ms),
                tod);
  return d + tod;
}

// A static inside a function is built at first use, so it can be reached while other globals are
// still being initialised.
TNowFunction& NowFunction() {
  static TNowFunction f;
  return f;
}

}  // namespace

namespace SysUtils {

// Changes ASCII letters alone and leaves UTF-8 bytes untouched; the Ansi variants also map
// two-byte letters through CaseRanges.
String UpperCase(const String& s) {
  String r = s;
  for (char& c : r) c = AsciiUpper(c);
  return r;
}
String LowerCase(const String& s) {
  String r = s;
  for (char& c : r) c = AsciiLower(c);
  return r;
}
String AnsiUpperCase(const String& s) {
  return MapCase(s, true);
}
String AnsiLowerCase(const String& s) {
  return MapCase(s, false);
}

int CompareStr(const String& a, const String& b) {
  return CompareBytes(a, b);
}
int CompareText(const String& a, const String& b) {
  return CompareBytes(UpperCase(a), UpperCase(b));
}
bool SameText(const String& a, const String& b) {
  // Unequal lengths settle it early, which holds because the ASCII mapping keeps lengths.
  return a.size() == b.size() && CompareText(a, b) == 0;
}
// Compares lower-case forms where CompareText compares upper-case ones, so the order of '_'
// differs: it sorts before "a" here and after "a" there.
int AnsiCompareText(const String& a, const String& b) {
  return CompareBytes(AnsiLowerCase(a), AnsiLowerCase(b));
}
int AnsiCompareStr(const String& a, const String& b) {
  const String la = AnsiLowerCase(a);
  int r = CompareBytes(la, AnsiLowerCase(b));
  if (r != 0) return r;
  // The texts differ in case at most, so the first differing byte decides, and the lower-case form
  // comes first: "a" against "A" gives -1.
  for (std::size_t i = 0; i < a.size(); ++i)  // same length: the mapping keeps lengths
    if (a[i] != b[i]) return a[i] == la[i] ? -1 : 1;
  return 0;
}
bool AnsiSameText(const String& a, const String& b) {
  return AnsiCompareText(a, b) == 0;
}
bool AnsiSameStr(const String& a, const String& b) {
  return a == b;
}

String Trim(const String& s) {
  return TrimRight(TrimLeft(s));
}
String TrimLeft(const String& s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return s.substr(b);
}
String TrimRight(const String& s) {
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return s.substr(0, e);
}

int Pos(const String& sub, const String& s) {
  // find would report an empty text at the start, which would come out as position 1.
  if (sub.empty()) return 0;
  std::size_t p = s.find(sub);
  return p == String::npos ? 0 : static_cast<int>(p) + 1;
}

String Copy(const String& s, int index, int count) {
  const auto len = static_cast<Int64>(s.size());
  // An index below 1 is moved to the start without shortening count: Copy("abc", -1, 2) is "ab".
  // The Int64 arithmetic lets count be as large as an Integer holds, to mean "the rest".
  Int64 start = index < 1 ? 0 : Int64{index} - 1;
  if (count < 1 || start >= len) return String();
  Int64 n = std::min<Int64>(count, len - start);
  return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(n));
}

void Delete(String& s, int index, int count) {
  const auto len = static_cast<Int64>(s.size());
  // Unlike Copy, an index outside the string deletes nothing.
  if (index < 1 || index > len || count < 1) return;
  Int64 start = Int64{index} - 1;
  s.erase(static_cast<std::size_t>(start),
          static_cast<std::size_t>(std::min<Int64>(count, len - start)));
}

void Insert(const String& source, String& s, int index) {
  // Positions outside the string are moved to its nearer end, so 0 puts the text in front and a
  // large index appends.
  Int64 at = std::clamp<Int64>(Int64{index} - 1, 0, static_cast<Int64>(s.size()));
  s.insert(static_cast<std::size_t>(at), source);
}

String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags) {
  // An empty pattern would match without moving `from`, and the loop would not end.
  if (oldPattern.empty()) return s;
  const bool ignoreCase = flags.Contains(rfIgnoreCase);
  // The search runs in a mapped copy while the output is taken from s; one index fits both since
  // the mapping keeps lengths.
  const String haystack = ignoreCase ? AnsiUpperCase(s) : s;
  const String needle = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  String out;
  std::size_t from = 0;
  while (true) {
    std::size_t hit = haystack.find(needle, from);
    if (hit == String::npos) break;
    out.append(s, from, hit - from);
    out += newPattern;
    // Goes on behind the match in the source, so replacement text is not searched again: "aa" to
    // "a" turns "aaaa" into "aa".
    from = hit + needle.size();
    if (!flags.Contains(rfReplaceAll)) break;
  }
  out.append(s, from, String::npos);
  return out;
}

String StringOfChar(char ch, int count) {
  return count < 1 ? String() : String(static_cast<std::size_t>(count), ch);
}

bool IsDelimiter(const String& delimiters, const String& s, int index) {
  if (index < 1 || index > static_cast<int>(s.size())) return false;
  return delimiters.find(s[static_cast<std::size_t>(index) - 1]) != String::npos;
}

int LastDelimiter(const String& delimiters, const String& s) {
  std::size_t p = s.find_last_of(delimiters);
  return p == String::npos ? 0 : static_cast<int>(p) + 1;
}

String QuotedStr(const String& s) {
  return AnsiQuotedStr(s, '\'');
}

String AnsiQuotedStr(const String& s, char quote) {
  String out(1, quote);
  for (char c : s) {
    out += c;
    // A quote inside the text is doubled, so it's becomes 'it''s'.
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

// Reads one quoted run from NUL-terminated text and moves src past its closing quote, or to the
// NUL when there is none. A doubled quote stands for one. If src does not start with the quote, it
// stays put and the result is empty.
String AnsiExtractQuotedStr(const char*& src, char quote) {
  if (!src || *src != quote || quote == '\0') return String();
  const char* p = src + 1;
  String out;
  while (*p) {
    if (*p == quote) {
      if (p[1] != quote) {
        ++p;
        break;
      }
      ++p;
    }
    out += *p++;
  }
  src = p;
  return out;
}

String AnsiDequotedStr(const String& s, char quote) {
  // Text not enclosed in quotes, or a single quote character alone, comes back unchanged.
  if (s.size() < 2 || s.front() != quote || s.back() != quote) return s;
  const char* p = s.c_str();
  return AnsiExtractQuotedStr(p, quote);
}

String IntToStr(Integer v) {
  return std::to_string(v);
}
String IntToStr(Int64 v) {
  return std::to_string(v);
}
String IntToHex(Integer v, int digits) {
  // The step through 32 bits keeps -1 at "FFFFFFFF"; widening it directly would give sixteen
  // digits.
  return HexDigits(static_cast<std::uint32_t>(v), digits);
}
String IntToHex(Int64 v, int digits) {
  return HexDigits(static_cast<std::uint64_t>(v), digits);
}

bool TryStrToInt(const String& s, Integer& out) {
  return ParseInteger(s, out);
}
Integer StrToInt(const String& s) {
  Integer v = 0;
  if (!ParseInteger(s, v)) RaiseConvert(RtlConsts::SInvalidInteger, s);
  return v;
}
Integer StrToIntDef(const String& s, Integer def) {
  Integer v = 0;
  return ParseInteger(s, v) ? v : def;
}
bool TryStrToInt64(const String& s, Int64& out) {
  return ParseInteger(s, out);
}
Int64 StrToInt64(const String& s) {
  Int64 v = 0;
  if (!ParseInteger(s, v)) RaiseConvert(RtlConsts::SInvalidInteger, s);
  return v;
}
Int64 StrToInt64Def(const String& s, Int64 def) {
  Int64 v = 0;
  return ParseInteger(s, v) ? v : def;
}

bool TextToFloat(const String& s, double& value) {
  // Trims both ends, unlike the integer parser, which refuses trailing blanks.
  const String t = Trim(s);
  std::size_t i = 0;
  const std::size_t n = t.size();
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Rebuilt with '.' whatever DecimalSeparator is, since from_chars ignores locale settings. The
  // sign is left out because from_chars does not accept a '+'.
  String text;  // the number as from_chars reads it
  // The first two place the leading significant digit and matter when the number is out of range;
  // `digits` counts those on both sides of the separator.
  int intDigits = 0, leadingFracZeros = 0, digits = 0;
  bool significant = false;
  for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
    text += t[i];
    if (t[i] != '0') significant = true;
    if (significant) ++intDigits;
  }
  if (i < n && t[i] == DecimalSeparator) {
    text += '.';
    for (++i; i < n && t[i] >= '0' && t[i] <= '9'; ++i, ++digits) {
      text += t[i];
      if (t[i] != '0') significant = true;
      if (!significant) ++leadingFracZeros;
    }
  }
  // One side of the separator must have a digit: ".5" goes on, "." and "-" fail.
  if (digits == 0) return false;
  Int64 exponent = 0;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    text += 'e';
    ++i;
    bool expNegative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) {
      expNegative = t[i] == '-';
      text += t[i++];
    }
    std::size_t start = i;
    for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
      text += t[i];
      // Stops growing once it reaches 100000, so a long exponent cannot overflow it; that is
      // already far beyond the range of a double.
      if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
    }
    if (i == start) return false;
    if (expNegative) exponent = -exponent;
  }
  if (i != n) return false;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ptr != text.data() + text.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range: too small reads as 0, too large fails. The magnitude is the position of the
    // first significant digit plus the exponent.
    Int64 magnitude = (intDigits > 0 ? intDigits : -leadingFracZeros) + exponent;
    // "1e400" gives 1 + 400 = 401 and fails; "0.001e-400" gives -2 - 400 = -402 and reads as 0.
    if (magnitude > 0) return false;
    v = 0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

bool TryStrToFloat(const String& s, double& out) {
  return TextToFloat(s, out);
}
double StrToFloat(const String& s) {
  double v = 0;
  if (!TextToFloat(s, v)) RaiseConvert(RtlConsts::SInvalidFloat, s);
  return v;
}
double StrToFloatDef(const String& s, double def) {
  double v = 0;
  return TextToFloat(s, v) ? v : def;
}

String FloatToStr(double v) {
  // Fifteen digits hide the binary tail of a double: 0.1 + 0.2 shows as "0.3".
  return FloatToStrF(v, ffGeneral, 15, 0);
}

String FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  if (!std::isfinite(v)) return SpecialText(v);
  // The formatters need at least one digit, and Decompose supplies no more than 17.
  precision = std::clamp(precision, 1, 17);
  switch (format) {
    case ffGeneral:
      return FormatGeneral(v, precision, std::clamp(digits, 0, 4));
    case ffExponent:
      return FormatExponent(v, precision, std::clamp(digits, 0, 4));
    case ffFixed:
      return FormatFixed(v, precision, std::clamp(digits, 0, 18), false);
    case ffNumber:
      return FormatFixed(v, precision, std::clamp(digits, 0, 18), true);
  }
  return FormatGeneral(v, precision, 0);
}

String FormatFloat(const String& format, double v) {
  if (!std::isfinite(v)) return SpecialText(v);
  const std::vector<String> sections = SplitSections(format);
  if (sections.size() == 1 && sections[0].empty()) return FloatToStr(v);
  // Negative values use the second section without a sign when there is one; zero uses the
  // third. An empty section stands for the first.
  auto pick = [&](std::size_t k) -> const String& {
    return k < sections.size() && !sections[k].empty() ? sections[k] : sections[0];
  };
  // Looks at the value before rounding, so with "0.00;;zero" 0.001 takes the first section and
  // shows "0.00", while a true 0 shows "zero".
  if (v == 0 && sections.size() >= 3 && !sections[2].empty())
    return ApplySection(AnalyseSection(sections[2]), 0, false);
  if (v < 0) {
    // A section of its own is expected to mark the sign itself: "0;(0)" shows -5 as "(5)", while
    // "0" alone shows "-5".
    bool own = sections.size() >= 2 && !sections[1].empty();
    return ApplySection(AnalyseSection(pick(1)), v, !own);
  }
  return ApplySection(AnalyseSection(pick(0)), v, false);
}

bool TryStrToBool(const String& s, bool& out) {
  double v = 0;
  // Numbers come first and anything but zero is true, so the "-1" and "0" that BoolToStr writes
  // read back.
  if (TextToFloat(s, v)) {
    out = v != 0;
    return true;
  }
  if (SameText(Trim(s), "True")) {
    out = true;
    return true;
  }
  if (SameText(Trim(s), "False")) {
    out = false;
    return true;
  }
  return false;
}
bool StrToBool(const String& s) {
  bool b = false;
  if (!TryStrToBool(s, b)) RaiseConvert(RtlConsts::SInvalidBoolean, s);
  return b;
}
bool StrToBoolDef(const String& s, bool def) {
  bool b = false;
  return TryStrToBool(s, b) ? b : def;
}
String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? "True" : "False";
  return b ? "-1" : "0";
}

String Format(const String& format, std::span<const TVarRec> args) {
  return TFormatter(format, args).Run();
}
String Format(const String& format, std::initializer_list<TVarRec> args) {
  return Format(format, std::span<const TVarRec>(args.begin(), args.size()));
}

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out) {
  static constexpr int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Word is unsigned, so these tests catch 0. An impossible date such as 31 April is refused, not
  // moved into the next month, and out keeps its value.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int last = MonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
  if (day > last) return false;
  out = static_cast<TDateTime>(DaysFromCivil(year, month, day));
  return true;
}
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& out) {
  if (hour >= 24 || min >= 60 || sec >= 60 || msec >= 1000) return false;
  // The result is a fraction of a day: 06:00 is 21600000 milliseconds and gives 0.25.
  out = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}
TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime d = 0;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError(RtlConsts::SDateEncodeError);
  return d;
}
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime t = 0;
  if (!TryEncodeTime(hour, min, sec, msec, t)) throw EConvertError(RtlConsts::STimeEncodeError);
  return t;
}
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day) {
  // Outside the years 1 to 9999 the three results are 0, with no error raised.
  TDateFields f = Fields(dt);
  year = static_cast<Word>(f.Year);
  month = static_cast<Word>(f.Month);
  day = static_cast<Word>(f.Day);
}
void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec) {
  TDateFields f = Fields(dt);
  hour = static_cast<Word>(f.Hour);
  min = static_cast<Word>(f.Min);
  sec = static_cast<Word>(f.Sec);
  msec = static_cast<Word>(f.MSec);
}
int DayOfWeek(TDateTime dt) {
  return Fields(dt).DayOfWeek;
}

TNowFunction SetNowFunction(TNowFunction f) {
  // Hands back the previous function so that a caller can restore it; an empty one returns Now to
  // the system clock.
  return std::exchange(NowFunction(), std::move(f));
}
TDateTime Now() {
  return NowFunction() ? NowFunction()() : SystemNow();
}
TDateTime Date() {
  Int64 days = 0;
  int ms = 0;
  // Splits with the same rounding as the formatters, so the day agrees with the fields they show.
  // Date and Time read the clock separately; take both from one Now value when they must belong
  // together.
  return SplitDateTime(Now(), days, ms) ? static_cast<TDateTime>(days) : 0;
}
TDateTime Time() {
  Int64 days = 0;
  int ms = 0;
  return SplitDateTime(Now(), days, ms) ? static_cast<TDateTime>(ms) / MSecsPerDay : 0;
}

String FormatDateTime(const String& format, TDateTime dt) {
  String out;
  // The fields are split once and handed down to the nested formats.
  AppendDateTime(out, format.empty() ? String("c") : format, dt, Fields(dt), 0);
  return out;
}
String DateTimeToStr(TDateTime dt) {
  return FormatDateTime("c", dt);
}
String DateToStr(TDateTime dt) {
  return FormatDateTime("ddddd", dt);
}
String TimeToStr(TDateTime dt) {
  return FormatDateTime("tt", dt);
}

String ExtractFilePath(const String& name) {
  // The 1-based position of the last delimiter is also the length up to and including it: 3 for
  // "/a/b.txt", giving "/a/"; without a delimiter it is 0 and the result is empty.
  return Copy(name, 1, LastDelimiter(String(1, PathDelim), name));
}
String ExtractFileDir(const String& name) {
  const String delims(1, PathDelim);
  int i = LastDelimiter(delims, name);
  // Drops the trailing delimiter unless it is the root or follows another one: "/a/b" gives "/a",
  // "/b" gives "/".
  if (i > 1 && name[static_cast<std::size_t>(i) - 1] == PathDelim &&
      !IsDelimiter(delims, name, i - 1))
    --i;
  return Copy(name, 1, i);
}
String ExtractFileName(const String& name) {
  // The 1-based position of the delimiter is the 0-based index of the character after it.
  return name.substr(static_cast<std::size_t>(LastDelimiter(String(1, PathDelim), name)));
}
String ExtractFileExt(const String& name) {
  // Searching for the dot and the path delimiter together makes the later one win, so the dot of a
  // folder in "a.b/c" is not taken for an extension.
  int i = LastDelimiter(String(".") + PathDelim, name);
  return i > 0 && name[static_cast<std::size_t>(i) - 1] == '.'
             ? name.substr(static_cast<std::size_t>(i) - 1)
             : String();
}
String ChangeFileExt(const String& name, const String& ext) {
  int i = LastDelimiter(String(".") + PathDelim, name);
  // Without an extension the new one is appended. ext brings its own dot: ".bak" turns "a.txt"
  // into "a.bak".
  if (i == 0 || name[static_cast<std::size_t>(i) - 1] != '.') return name + ext;
  return name.substr(0, static_cast<std::size_t>(i) - 1) + ext;
}
String IncludeTrailingPathDelimiter(const String& s) {
  // An empty name becomes the delimiter alone.
  return !s.empty() && s.back() == PathDelim ? s : s + PathDelim;
}
String ExcludeTrailingPathDelimiter(const String& s) {
  return !s.empty() && s.back() == PathDelim ? s.substr(0, s.size() - 1) : s;
}

// Works on the text alone: the file need not exist and symbolic links are not followed.
// "/a/./b/../c" gives "/a/c", doubled delimiters collapse, and a trailing one is kept.
String ExpandFileName(const String& name) {
  if (name.empty()) return String();
  String full =
      name.front() == PathDelim ? name : IncludeTrailingPathDelimiter(GetCurrentDir()) + name;
  std::vector<String> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t slash = full.find(PathDelim, start);
    std::size_t end = slash == String::npos ? full.size() : slash;
    String part = full.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root has nothing to remove and is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    if (slash == String::npos) break;
    start = slash + 1;
  }
  String out;
  for (const String& p : parts) out += PathDelim + p;
  if (out.empty()) return String(1, PathDelim);
  return full.back() == PathDelim ? out + PathDelim : out;
}

bool FileExists(const String& name) {
  std::error_code ec;
  // Follows symbolic links, so a dangling link counts as no file.
  auto st = std::filesystem::status(name, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}
bool DirectoryExists(const String& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_directory(name, ec);
}
bool ForceDirectories(const String& dir) {
  if (dir.empty()) throw EInOutError(RtlConsts::SCannotCreateDir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories also returns false when the folder was already there, so the outcome is
  // judged by whether the folder exists now.
  return DirectoryExists(dir);
}
bool DeleteFile(const String& name) {
  // remove would also delete an empty folder; this check keeps folders out.
  if (!FileExists(name)) return false;
  std::error_code ec;
  return std::filesystem::remove(name, ec) && !ec;
}
bool RenameFile(const String& oldName, const String& newName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (oldName.empty() || newName.empty()) return false;
  // rename replaces an existing file on POSIX systems, so a taken name is refused first. The link
  // itself is examined, so a dangling link at newName counts as taken.
  if (fs::symlink_status(newName, ec).type() != fs::file_type::not_found) return false;
  if (fs::symlink_status(oldName, ec).type() == fs::file_type::not_found) return false;
  fs::rename(oldName, newName, ec);
  return !ec;
}
String GetCurrentDir() {
  std::error_code ec;
  auto p = std::filesystem::current_path(ec);
  return ec ? String() : p.string();
}

}  // namespace SysUtils
