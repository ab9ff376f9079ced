// The run-time's SysUtils unit: string routines, number and date conversions, Format, file names
// and the file system.
//
// Texts are 8-bit strings (UTF-8); routines that count characters count bytes from 1, as the
// class library does on its 8-bit strings. Every conversion is independent of the machine's
// locale: the separators and formats below are this unit's own globals, set only by code.
#pragma once

#include "rtl/System.h"

#include <functional>
#include <initializer_list>
#include <span>

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = Set<TReplaceFlag>;

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

// One argument of Format: the class library's `array of const` element. It is made implicitly
// from the C++ value, so that a call reads `Format("%s=%d", {name, value})`. Integers up to 32
// bits travel as vtInteger, wider and unsigned 32-bit ones as vtInt64 (unsigned 64-bit values
// keep their bit pattern), floating point as vtExtended, texts as vtAnsiString (a copy, so an
// argument never refers to a temporary), other pointers as vtPointer.
class TVarRec {
 public:
  enum TKind : Byte {
    vtInteger = 0,
    vtBoolean = 1,
    vtChar = 2,
    vtExtended = 3,
    vtPointer = 5,
    vtAnsiString = 11,
    vtInt64 = 16,
  };

  TVarRec(int v) : FKind(vtInteger), FInt(v) {}
  TVarRec(unsigned v) : FKind(vtInt64), FInt(static_cast<Int64>(v)) {}
  TVarRec(long v) : FKind(vtInt64), FInt(static_cast<Int64>(v)) {}
  TVarRec(unsigned long v) : FKind(vtInt64), FInt(static_cast<Int64>(v)) {}
  TVarRec(long long v) : FKind(vtInt64), FInt(static_cast<Int64>(v)) {}
  TVarRec(unsigned long long v) : FKind(vtInt64), FInt(static_cast<Int64>(v)) {}
  TVarRec(bool v) : FKind(vtBoolean), FInt(v ? 1 : 0) {}
  TVarRec(char v) : FKind(vtChar), FInt(static_cast<unsigned char>(v)) {}
  TVarRec(double v) : FKind(vtExtended), FFloat(v) {}
  TVarRec(long double v) : FKind(vtExtended), FFloat(static_cast<double>(v)) {}
  TVarRec(const char* v) : FKind(vtAnsiString), FStr(v ? v : "") {}
  TVarRec(String v) : FKind(vtAnsiString), FStr(std::move(v)) {}
  TVarRec(const void* v) : FKind(vtPointer), FPtr(v) {}
  TVarRec(std::nullptr_t) : FKind(vtPointer) {}

  TKind Kind() const noexcept { return FKind; }
  Int64 AsInt64() const noexcept { return FInt; }  // vtInteger, vtInt64, vtBoolean, vtChar
  double AsFloat() const noexcept { return FFloat; }
  const String& AsString() const noexcept { return FStr; }
  const void* AsPointer() const noexcept { return FPtr; }

 private:
  TKind FKind;
  Int64 FInt = 0;
  double FFloat = 0;
  String FStr;
  const void* FPtr = nullptr;
};

namespace SysUtils {

// ---------------------------------------------------------------------------------------------
// Settings of the conversions. The defaults are fixed (an English installation of the IDE) and
// never come from the machine; tests and the host change them.
extern char DecimalSeparator;   // '.'
extern char ThousandSeparator;  // ','
extern char DateSeparator;      // '/': what '/' in a date format writes
extern char TimeSeparator;      // ':': what ':' in a date format writes
extern String ShortDateFormat;  // "m/d/yyyy"
extern String LongDateFormat;   // "dddd, mmmm d, yyyy"
extern String ShortTimeFormat;  // "h:nn AMPM"
extern String LongTimeFormat;   // "h:nn:ss AMPM"
extern String TimeAMString;     // "AM"
extern String TimePMString;     // "PM"

inline constexpr const char* ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr const char* LongMonthNames[12] = {"January",   "February", "March",    "April",
                                                   "May",       "June",     "July",     "August",
                                                   "September", "October",  "November", "December"};
inline constexpr const char* ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* LongDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                "Thursday", "Friday", "Saturday"};

inline constexpr char PathDelim = '/';
inline constexpr char PathSep = ':';

