// The class library's Graphics unit: points and rectangles, colours, fonts, pens and brushes, the
// canvas with the model's text metric, and the graphic classes (bitmap, icon, picture).
//
// Nothing is drawn: the model keeps what a drawing would depend on (sizes, fonts, image bytes)
// and answers measurements deterministically, so layouts computed from text widths are the same
// on every machine.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "win/Windows.h"

#include <vector>

// ---------------------------------------------------------------------------------------------
// Points, sizes and rectangles (the Windows types of the same names). A rectangle holds its
// right and bottom edges exclusive, as Windows does.
struct TPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};
struct TSize {
  int cx = 0;
  int cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const noexcept { return Right - Left; }
  constexpr int Height() const noexcept { return Bottom - Top; }
  constexpr bool Contains(TPoint p) const noexcept {
    return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};
using HDC = HANDLE;
using HBITMAP = HANDLE;
using HFONT = HANDLE;

QM_EXCEPTION(EInvalidGraphic, Exception)
QM_EXCEPTION(EInvalidGraphicOperation, Exception)

// ---------------------------------------------------------------------------------------------
// Colours: 0x00BBGGRR, or a system colour (0x80000000 | the system colour index).
using TColor = Integer;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clScrollBar = static_cast<TColor>(0x80000000u);
inline constexpr TColor clBackground = static_cast<TColor>(0x80000001u);
inline constexpr TColor clActiveCaption = static_cast<TColor>(0x80000002u);
inline constexpr TColor clInactiveCaption = static_cast<TColor>(0x80000003u);
inline constexpr TColor clMenu = static_cast<TColor>(0x80000004u);
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005u);
inline constexpr TColor clWindowFrame = static_cast<TColor>(0x80000006u);
inline constexpr TColor clMenuText = static_cast<TColor>(0x80000007u);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008u);
inline constexpr TColor clCaptionText = static_cast<TColor>(0x80000009u);
inline constexpr TColor clActiveBorder = static_cast<TColor>(0x8000000Au);
inline constexpr TColor clInactiveBorder = static_cast<TColor>(0x8000000Bu);
inline constexpr TColor clAppWorkSpace = static_cast<TColor>(0x8000000Cu);
inline constexpr TColor clHighlight = static_cast<TColor>(0x8000000Du);
inline constexpr TColor clHighlightText = static_cast<TColor>(0x8000000Eu);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000Fu);
inline constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010u);
inline constexpr TColor clGrayText = static_cast<TColor>(0x80000011u);
inline constexpr TColor clBtnText = static_cast<TColor>(0x80000012u);
inline constexpr TColor clInactiveCaptionText = static_cast<TColor>(0x80000013u);
inline constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014u);
inline constexpr TColor cl3DDkShadow = static_cast<TColor>(0x80000015u);
inline constexpr TColor cl3DLight = static_cast<TColor>(0x80000016u);
inline constexpr TColor clInfoText = static_cast<TColor>(0x80000017u);
inline constexpr TColor clInfoBk = static_cast<TColor>(0x80000018u);

namespace Graphics {
// The identifier of a colour constant ("clBtnFace"), as form files write colours; false when the
// colour has none.
bool ColorToIdent(TColor color, String& ident);
// The colour of an identifier, ignoring case; false when no constant has that name.
bool IdentToColor(const String& ident, TColor& color);
// The identifier, or "$00BBGGRR" when there is none.
String ColorToString(TColor color);
// An identifier, "$hex" or a decimal number; EConvertError for anything else.
TColor StringToColor(const String& text);
}  // namespace Graphics

// ---------------------------------------------------------------------------------------------
// Fonts, pens and brushes. Each reports changes through OnChange.
QM_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = Set<TFontStyle>;
QM_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = Byte;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;
inline constexpr TFontCharset GB2312_CHARSET = 134;

class TGraphicsObject : public TPersistent {
  QM_CLASS(TGraphicsObject, TPersistent)
 public:
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
};

// A font: name, size in points, height in pixels (negative: the character height, as form
// files store it), colour, style, pitch and character set. Size and Height are two views of one
// value at the font's PixelsPerInch (96 unless the owner says otherwise):
// Height = -Size * PixelsPerInch / 72, rounded.
class TFont : public TGraphicsObject {
  QM_CLASS(TFont, TGraphicsObject)
 public:
  TFont();
  void Assign(TPersistent* source) override;

