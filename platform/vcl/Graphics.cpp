/*
 * Implements the drawing attributes, the canvas text metric, the bitmap and icon holders, and the
 * picture that owns one graphic at a time. Property setters store a value and then call Changed,
 * which runs the OnChange handler if one is set. Image bytes travel from a stream through ReadAll
 * into a parser that checks them and yields the size, and only then do they replace what the
 * graphic held. A picture picks the graphic class from a process-wide table keyed by upper-case
 * file extension. Text is measured from character counts and the font's height and boldness alone,
 * without asking the system for font data.
 */
#include "vcl/Graphics.h"

#include "rtl/SysUtils.h"
#include "vcl/QMVclUtils.h"

#include <cstdlib>
#include <map>

// The default given to each QM_PUBLISHED_DEFAULT entry below equals the initial value of the
// matching field in Graphics.h, for example a pen width of 1, so change the two together.
QM_DEFINE_CLASS(EInvalidGraphic)
QM_DEFINE_CLASS(EInvalidGraphicOperation)
QM_DEFINE_CLASS(TGraphicsObject)
QM_DEFINE_CLASS(TFont, QM_PUBLISHED(TFont, Charset, GetCharset, SetCharset),
                QM_PUBLISHED(TFont, Color, GetColor, SetColor),
                QM_PUBLISHED(TFont, Height, GetHeight, SetHeight),
                QM_PUBLISHED(TFont, Name, GetName, SetName),
                QM_PUBLISHED_DEFAULT(TFont, Pitch, GetPitch, SetPitch, fpDefault),
                QM_PUBLISHED(TFont, Size, GetSize, SetSize),
                QM_PUBLISHED(TFont, Style, GetStyle, SetStyle))
QM_DEFINE_CLASS(TPen, QM_PUBLISHED_DEFAULT(TPen, Color, GetColor, SetColor, clBlack),
                QM_PUBLISHED_DEFAULT(TPen, Mode, GetMode, SetMode, pmCopy),
                QM_PUBLISHED_DEFAULT(TPen, Style, GetStyle, SetStyle, psSolid),
                QM_PUBLISHED_DEFAULT(TPen, Width, GetWidth, SetWidth, 1))
QM_DEFINE_CLASS(TBrush, QM_PUBLISHED_DEFAULT(TBrush, Color, GetColor, SetColor, clWhite),
                QM_PUBLISHED_DEFAULT(TBrush, Style, GetStyle, SetStyle, bsSolid))
QM_DEFINE_CLASS(TCanvas)
QM_DEFINE_CLASS(TGraphic)
QM_DEFINE_CLASS(TBitmap)
QM_DEFINE_CLASS(TIcon)
QM_DEFINE_CLASS(TPicture)

namespace {

using SysUtils::SameText;

struct ColorName {
  TColor Color;
  const char* Name;
};

// Serves both directions, colour to name and name to colour. Values and names are unique here, so
// the order of the rows does not affect either lookup.
constexpr ColorName ColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

// Windows' MulDiv: a * b / c rounded to the nearest, halves away from zero.
int MulDiv(int a, int b, int c) {
  // A zero divisor is answered with -1 instead of a division fault, as the Windows function does.
  if (c == 0) return -1;
  // The product is formed in 64 bits because two int factors can exceed 32 bits before the
  // division brings the result back down.
  Int64 p = static_cast<Int64>(a) * b;
  // Rounding works on magnitudes: half the divisor is added before the truncating division, and
  // the sign is put back afterwards. For -11 * 72 / 96 this is (792 + 48) / 96 = 8, so the result
  // is -8.
  Int64 q = (p >= 0) == (c > 0) ? (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c)
                                : -((std::llabs(p) + std::llabs(c) / 2) / std::llabs(c));
  return static_cast<int>(q);
}

// A range of code points with both ends included.
struct WideRange {
  std::uint32_t First;
  std::uint32_t Last;
};
// These ranges are also listed in the metric's description in Graphics.h. Changing one alters
// measured widths, and with them any layout computed from those widths.
constexpr WideRange WideRanges[] = {
    {0x1100, 0x115F}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};

bool IsWide(std::uint32_t cp) {
  for (const WideRange& r : WideRanges)
    if (cp >= r.First && cp <= r.Last) return true;
  return false;
}

// Walks the text one character at a time (see the metric in Graphics.h) and answers the width
// in character cells (1 or 2 each).
int CellCount(const String& text) {
  int cells = 0;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    auto b = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start a
    // character, such as a stray continuation byte.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    std::uint32_t cp = 0;
    // The length is checked against the end of the text first, so the loop below cannot read past
    // it.
    bool valid = len > 0 && i + static_cast<size_t>(len) <= n;
    if (valid) {
      // Keeps only the payload bits of the lead byte. For the bytes E4 B8 AD it leaves 4, the loop
      // then builds 0x138 and 0x4E2D, and that code point lies in a wide range, so it counts as 2
      // cells.
      cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
      for (int k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) {
          valid = false;
          break;
        }
        cp = (cp << 6) | (c & 0x3Fu);
      }
    }
    // Only one byte is skipped after a bad sequence, so the bytes behind it are examined afresh. A
    // three-byte character cut off after two bytes therefore counts as 2 cells.
    if (!valid) {
      cells += 1;
      i += 1;
      continue;
    }
    cells += IsWide(cp) ? 2 : 1;
    i += static_cast<size_t>(len);
  }
  return cells;
}