// ---------------------------------------------------------------------------------------------
// Case and comparison. The plain routines touch the letters A to Z only. The Ansi routines also
// map the two-byte UTF-8 letters of Latin-1, Latin Extended-A, Greek and Cyrillic; each mapping
// keeps the byte length, so positions found in a mapped text hold in the original. Bytes that
// are not such letters (other scripts, malformed UTF-8) pass unchanged. Comparisons give a
// negative number, 0 or a positive number.
String UpperCase(const String& s);
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
int CompareStr(const String& a, const String& b);   // byte by byte
int CompareText(const String& a, const String& b);  // A to Z ignoring case, else byte by byte
bool SameText(const String& a, const String& b);
// The class library compares these by the user's language rules. The model's rule: the texts
// compare first by their characters with case ignored (the code points of AnsiLowerCase, so
// punctuation sorts before letters); AnsiCompareStr then breaks a tie at the first case
// difference, a lower-case letter before its upper-case one ("a" < "A" < "b").
int AnsiCompareText(const String& a, const String& b);
int AnsiCompareStr(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
bool AnsiSameStr(const String& a, const String& b);

// ---------------------------------------------------------------------------------------------
// Editing. Positions count from 1. Blanks are the bytes up to ' ' (control characters too).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);
// The 1-based position of the first `sub` in `s`; 0 when absent or when `sub` is empty.
int Pos(const String& sub, const String& s);
// Characters index .. index + count - 1. An index below 1 counts as 1; a count below 1 or an
// index beyond the end gives ""; the count is cut at the end of the text.
String Copy(const String& s, int index, int count);
// Removes characters index .. index + count - 1 (cut at the end). Nothing happens for an index
// below 1 or beyond the end, or a count below 1.
void Delete(String& s, int index, int count);
// Inserts `source` before character `index`; an index below 1 inserts at the front, one beyond
// the end appends.
void Insert(const String& source, String& s, int index);
// Replaces `oldPattern` (the first occurrence, or every one with rfReplaceAll) scanning left to
// right; a replacement is never searched again. rfIgnoreCase compares as AnsiUpperCase. An
// empty pattern replaces nothing.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     TReplaceFlags flags = {});
String StringOfChar(char ch, int count);  // "" for a count below 1
// True when character `index` (from 1) of `s` is one of `delimiters`; false out of range.
bool IsDelimiter(const String& delimiters, const String& s, int index);
// The position of the last character of `s` that is one of `delimiters`, or 0.
int LastDelimiter(const String& delimiters, const String& s);
String QuotedStr(const String& s);  // 'it''s'
String AnsiQuotedStr(const String& s, char quote);
// When *src is `quote`: reads the quoted text (a doubled quote stands for one), leaves `src`
// after the closing quote (at the terminating 0 when there is none) and returns the text.
// Otherwise returns "" and leaves `src` as it was. A null `src` gives "".
String AnsiExtractQuotedStr(const char*& src, char quote);
// `s` without its quotes when it is a quoted text, else `s` itself.
String AnsiDequotedStr(const String& s, char quote);

// ---------------------------------------------------------------------------------------------
// Integers. Text to integer: blanks (bytes up to ' ') before the number, an optional sign, then
// decimal digits, or "$", "0x" or "0X" and hexadecimal digits; nothing after them. A decimal
// value must lie in the signed range of the type; a hexadecimal one may use every bit of it
// ("$FFFFFFFF" is -1), as the class library reads them. Failures raise EConvertError
// "'%s' is not a valid integer value".
String IntToStr(Integer v);
String IntToStr(Int64 v);
String IntToHex(Integer v, int digits);  // upper case, at least `digits`; negatives as 32 bits
String IntToHex(Int64 v, int digits);
Integer StrToInt(const String& s);
Integer StrToIntDef(const String& s, Integer def);
bool TryStrToInt(const String& s, Integer& out);
Int64 StrToInt64(const String& s);
Int64 StrToInt64Def(const String& s, Int64 def);
bool TryStrToInt64(const String& s, Int64& out);

// ---------------------------------------------------------------------------------------------
// Floating point. Text to float: blanks before and after, an optional sign, digits with
// DecimalSeparator (at least one digit), an optional exponent ("E" or "e", a sign, digits).
// A value beyond the range of double fails; one too small for it reads as 0. Failures raise
// EConvertError "'%s' is not a valid floating point value".
bool TextToFloat(const String& s, double& value);
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& out);
// The shortest text of the value rounded to 15 significant digits: fixed notation while the
// value has at most 15 digits before the point and is at least 0.0001 in size, otherwise
// "1E20", "1.5E-7". NaN and infinities give "NAN", "INF", "-INF".
String FloatToStr(double v);
// ffGeneral: as FloatToStr with `precision` digits and at least `digits` exponent digits;
// ffExponent: "d.ddd…E+ddd" with `precision` digits and at least `digits` exponent digits;
// ffFixed: `digits` decimals ("1.50"); ffNumber: ffFixed with thousand separators. ffFixed and
// ffNumber fall back to ffExponent when the value has more than `precision` integer digits.
String FloatToStrF(double v, TFloatFormat format, int precision, int digits);
// Custom number format: '0' a digit always written, '#' a digit written when significant, '.'
// the decimal point (DecimalSeparator), ',' anywhere before the point groups the integer digits
// by three (ThousandSeparator), "E+0"/"E-0" (or "e") scientific notation with that many
// exponent digits, text in quotes and other characters as they stand, and up to three sections
// separated by ';' for positive, negative and zero values. An empty format acts as FloatToStr.
String FormatFloat(const String& format, double v);