  const String& GetName() const noexcept { return FName; }
  void SetName(const String& name);
  int GetSize() const;
  void SetSize(int points);
  int GetHeight() const noexcept { return FHeight; }
  void SetHeight(int height);
  TColor GetColor() const noexcept { return FColor; }
  void SetColor(TColor color);
  TFontStyles GetStyle() const noexcept { return FStyle; }
  void SetStyle(TFontStyles style);
  TFontPitch GetPitch() const noexcept { return FPitch; }
  void SetPitch(TFontPitch pitch);
  TFontCharset GetCharset() const noexcept { return FCharset; }
  void SetCharset(TFontCharset charset);
  int GetPixelsPerInch() const noexcept { return FPixelsPerInch; }
  void SetPixelsPerInch(int ppi) noexcept { FPixelsPerInch = ppi > 0 ? ppi : 96; }

 private:
  String FName = "MS Sans Serif";
  int FHeight = -11;  // 8 points at 96 pixels per inch
  TColor FColor = clWindowText;
  TFontStyles FStyle;
  TFontPitch FPitch = fpDefault;
  TFontCharset FCharset = DEFAULT_CHARSET;
  int FPixelsPerInch = 96;
};

QM_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
QM_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
        pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
QM_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
        bsDiagCross)

class TPen : public TGraphicsObject {
  QM_CLASS(TPen, TGraphicsObject)
 public:
  void Assign(TPersistent* source) override;
  TColor GetColor() const noexcept { return FColor; }
  void SetColor(TColor color);
  int GetWidth() const noexcept { return FWidth; }
  void SetWidth(int width);
  TPenStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TPenStyle style);
  TPenMode GetMode() const noexcept { return FMode; }
  void SetMode(TPenMode mode);

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

class TBrush : public TGraphicsObject {
  QM_CLASS(TBrush, TGraphicsObject)
 public:
  void Assign(TPersistent* source) override;
  TColor GetColor() const noexcept { return FColor; }
  void SetColor(TColor color);
  TBrushStyle GetStyle() const noexcept { return FStyle; }
  void SetStyle(TBrushStyle style);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---------------------------------------------------------------------------------------------
// The canvas. Drawing calls only move the pen position; measurements follow the model's text
// metric:
//   - a character is one Unicode code point of the UTF-8 text; a line break counts like any
//     other character (TextWidth measures one line);
//   - every character is CharWidth wide, twice that for East Asian wide characters (U+1100..
//     U+115F, U+2E80..U+A4CF, U+AC00..U+D7A3, U+F900..U+FAFF, U+FE30..U+FE4F, U+FF00..U+FF60,
//     U+FFE0..U+FFE6, U+20000..U+3FFFD); a byte that does not start a valid UTF-8 sequence
//     counts as one character;
//   - CharWidth = (|Height| + 1) / 2 for a plain font, one more for a bold one (so the default
//     "MS Sans Serif" of 8 points, Height -11, gives 6 pixels per character);
//   - TextHeight = |Height| + |Height| / 5 (13 for the default font), whatever the text.
class TGraphic;

class TCanvas : public TPersistent {
  QM_CLASS(TCanvas, TPersistent)
 public:
  TCanvas();
  ~TCanvas() override;

  TFont* GetFont() const noexcept { return FFont; }
  void SetFont(TFont* font) { FFont->Assign(font); }
  TPen* GetPen() const noexcept { return FPen; }
  void SetPen(TPen* pen) { FPen->Assign(pen); }
  TBrush* GetBrush() const noexcept { return FBrush; }
  void SetBrush(TBrush* brush) { FBrush->Assign(brush); }
  HDC GetHandle() const noexcept { return FHandle; }
  void SetHandle(HDC dc) noexcept { FHandle = dc; }
  TPoint GetPenPos() const noexcept { return FPenPos; }
  void SetPenPos(TPoint p) noexcept { FPenPos = p; }

  int TextWidth(const String& text) const;
  int TextHeight(const String& text) const;
  TSize TextExtent(const String& text) const;
  // The metric's pieces, for callers that lay out text themselves.
  static int CharWidthOf(const TFont* font);
  static int TextWidthOf(const TFont* font, const String& text);
  static int TextHeightOf(const TFont* font);

  void TextOut(int x, int y, const String& text);
  void TextRect(const TRect& rect, int x, int y, const String& text);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void Rectangle(int x1, int y1, int x2, int y2);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);

  TNotifyEvent OnChange;

 private:
  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  HDC FHandle = nullptr;
  TPoint FPenPos;
};