// Assembles a little-endian number of up to 4 bytes, starting from the highest byte: 36 01 gives
// 0x01, then 0x0136. There is no bounds check, so callers must compare the size of the data with
// the field's end first.
std::uint32_t ReadLE(const std::vector<Byte>& d, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | d[at + static_cast<size_t>(k)];
  return v;
}

// Reads from the stream's current position to its end, not from the start. An empty result is not
// an error here; the parsers reject it because they demand a minimum length.
std::vector<Byte> ReadAll(TStream* stream) {
  if (!stream) throw EInvalidGraphic("No stream to read the image from");
  Int64 size = stream->GetSize() - stream->GetPosition();
  if (size < 0) size = 0;
  // Bounded by what the stream holds; a stream that lies about its size reads short.
  std::vector<Byte> data(static_cast<size_t>(size));
  Longint got = data.empty() ? 0 : stream->Read(data.data(), static_cast<Longint>(data.size()));
  data.resize(static_cast<size_t>(std::max<Longint>(got, 0)));
  return data;
}

constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
constexpr const char* SInvalidIcon = "Icon image is not valid";
constexpr const char* SUnknownExtension = "Unknown picture file extension (.%s)";

// The size of a ".bmp" file's image, checked: the file header "BM" and an info header of a
// known size whose dimensions lie within the bytes' reach.
void ParseBitmap(const std::vector<Byte>& d, int& width, int& height) {
  // 26 bytes are the 14-byte file header plus the smallest info header of 12. The length test
  // comes first, since the later tests and reads index into the data.
  if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') throw EInvalidGraphic(SInvalidBitmap);
  std::uint32_t headerSize = ReadLE(d, 14, 4);
  std::int64_t w = 0, h = 0;
  // The 12-byte header stores its dimensions as 16-bit numbers at 18 and 20, while the larger ones
  // use 32-bit numbers at 18 and 22. Both are sign-extended, so negative values are recognised
  // below.
  if (headerSize == 12) {
    w = static_cast<std::int16_t>(ReadLE(d, 18, 2));
    h = static_cast<std::int16_t>(ReadLE(d, 20, 2));
  } else if (headerSize >= 40 && d.size() >= 14 + 40) {
    w = static_cast<std::int32_t>(ReadLE(d, 18, 4));
    h = static_cast<std::int32_t>(ReadLE(d, 22, 4));
  } else {
    throw EInvalidGraphic(SInvalidBitmap);
  }
  // A negative height marks rows stored from the top down, and its magnitude is the real height.
  // Using 64 bits keeps the negation valid even for the smallest 32-bit value.
  if (h < 0) h = -h;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) throw EInvalidGraphic(SInvalidBitmap);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