// ---------------------------------------------------------------------------------------------
// Booleans. StrToBool accepts a number (0 is false, any other true) or "True"/"False" in any
// case; other texts raise EConvertError "'%s' is not a valid boolean value". BoolToStr gives
// "-1"/"0", or "True"/"False" with `useBoolStrs`.
bool StrToBool(const String& s);
bool StrToBoolDef(const String& s, bool def);
bool TryStrToBool(const String& s, bool& out);
String BoolToStr(bool b, bool useBoolStrs = false);

// ---------------------------------------------------------------------------------------------
// Format: the class library's format specifiers
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d (decimal; precision = minimum digits), u (unsigned decimal), x and X (upper
// case hexadecimal, as the class library writes both), f (fixed, 2 decimals by default), e
// (scientific, 15 digits by default), g (general, 15 digits by default), n (fixed with thousand
// separators), s (text; precision = maximum length), p (pointer) and "%%". Width pads with
// blanks on the left, or on the right with "-". "*" takes the width, precision or index from
// the next (integer) argument. Integer types take integer arguments only, floating types
// floating-point arguments only, s takes texts and characters. A missing argument raises
// EConvertError "No argument for format '%s'"; a wrong one or a bad specifier raises
// EConvertError "Format '%s' invalid or incompatible with argument".
String Format(const String& format, std::span<const TVarRec> args);
String Format(const String& format, std::initializer_list<TVarRec> args);

// ---------------------------------------------------------------------------------------------
// Dates and times. TDateTime counts days since 1899-12-30 00:00; its fraction is the time of
// day. Before that day the integer part counts back and the fraction still runs forward from
// midnight (-1.25 is 1899-12-29 06:00), as the class library has it.
inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = HoursPerDay * 60;
inline constexpr int SecsPerDay = MinsPerDay * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;

bool IsLeapYear(int year);
// Years 1..9999; raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(Word year, Word month, Word day);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& out);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& out);
// Decoding rounds to the nearest millisecond. A value outside years 1..9999 decodes as zeros.
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday

// The clock that Now, Date and Time read. By default it is the machine's local time; a test or
// the host installs its own. Setting an empty function restores the default; the previous
// function is returned.
using TNowFunction = std::function<TDateTime()>;
TNowFunction SetNowFunction(TNowFunction f);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Tokens, letters in any case: c (ShortDateFormat, then LongTimeFormat unless the time is
// midnight), d dd ddd dddd (day, two-digit day, day names), ddddd (ShortDateFormat), dddddd
// (LongDateFormat), m mm (month, or minute right after an hour token, literals between them
// aside), mmm mmmm (month names), yy yyyy, h hh, n nn, s ss, z zzz, t (ShortTimeFormat), tt
// (LongTimeFormat), am/pm and a/p (written in the case the format gives them), ampm
// (TimeAMString/TimePMString); with any of these three later in the format, hours count 1..12.
// '/' writes DateSeparator, ':' TimeSeparator; text in '…' or "…" and every other character
// stand as they are. An empty format acts as "c".
String FormatDateTime(const String& format, TDateTime dt);
String DateTimeToStr(TDateTime dt);
String DateToStr(TDateTime dt);
String TimeToStr(TDateTime dt);

// ---------------------------------------------------------------------------------------------
// File names ('/' separates folders) and the file system. The file system routines report
// failure by their result and never raise, except ForceDirectories on an empty name
// (EInOutError "Unable to create directory").
String ExtractFilePath(const String& name);  // up to and including the last '/'
String ExtractFileDir(const String& name);   // the same without the '/', except for "/" itself
String ExtractFileName(const String& name);  // after the last '/'
String ExtractFileExt(const String& name);   // from the last '.' of the name part, or ""
String ChangeFileExt(const String& name, const String& ext);
String IncludeTrailingPathDelimiter(const String& s);  // "" gives "/"
String ExcludeTrailingPathDelimiter(const String& s);  // removes one trailing '/'
// The absolute form of the name: relative names start at the current folder, "." and ".."
// are resolved and doubled separators dropped, by the text alone (links are not followed); a
// trailing '/' is kept. An empty name gives "".
String ExpandFileName(const String& name);
bool FileExists(const String& name);       // exists and is not a folder
bool DirectoryExists(const String& name);  // exists and is a folder
bool ForceDirectories(const String& dir);  // true when the folder exists afterwards
bool DeleteFile(const String& name);       // removes a file, never a folder
// Fails when `newName` exists already, as the platform's move does.
bool RenameFile(const String& oldName, const String& newName);
String GetCurrentDir();
}  // namespace SysUtils