// ---------------------------------------------------------------------------------------------
// Graphics. A graphic keeps the bytes of its file format; LoadFromStream checks them and raises
// EInvalidGraphic with a clear message for bytes of another format or cut short.
class TGraphic : public TPersistent {
  QM_CLASS(TGraphic, TPersistent)
 public:
  virtual bool GetEmpty() const = 0;
  virtual int GetWidth() const = 0;
  virtual void SetWidth(int width) = 0;
  virtual int GetHeight() const = 0;
  virtual void SetHeight(int height) = 0;
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);
  bool GetTransparent() const noexcept { return FTransparent; }
  virtual void SetTransparent(bool v);
  bool GetModified() const noexcept { return FModified; }
  void SetModified(bool v) noexcept { FModified = v; }

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  bool FTransparent = false;
  bool FModified = false;
};
using TGraphicClass = TClass;

// A bitmap: the bytes of a ".bmp" file (BITMAPFILEHEADER and BITMAPINFOHEADER checked; the
// size read from the header), or an empty bitmap of a given size. Its canvas measures text.
class TBitmap : public TGraphic {
  QM_CLASS(TBitmap, TGraphic)
 public:
  TBitmap();
  ~TBitmap() override;
  void Assign(TPersistent* source) override;
  bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
  int GetWidth() const override { return FWidth; }
  void SetWidth(int width) override;
  int GetHeight() const override { return FHeight; }
  void SetHeight(int height) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  TCanvas* GetCanvas() const noexcept { return FCanvas; }
  HBITMAP GetHandle() const noexcept { return FHandle; }
  void SetHandle(HBITMAP h) noexcept { FHandle = h; }
  const std::vector<Byte>& GetData() const noexcept { return FData; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<Byte> FData;
  TCanvas* FCanvas;
  HBITMAP FHandle = nullptr;
};

// An icon: the bytes of a ".ico" file (its directory checked; the size of its first image), and
// a handle of the model (win/Windows.h). The icon owns its handle: SetHandle takes one over
// (from LoadIcon, ExtractIcon, CopyIcon) together with the bytes the handle holds, and the icon
// destroys it when it is freed or given another (a shared icon from LoadIcon is left alone by
// DestroyIcon). GetHandle makes a handle from the bytes when there is none yet. Copies (Assign)
// get their own handle. Icons are 32 by 32 unless the bytes say otherwise.
class TIcon : public TGraphic {
  QM_CLASS(TIcon, TGraphic)
 public:
  TIcon() = default;
  ~TIcon() override;
  void Assign(TPersistent* source) override;
  bool GetEmpty() const override { return FHandle == nullptr && FData.empty(); }
  int GetWidth() const override { return FWidth; }
  // An icon's size comes from its image: EInvalidGraphicOperation "Cannot change the size of an
  // icon", as the class library raises.
  void SetWidth(int width) override;
  int GetHeight() const override { return FHeight; }
  void SetHeight(int height) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;

  HICON GetHandle() const;
  void SetHandle(HICON h);
  // Gives the handle up: the icon no longer refers to it and the caller owns it.
  HICON ReleaseHandle() noexcept;
  const std::vector<Byte>& GetData() const noexcept { return FData; }
  // Takes image bytes as they are (a resource's, a file's); checked like LoadFromStream.
  void SetData(std::vector<Byte> data);

 private:
  void FreeHandle() noexcept;
  mutable HICON FHandle = nullptr;
  std::vector<Byte> FData;
  int FWidth = 32;
  int FHeight = 32;
};

// A picture holds one graphic of any registered class, chosen by a file's extension: ".bmp"
// (TBitmap) and ".ico" (TIcon) are built in; other units register theirs (a GIF image).
class TPicture : public TPersistent {
  QM_CLASS(TPicture, TPersistent)
 public:
  TPicture() = default;
  ~TPicture() override;
  void Assign(TPersistent* source) override;

  TGraphic* GetGraphic() const noexcept { return FGraphic; }
  void SetGraphic(TGraphic* graphic);  // copies the graphic (null: empties the picture)
  // The graphic as a bitmap or icon, replacing a graphic of another class with an empty one.
  TBitmap* GetBitmap();
  void SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
  TIcon* GetIcon();
  void SetIcon(TIcon* icon) { SetGraphic(icon); }
  int GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
  int GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

  // EInvalidGraphic "Unknown picture file extension (.xyz)" for an unregistered extension.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);

  // Registers a graphic class for a file extension (without the dot, any case).
  static void RegisterFileFormat(const String& extension, const String& description,
                                 TGraphicClass graphicClass);
  static void UnregisterGraphicClass(TGraphicClass graphicClass);

  TNotifyEvent OnChange;

 private:
  void ForceGraphic(TGraphicClass cls);
  void Changed();
  TGraphic* FGraphic = nullptr;
};