// The size of an ".ico" file's first image, checked: the directory (reserved 0, type 1, at
// least one entry), every entry within the bytes and the first image's bytes too.
void ParseIcon(const std::vector<Byte>& d, int& width, int& height) {
  if (d.size() < 6 || ReadLE(d, 0, 2) != 0 || ReadLE(d, 2, 2) != 1) throw EInvalidGraphic(SInvalidIcon);
  std::uint32_t count = ReadLE(d, 4, 2);
  // The directory is 6 bytes followed by 16 per entry, so an icon with one image needs at least 22
  // bytes before any image data.
  if (count == 0 || 6 + static_cast<size_t>(count) * 16 > d.size()) throw EInvalidGraphic(SInvalidIcon);
  // Length and offset are widened to 64 bits so that their sum cannot wrap around and slip under
  // the size test.
  std::uint64_t bytes = ReadLE(d, 6 + 8, 4);
  std::uint64_t offset = ReadLE(d, 6 + 12, 4);
  if (bytes == 0 || offset + bytes > d.size()) throw EInvalidGraphic(SInvalidIcon);
  // The directory has one byte per dimension, so 256 is written as 0.
  width = d[6] == 0 ? 256 : d[6];
  height = d[7] == 0 ? 256 : d[7];
}

struct FileFormat {
  String Description;
  TGraphicClass Class;
};
// The table is built on first use and never deleted, so it can be used during static
// initialisation and destruction. Its keys are upper-case extensions without the dot; the map
// compares case, so callers must convert with UpperCase before they look up or store.
std::map<String, FileFormat>& FileFormats() {
  static std::map<String, FileFormat>* formats = [] {
    auto* m = new std::map<String, FileFormat>;
    (*m)["BMP"] = FileFormat{"Bitmaps", TBitmap::StaticClass()};
    (*m)["ICO"] = FileFormat{"Icons", TIcon::StaticClass()};
    return m;
  }();
  return *formats;
}

String ExtensionOf(const String& fileName) {
  size_t slash = fileName.find_last_of("/\\");
  size_t dot = fileName.rfind('.');
  // A dot in front of the last separator belongs to a directory: "a.b/readme" has no extension,
  // while "a.b/logo.bmp" gives "bmp".
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return fileName.substr(dot + 1);
}

}  // namespace

// =============================================================================================
namespace Graphics {

bool ColorToIdent(TColor color, String& ident) {
  for (const ColorName& c : ColorNames)
    if (c.Color == color) {
      ident = c.Name;
      return true;
    }
  return false;
}

// The colour is written only on a match, so on false the caller's variable keeps its value.
bool IdentToColor(const String& ident, TColor& color) {
  for (const ColorName& c : ColorNames)
    if (SameText(ident, c.Name)) {
      color = c.Color;
      return true;
    }
  return false;
}

String ColorToString(TColor color) {
  String ident;
  if (ColorToIdent(color, ident)) return ident;
  // The unsigned cast prints the raw 32 bits in eight digits: 0x123456 becomes "$00123456".
  // StringToColor reads this form back to the same colour.
  return QMVclUtils::Fmt("$%.8X", static_cast<unsigned>(color));
}

TColor StringToColor(const String& text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  const bool hex = !text.empty() && text[0] == '$';
  const char* start = text.c_str() + (hex ? 1 : 0);
  char* end = nullptr;
  // With no digits to read, as for an empty text or a lone "$", end stays null and the check below
  // rejects the text.
  long long v = *start ? std::strtoll(start, &end, hex ? 16 : 10) : 0;
  // The accepted range spans signed and unsigned 32-bit numbers, so "$8000000F" and "-2147483633"
  // both give clBtnFace. Anything left after the number is an error, and strtoll's saturated
  // result on overflow falls outside the range.
  if (!end || end == start || *end != '\0' || v < INT32_MIN ||
      v > static_cast<long long>(UINT32_MAX))
    throw EConvertError(QMVclUtils::Fmt(RtlConsts::SInvalidInteger, text.c_str()));
  return static_cast<TColor>(static_cast<std::uint32_t>(v));
}

}  // namespace Graphics

// =============================================================================================
void TGraphicsObject::Changed() {
  // Setters call this after storing, so a handler already reads the new value. They return early
  // on an equal value, so a handler that sets the same value again does not recurse.
  if (OnChange) OnChange(this);
}

TFont::TFont() = default;

