/*
 * Checks the drawing model's text measurement, its loading of icon and bitmap bytes, the ownership
 * of icon handles and the conversion of colors to and from text. Small builders make minimal image
 * files in memory, and the cases damage them in one place at a time before a common checker loads
 * them through a stream. Ownership is tested by letting icons go out of scope and then asking
 * Windows whether their handle still has data. Expected widths are exact, because the text metric
 * is a fixed cell count and not a measurement of real glyphs.
 */
#include "vcl/Graphics.h"

#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// ---------------------------------------------------------------------------------------------
// The text metric.
struct MetricCase {
  int height;
  bool bold;
  const char* text;
  // Written as cells times cell width: height -11 gives 6 per cell, or 7 in bold, and -13 gives 7.
  int width;
  int textHeight;
};

TEST(Canvas, TextMetricIsFixedPerCharacterOfAFont) {
  // In the stray byte case the literal is split before "b", because b is a hex digit and would
  // otherwise be read as part of the escape.
  const MetricCase cases[] = {
      {-11, false, "Quillmate", 9 * 6, 13},
      {-11, false, "", 0, 13},
      {-11, true, "Quillmate", 9 * 7, 13},
      {-13, false, "abc", 3 * 7, 15},
      {-11, false, "专家", 2 * 2 * 6, 13},                    // wide characters: two cells
      {-11, false, "caf\xC3\xA9", 4 * 6, 13},                 // é is one character
      {-11, false, "a\xFF" "b", 3 * 6, 13},                   // a stray byte counts as one
      {-11, false, "\xE4\xB8", 2 * 6, 13},                    // a cut sequence: two bytes
      {-11, false, "\xEF\xBD\xA1", 6, 13},                    // halfwidth U+FF61: one cell
  };
  for (const MetricCase& c : cases) {
    SCOPED_TRACE(c.text);
    TCanvas canvas;
    canvas.GetFont()->SetHeight(c.height);
    if (c.bold) canvas.GetFont()->SetStyle({fsBold});
    EXPECT_EQ(canvas.TextWidth(c.text), c.width);
    EXPECT_EQ(canvas.TextHeight(c.text), c.textHeight);
    EXPECT_EQ(canvas.TextExtent(c.text), (TSize{c.width, c.textHeight}));
  }
  TFont font;
  EXPECT_EQ(font.GetSize(), 8);  // the default "MS Sans Serif" of 8 points
  font.SetSize(10);
  // At 96 pixels per inch 10 points are 10 * 96 / 72 = 13.3, rounded to 13; the sign marks a
  // character height rather than a cell height.
  EXPECT_EQ(font.GetHeight(), -13);
  EXPECT_EQ(TCanvas::TextWidthOf(&font, "ab"), 14);
}

// ---------------------------------------------------------------------------------------------
// Image bytes from outside are checked.
std::vector<Byte> IconFile(Byte w, Byte h, std::uint32_t imageBytes = 8) {
  std::vector<Byte> d = {0, 0, 1, 0, 1, 0, w, h, 0, 0, 1, 0, 32, 0};
  auto put32 = [&](std::uint32_t v) {
    // Low byte first, as the file format wants, whatever the byte order of the machine.
    for (int k = 0; k < 4; ++k) d.push_back(static_cast<Byte>(v >> (8 * k)));
  };
  put32(imageBytes);
  // Offset of the image: the 14 bytes above plus the two 4-byte fields for size and offset. The
  // image itself is filler, so what the loader accepts rests on the directory.
  put32(22);
  d.resize(d.size() + imageBytes, 0xAB);
  return d;
}

std::vector<Byte> BitmapFile(std::int32_t w, std::int32_t h) {
  // A 14-byte file header and a 40-byte info header with no pixels behind them; the valid cases
  // load even so.
  std::vector<Byte> d(54, 0);
  d[0] = 'B';
  d[1] = 'M';
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) d[at + static_cast<size_t>(k)] = static_cast<Byte>(v >> (8 * k));
  };
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  // The cast keeps the bit pattern of a negative height, so -16 is stored as 0xFFFFFFF0.
  put32(22, static_cast<std::uint32_t>(h));
  return d;
}

struct BytesCase {
  const char* name;
  // A function rather than data, so each case can build a fresh file and damage it.
  std::function<std::vector<Byte>()> bytes;
  bool valid;
  int width;
  int height;
};

// A bad file must raise EInvalidGraphic with exactly the given text. A good one must report its
// size and save to as many bytes as were loaded.
template <class G>
void CheckLoads(const BytesCase& c, const char* error) {
  SCOPED_TRACE(c.name);
  std::vector<Byte> bytes = c.bytes();
  TMemoryStream stream;
  // Skipped for the empty case, where data() may be null.
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  // Writing left the position at the end, where loading would find nothing.
  stream.SetPosition(0);
  G graphic;
  if (!c.valid) {
    try {
      graphic.LoadFromStream(&stream);
      ADD_FAILURE() << "no exception";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), error);
    }
    return;
  }
  graphic.LoadFromStream(&stream);
  EXPECT_EQ(graphic.GetWidth(), c.width);
  EXPECT_EQ(graphic.GetHeight(), c.height);
  TMemoryStream out;
  graphic.SaveToStream(&out);
  EXPECT_EQ(out.GetSize(), static_cast<Int64>(bytes.size()));
}

