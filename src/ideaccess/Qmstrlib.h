// Unit Qmstrlib: the add-in's small text routines. Texts are 8-bit strings whose characters count
// from 1; no routine keeps state. Only GetLineOfText raises errors of its own: empty texts and
// positions out of range give the results described with each routine.
#pragma once

#include "rtl/System.h"

class TCanvas;
class TStrings;
class TStringList;

namespace Qmstrlib {

// ---- Comparisons and tests -------------------------------------------------------------------
// Equal ignoring the case of the letters A to Z.
bool SameString(const String& a, const String& b);
// True when `text` begins with `prefix`, both lower-cased (A to Z); an empty prefix gives false.
bool HasPrefix(const String& prefix, const String& text);
// True when the text holds no "." and converts completely to a 32-bit signed integer as
// SysUtils::StrToInt reads it: leading blanks, an optional sign, decimal digits or "$" (or "0x")
// and hexadecimal digits, nothing after them.
bool IsInt(const String& text);
// True when the text converts completely to a floating-point number (SysUtils::TextToFloat, with
// the decimal separator in force) and holds a "."; so under a separator other than "." no text
// passes.
bool IsFloat(const String& text);
// Despite its name a text-to-boolean test: true when the upper-cased text is "TRUE".
bool BoolToStr(const String& text);

// ---- Counting ----------------------------------------------------------------------------------
// The number of lines: 0 for an empty text, else the lines the text splits into at CR LF, CR or
// LF, a line break at the very end starting no further line.
int LineCount(const String& text);
// The number of leading characters whose code is 32 or less (blanks and control characters).
int LeftSpaceCount(const String& text);
// The smallest LeftSpaceCount over the text's lines (split as LineCount splits them); 0 for an
// empty text.
int MostLeftSpaceCount(const String& text);

// ---- Building texts
// ------------------------------------------------------------------------------ `count` blanks; ""
// for a count of 0 or less.
String BlankStr(int count);
// The text with every occurrence of `part` removed, ignoring case; unchanged for an empty part.
String RemoveStr(const String& text, const String& part);
// The text without its trailing digits 0 to 9; "" for an empty text or one of digits only.
String RemoveAfterNum(const String& text);
// `s` with `b` inserted before character `pb`, then `a` before character `pa` of that result. A
// position below 1 inserts at the front, one beyond the end appends; so both positions count in
// `s` as given whenever pa <= pb.
String AppendStrAtPos(const String& s, const String& a, const String& b, int pa, int pb);
// `s` with the ranges [p1, p2) and [p3, p4) exchanged: characters 1..p1-1, p3..p4-1, p2..p3-1,
// p1..p2-1 and p4 to the end. Unless 1 <= p1 <= p2 <= p3 <= p4 <= length + 1 the text comes back
// unchanged: positions out of order would duplicate or drop characters of an editor line.
String SwapString(const String& s, int p1, int p2, int p3, int p4);
// Lines `first` to `last` of the text, counted from 1 and joined without line breaks; "" when
// first > last. Raises Exception "BeginLine out of range" when `first` is not a line of the text
// (1..LineCount) and "EndLine out of range" when `last` is not.
String GetLineOfText(const String& text, int first, int last);
// A new name=value list that the caller owns and frees: a copy of `a` (lines and objects), in
// which every name that `b` also has takes b's value (that of b's first line with the name; an
// empty value removes the line, as TStrings::SetValue does), followed by b's lines whose name the
// result does not have, in b's order. Names compare ignoring case in the result and as `b`
// compares them in `b`. A null list counts as empty. Runs in time near-linear in the lines.
TStringList* MergeStringList(TStrings* a, TStrings* b);
// Removes the path's first folder, putting the marker ".../" in its place; a marker left by an
// earlier cut is taken away first, so repeated cuts walk down the path. "/" becomes "", and a
// path without a separator becomes "". A leading "/" stays.
void CutFirstDirectory(String& path);
// The file name shortened by folders until it fits `maxWidth` pixels in the canvas's font: the
// folders after the drive (a leading "X:") give way to ".../" one by one, then the drive goes,
// and last the marker. The name itself is never cut, so the result may stay wider than asked.
// The file name unchanged when it fits already, or without a canvas to measure with.
String MinimizeName(const String& fileName, TCanvas* canvas, int maxWidth);

}  // namespace Qmstrlib