void TFont::Assign(TPersistent* source) {
  // All fields are copied before the single notification, which is sent even if nothing differed.
  // PixelsPerInch stays the target's own, so the copied height may read as another Size there.
  if (auto* f = dynamic_cast<TFont*>(source)) {
    FName = f->FName;
    FHeight = f->FHeight;
    FColor = f->FColor;
    FStyle = f->FStyle;
    FPitch = f->FPitch;
    FCharset = f->FCharset;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TFont::SetName(const String& name) {
  // An empty name is ignored and the font keeps the one it has.
  if (name.empty() || name == FName) return;
  FName = name;
  Changed();
}

// Size is computed from the stored height on each call, with the sign turned: -11 at 96 pixels per
// inch gives 8 points, and a positive height gives a negative size.
int TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Going through SetHeight means a notification is sent only if the rounded pixel height changes. 8
// points at 96 pixels per inch give (768 + 36) / 72 = 11, stored as -11.
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Changed();
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Changed();
}

void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    FColor = p->FColor;
    FWidth = p->FWidth;
    FStyle = p->FStyle;
    FMode = p->FMode;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TPen::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TPen::SetWidth(int width) {
  if (width == FWidth) return;
  FWidth = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == FMode) return;
  FMode = mode;
  Changed();
}

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    FColor = b->FColor;
    FStyle = b->FStyle;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

// =============================================================================================
TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {}

// The canvas owns these three objects. SetFont, SetPen and SetBrush copy into them instead of
// swapping pointers, so a pointer from GetFont stays valid until the canvas is destroyed.
TCanvas::~TCanvas() {
  delete FBrush;
  delete FPen;
  delete FFont;
}

int TCanvas::CharWidthOf(const TFont* font) {
  // Without a font the height of a default TFont is assumed. The sign is dropped because only the
  // magnitude counts for the metric.
  int h = font ? std::abs(font->GetHeight()) : 11;
  int w = (h + 1) / 2;
  if (font && font->GetStyle().Contains(fsBold)) ++w;
  // A font of height 0 would give (0 + 1) / 2 = 0, so the width is held at 1 or more.
  return std::max(w, 1);
}

int TCanvas::TextWidthOf(const TFont* font, const String& text) {
  return CellCount(text) * CharWidthOf(font);
}

int TCanvas::TextHeightOf(const TFont* font) {
  int h = font ? std::abs(font->GetHeight()) : 11;
  // Integer division adds the extra fifth: 11 gives 13, and heights below 5 gain nothing.
  return h + h / 5;
}

int TCanvas::TextWidth(const String& text) const { return TextWidthOf(FFont, text); }
int TCanvas::TextHeight(const String& /*text*/) const { return TextHeightOf(FFont); }
TSize TCanvas::TextExtent(const String& text) const { return {TextWidth(text), TextHeight(text)}; }

// The pen ends behind the text on the same y: "abc" at (10, 5) in the default font leaves it at
// (28, 5). TextRect below does not move it.
void TCanvas::TextOut(int x, int y, const String& text) { FPenPos = {x + TextWidth(text), y}; }
void TCanvas::TextRect(const TRect& /*rect*/, int /*x*/, int /*y*/, const String& /*text*/) {}
void TCanvas::FillRect(const TRect& /*rect*/) {}
void TCanvas::FrameRect(const TRect& /*rect*/) {}
void TCanvas::Rectangle(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/) {}
void TCanvas::MoveTo(int x, int y) { FPenPos = {x, y}; }
void TCanvas::LineTo(int x, int y) { FPenPos = {x, y}; }
void TCanvas::Draw(int /*x*/, int /*y*/, TGraphic* /*graphic*/) {}
void TCanvas::StretchDraw(const TRect& /*rect*/, TGraphic* /*graphic*/) {}

// =============================================================================================
void TGraphic::LoadFromFile(const String& fileName) {
  // The share mode keeps other processes from writing to the file while it is being read; the
  // stream closes it on return, also when loading throws.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TGraphic::SaveToFile(const String& fileName) {
  // The image is first written to memory, so if SaveToStream throws, the target file has not been
  // touched.
  TMemoryStream bytes;
  SaveToStream(&bytes);
  bytes.SaveToFile(fileName);
}

void TGraphic::SetTransparent(bool v) {
  if (v == FTransparent) return;
  FTransparent = v;
  Changed();
}

void TGraphic::Changed() {
  // The flag is set before the handler runs, so the handler can see it or clear it. Loading sets
  // it too, and it stays set until SetModified(false).
  FModified = true;
  if (OnChange) OnChange(this);
}