TEST(Graphics, IconAndBitmapBytesAreChecked) {
  // Sizes are single bytes, so 256 is stored as 0. Setting d[5] to 0xFF makes the entry count
  // 0xFF01, or 65281, far more than 30 bytes can hold. Dropping one byte leaves 29 where offset 22
  // plus 8 needs 30.
  const BytesCase icons[] = {
      {"16 by 16", [] { return IconFile(16, 16); }, true, 16, 16},
      {"0 means 256", [] { return IconFile(0, 0); }, true, 256, 256},
      {"empty", [] { return std::vector<Byte>(); }, false, 0, 0},
      {"cut in the directory", [] { auto d = IconFile(16, 16); d.resize(12); return d; }, false, 0, 0},
      {"image beyond the end", [] { auto d = IconFile(16, 16); d.resize(d.size() - 1); return d; }, false, 0, 0},
      {"a cursor", [] { auto d = IconFile(16, 16); d[2] = 2; return d; }, false, 0, 0},
      {"no images", [] { auto d = IconFile(16, 16); d[4] = 0; return d; }, false, 0, 0},
      {"too many entries", [] { auto d = IconFile(16, 16); d[5] = 0xFF; return d; }, false, 0, 0},
  };
  for (const BytesCase& c : icons) CheckLoads<TIcon>(c, "Icon image is not valid");
  // A negative height only tells the row order, so -16 reads back as 16. The cut at 30 bytes lies
  // behind the width and height fields, so the whole header must be present.
  const BytesCase bitmaps[] = {
      {"32 by 16", [] { return BitmapFile(32, 16); }, true, 32, 16},
      {"bottom up", [] { return BitmapFile(32, -16); }, true, 32, 16},
      {"zero wide", [] { return BitmapFile(0, 16); }, false, 0, 0},
      {"not BM", [] { auto d = BitmapFile(32, 16); d[0] = 'X'; return d; }, false, 0, 0},
      {"cut header", [] { auto d = BitmapFile(32, 16); d.resize(30); return d; }, false, 0, 0},
      {"huge", [] { return BitmapFile(0x7FFFFFFF, 1); }, false, 0, 0},
  };
  for (const BytesCase& c : bitmaps) CheckLoads<TBitmap>(c, "Bitmap image is not valid");
}

// ---------------------------------------------------------------------------------------------
// Icons own their handles; image lists keep their own copies.
TEST(Graphics, IconsOwnHandlesAndImageListsKeepCopies) {
  std::vector<Byte> bytes = IconFile(16, 16);
  HICON handle = Windows::CreateIconFromBytes(bytes.data(), bytes.size(), "test");
  ASSERT_NE(handle, nullptr);
  TCustomImageList list(nullptr);
  {
    TIcon icon;
    // The icon takes over the handle here and frees it at the end of this block.
    icon.SetHandle(handle);
    EXPECT_EQ(icon.GetData(), bytes);  // the handle's image comes with it
    EXPECT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(list.AddIcon(&icon), 0);
    EXPECT_EQ(list.AddIcon(&icon), 1);
  }
  EXPECT_EQ(Windows::GetIconData(handle), nullptr);  // freed with the icon
  EXPECT_EQ(list.GetCount(), 2);
  TIcon copy;
  list.GetIcon(1, &copy);
  EXPECT_EQ(copy.GetData(), bytes);
  ASSERT_NE(copy.GetHandle(), nullptr);
  EXPECT_EQ(Windows::GetIconData(copy.GetHandle())->Bytes, bytes);

  TIcon empty;
  EXPECT_EQ(list.AddIcon(&empty), -1);
  EXPECT_EQ(list.AddIcon(nullptr), -1);
  list.Delete(0);
  EXPECT_EQ(list.GetCount(), 1);
  // One image is left, so 0 is the only valid index and these are its nearest neighbors on both
  // sides.
  for (int bad : {-1, 1}) {
    try {
      list.Delete(bad);
      ADD_FAILURE() << bad;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), "Invalid ImageList Index");
    }
  }
  EXPECT_EQ(list.GetWidth(), 16);
  list.SetWidth(32);  // a new size clears the list
  EXPECT_EQ(list.GetCount(), 0);

  HICON kept = nullptr;
  {
    TIcon icon;
    icon.SetData(bytes);
    kept = icon.ReleaseHandle();  // nothing made yet
    EXPECT_EQ(kept, nullptr);
    kept = icon.GetHandle();
    // ReleaseHandle passes ownership to the caller, so the icon's destructor leaves the handle
    // alone and the test has to destroy it.
    EXPECT_EQ(icon.ReleaseHandle(), kept);
  }
  EXPECT_NE(Windows::GetIconData(kept), nullptr);  // given up: still alive
  Windows::DestroyIcon(kept);
}

TEST(Graphics, ColorsByNameAndNumber) {
  EXPECT_EQ(Graphics::StringToColor("clBtnFace"), clBtnFace);
  // Names match without regard to case.
  EXPECT_EQ(Graphics::StringToColor("CLRED"), clRed);
  EXPECT_EQ(Graphics::StringToColor("$00FF0000"), clBlue);
  // The signed decimal form of 0x8000000F, the value of the system color clBtnFace.
  EXPECT_EQ(Graphics::StringToColor("-2147483633"), clBtnFace);
  EXPECT_EQ(Graphics::ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(Graphics::ColorToString(0x123456), "$00123456");
  // The last entry has nine hex digits, more than 32 bits can hold.
  for (const char* bad : {"", "$", "clNoSuch", "12x", "$FFFFFFFFF"})
    EXPECT_THROW(Graphics::StringToColor(bad), EConvertError) << bad;
  TPicture picture;
  EXPECT_THROW(picture.LoadFromFile("logo.gif"), EInvalidGraphic);  // no GIF class registered
}

}  // namespace