TBitmap::TBitmap() : FCanvas(new TCanvas) {}

TBitmap::~TBitmap() { delete FCanvas; }

void TBitmap::Assign(TPersistent* source) {
  // Assigning null empties the bitmap to 0 by 0.
  if (!source) {
    FWidth = FHeight = 0;
    FData.clear();
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    FWidth = b->FWidth;
    FHeight = b->FHeight;
    FData = b->FData;
    // This can send a notification of its own before the one below. It comes after the size and
    // bytes are copied, so a handler sees them matching.
    SetTransparent(b->GetTransparent());
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TBitmap::SetWidth(int width) {
  if (width == FWidth) return;
  FWidth = std::max(width, 0);
  // The stored file bytes describe the old size, so they are dropped. What remains is a bitmap
  // with dimensions only, which GetEmpty does not call empty while both are above 0.
  FData.clear();
  Changed();
}

void TBitmap::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = std::max(height, 0);
  FData.clear();
  Changed();
}

void TBitmap::LoadFromStream(TStream* stream) {
  std::vector<Byte> data = ReadAll(stream);
  int w = 0, h = 0;
  // Parsing goes into locals and throws on bad data before any field is touched, so a failed load
  // leaves the previous image in place.
  ParseBitmap(data, w, h);
  FData = std::move(data);
  FWidth = w;
  FHeight = h;
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) {
  // Writes the stored file bytes unchanged; a bitmap that has only a size writes nothing.
  if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

TIcon::~TIcon() { FreeHandle(); }

// Clearing the field after destruction makes repeated calls harmless and lets GetHandle build a
// new handle later.
void TIcon::FreeHandle() noexcept {
  if (FHandle) Windows::DestroyIcon(FHandle);
  FHandle = nullptr;
}

void TIcon::Assign(TPersistent* source) {
  if (!source) {
    FreeHandle();
    FData.clear();
    FWidth = FHeight = 32;
    Changed();
    return;
  }
  if (auto* i = dynamic_cast<TIcon*>(source)) {
    // Self-assignment must stop here, because FreeHandle would destroy the handle that is about to
    // be copied.
    if (i == this) return;
    FreeHandle();
    // The copy gets a handle of its own when the source's image lives only in its handle (an
    // icon the shell made up); otherwise one is made from the bytes when asked for.
    if (i->FHandle && i->FData.empty()) FHandle = Windows::CopyIcon(i->FHandle);
    FData = i->FData;
    FWidth = i->FWidth;
    FHeight = i->FHeight;
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TIcon::SetWidth(int /*width*/) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int /*height*/) {
  throw EInvalidGraphicOperation("Cannot change the size of an icon");
}

void TIcon::LoadFromStream(TStream* stream) { SetData(ReadAll(stream)); }

void TIcon::SaveToStream(TStream* stream) {
  if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

// Creates the handle on first request and keeps it, which is why FHandle is mutable. The icon
// still owns the result, and an icon with neither handle nor bytes returns null.
HICON TIcon::GetHandle() const {
  if (!FHandle && !FData.empty())
    FHandle = Windows::CreateIconFromBytes(FData.data(), FData.size(), "TIcon");
  return FHandle;
}

// Takes the handle over with its image: a handle whose bytes are a valid icon gives its size;
// one without bytes (a shell icon) keeps the standard size.
void TIcon::SetHandle(HICON h) {
  // Setting the handle already held must do nothing, since FreeHandle would otherwise destroy the
  // very handle being taken over.
  if (h == FHandle) return;
  FreeHandle();
  FHandle = h;
  FData.clear();
  // The standard size is set first, so it stands for null handles and for handles whose bytes are
  // missing or fail to parse.
  FWidth = FHeight = 32;
  if (const TIconData* data = h ? Windows::GetIconData(h) : nullptr; data && !data->Bytes.empty()) {
    int w = 0, hgt = 0;
    try {
      // The parser throws before it writes its results, and the fields are assigned only after it
      // succeeds, so bytes and size change together.
      ParseIcon(data->Bytes, w, hgt);
      FData = data->Bytes;
      FWidth = w;
      FHeight = hgt;
    } catch (const EInvalidGraphic&) {
      // Bytes that are no icon file stay with the handle only.
    }
  }
  Changed();
}

// The image bytes stay behind, so an icon that has them makes a fresh handle at the next
// GetHandle. No change is reported.
HICON TIcon::ReleaseHandle() noexcept {
  HICON h = FHandle;
  FHandle = nullptr;
  return h;
}

void TIcon::SetData(std::vector<Byte> data) {
  int w = 0, h = 0;
  // Validation comes before FreeHandle, so rejected bytes leave the old handle, bytes and size as
  // they were. The old handle must go afterwards because it shows the previous image.
  ParseIcon(data, w, h);
  FreeHandle();
  FData = std::move(data);
  FWidth = w;
  FHeight = h;
  Changed();
}

// =============================================================================================
TPicture::~TPicture() { delete FGraphic; }

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
    return;
  }
  if (auto* p = dynamic_cast<TPicture*>(source)) {
    // An empty source picture passes null here and so empties this one.
    SetGraphic(p->FGraphic);
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(g);
    return;
  }
  TPersistent::Assign(source);
}

// Stores a copy of the same runtime class, and the caller keeps its own object. The copy is
// finished before the old graphic is deleted, so passing the picture's current graphic works and a
// failing Assign leaves the picture unchanged.
void TPicture::SetGraphic(TGraphic* graphic) {
  TGraphic* copy = nullptr;
  if (graphic) {
    copy = static_cast<TGraphic*>(graphic->ClassType()->NewInstance());
    if (!copy) throw EInvalidGraphic("Cannot copy a graphic of class " + graphic->ClassName());
    try {
      copy->Assign(graphic);
    } catch (...) {
      delete copy;
      throw;
    }
  }
  delete FGraphic;
  FGraphic = copy;
  Changed();
}

// Classes are compared exactly, so a graphic of a derived class is replaced too. GetBitmap and
// GetIcon come through here, so calling them on a picture of another kind discards its image and
// reports a change.
void TPicture::ForceGraphic(TGraphicClass cls) {
  if (FGraphic && FGraphic->ClassType() == cls) return;
  auto* g = static_cast<TGraphic*>(cls->NewInstance());
  delete FGraphic;
  FGraphic = g;
  Changed();
}

TBitmap* TPicture::GetBitmap() {
  ForceGraphic(TBitmap::StaticClass());
  return static_cast<TBitmap*>(FGraphic);
}

TIcon* TPicture::GetIcon() {
  ForceGraphic(TIcon::StaticClass());
  return static_cast<TIcon*>(FGraphic);
}

void TPicture::LoadFromFile(const String& fileName) {
  String ext = ExtensionOf(fileName);
  auto& formats = FileFormats();
  auto it = formats.find(SysUtils::UpperCase(ext));
  if (it == formats.end())
    throw EInvalidGraphic(QMVclUtils::Fmt(SUnknownExtension, ext.c_str()));
  auto* g = static_cast<TGraphic*>(it->second.Class->NewInstance());
  if (!g) throw EInvalidGraphic("Cannot make a graphic of class " + String(it->second.Class->Name));
  // Loading goes into a separate object, which is deleted on failure, so a missing or invalid file
  // leaves the current graphic in place.
  try {
    g->LoadFromFile(fileName);
  } catch (...) {
    delete g;
    throw;
  }
  delete FGraphic;
  FGraphic = g;
  Changed();
}

void TPicture::SaveToFile(const String& fileName) {
  // The graphic writes its own format whatever extension the name has, and an empty picture
  // creates no file.
  if (FGraphic) FGraphic->SaveToFile(fileName);
}

void TPicture::RegisterFileFormat(const String& extension, const String& description,
                                  TGraphicClass graphicClass) {
  // Registering an extension again replaces its earlier entry, including the built-in ones.
  FileFormats()[SysUtils::UpperCase(extension)] = FileFormat{description, graphicClass};
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass) {
  auto& formats = FileFormats();
  // One class may be registered under several extensions, so the whole table is scanned. Taking
  // the iterator that erase returns keeps the loop valid after a removal.
  for (auto it = formats.begin(); it != formats.end();)
    it = it->second.Class == graphicClass ? formats.erase(it) : std::next(it);
}

void TPicture::Changed() {
  // Runs after the new graphic is in place and the old one deleted, so a handler must not use a
  // pointer it kept to the previous graphic.
  if (OnChange) OnChange(this);
}
