/*
 * Reads the block structure of a GIF file for its size, loop count and frame details, and keeps
 * the bytes unchanged so that saving writes them back as they came. Pixel data is stepped over,
 * not decoded. Streams and resources are both gathered into a byte vector and handed to SetData,
 * which parses it before touching any member.
 */
#include "thirdparty/RxGIF.h"

#include "rtl/SysUtils.h"

#include <cstring>

QM_DEFINE_CLASS(TGIFImage)

namespace {

constexpr Byte ExtensionIntroducer = 0x21;
constexpr Byte ImageSeparator = 0x2C;
constexpr Byte Trailer = 0x3B;
constexpr Byte GraphicControlLabel = 0xF9;
constexpr Byte ApplicationLabel = 0xFF;

struct ParsedGIF {
  int Width = 0;
  int Height = 0;
  // Stays -1 when the file has no loop block, which tells that case from a stored count of 0.
  int LoopCount = -1;
  std::vector<TGIFFrameInfo> Frames;
};

// A bounds-checked reader over the file's bytes.
class TGIFReader {
 public:
  explicit TGIFReader(const std::vector<Byte>& data) : FData(data) {}

  ParsedGIF Parse() {
    ParsedGIF gif;
    // The size test must come first, as memcmp would otherwise read past the end of a short file.
    if (FData.size() < 6 || (std::memcmp(FData.data(), "GIF87a", 6) != 0 &&
                             std::memcmp(FData.data(), "GIF89a", 6) != 0))
      Fail("no GIF signature");
    FPos = 6;
    gif.Width = Word16();
    gif.Height = Word16();
    if (gif.Width == 0 || gif.Height == 0) Fail("empty logical screen", 6);
    Byte flags = Byte8();
    Skip(2);  // background colour index, pixel aspect ratio
    if (flags & 0x80) Skip(ColorTableSize(flags));

    TGIFFrameInfo pending;  // what the last graphic control extension said
    while (true) {
      // Remembered before the byte is consumed, so the error names the block's own position.
      std::size_t at = FPos;
      Byte kind = Byte8();
      // Bytes after the trailer are ignored. A file without one runs into the end of the data and
      // fails in Byte8.
      if (kind == Trailer) break;
      if (kind == ExtensionIntroducer) {
        Extension(pending, gif.LoopCount);
      } else if (kind == ImageSeparator) {
        // Takes over delay, disposal and transparency from the extension before it; the reset
        // after the push keeps them from leaking into the next image.
        TGIFFrameInfo frame = pending;
        frame.Left = Word16();
        frame.Top = Word16();
        frame.Width = Word16();
        frame.Height = Word16();
        Byte imageFlags = Byte8();
        if (imageFlags & 0x80) Skip(ColorTableSize(imageFlags));
        std::size_t codeSizeAt = FPos;
        Byte codeSize = Byte8();
        if (codeSize < 1 || codeSize > 11) Fail("invalid LZW code size", codeSizeAt);
        SkipSubBlocks();
        gif.Frames.push_back(frame);
        pending = TGIFFrameInfo();
      } else {
        Fail("unknown block 0x" + SysUtils::IntToHex(static_cast<Integer>(kind), 2), at);
      }
    }
    if (gif.Frames.empty()) Fail("no image", 0);
    return gif;
  }

 private:
  void Extension(TGIFFrameInfo& pending, int& loopCount) {
    Byte label = Byte8();
    // The fields below are peeked at without moving FPos. Afterwards the position returns to this
    // size byte, and known and unknown extensions are skipped alike.
    std::size_t blockAt = FPos;
    Byte size = Byte8();
    if (label == GraphicControlLabel && size >= 4) {
      Byte flags = At(FPos);
      // Flags 0x09 give disposal (9 >> 2) & 7 = 2 and, from bit 0, transparency.
      pending.Disposal = (flags >> 2) & 0x07;
      pending.Transparent = (flags & 0x01) != 0;
      // The file stores hundredths of a second, low byte first; times 10 makes milliseconds, so
      // bytes 0x0A 0x00 become 100.
      pending.Delay = (At(FPos + 1) | (At(FPos + 2) << 8)) * 10;
    } else if (label == ApplicationLabel && size == 11 &&
               std::memcmp(Bytes(FPos, 11), "NETSCAPE2.0", 11) == 0) {
      std::size_t next = FPos + 11;
      // The loop count sits in a sub-block of 3 bytes that starts with 1: bytes 3, 1, 5, 0 give a
      // count of 5.
      if (At(next) == 3 && At(next + 1) == 1) loopCount = At(next + 2) | (At(next + 3) << 8);
    }
    FPos = blockAt;
    SkipSubBlocks();
  }

  // Data sub-blocks: a size byte and that many bytes, until a size of 0.
  void SkipSubBlocks() {
    while (true) {
      Byte size = Byte8();
      if (size == 0) return;
      Skip(size);
    }
  }

  // Three bytes per entry and 2^(n+1) entries, n being the low three bits: n = 7 gives 3 << 8 =
  // 768 bytes.
  static std::size_t ColorTableSize(Byte flags) { return 3u << ((flags & 0x07) + 1); }

  Byte At(std::size_t at) const {
    if (at >= FData.size()) Fail("unexpected end of data", FData.size());
    return FData[at];
  }
  const Byte* Bytes(std::size_t at, std::size_t count) const {
    // Compares by subtraction, since at + count could wrap round for huge values.
    if (at > FData.size() || FData.size() - at < count) Fail("unexpected end of data", FData.size());
    return FData.data() + at;
  }
  Byte Byte8() {
    Byte b = At(FPos);
    ++FPos;
    return b;
  }
  int Word16() {
    // Read in its own statement because C++ does not fix the order of two calls joined by "|".
    // Bytes 0x2C 0x01 give 300.
    int lo = Byte8();
    return lo | (Byte8() << 8);
  }
  void Skip(std::size_t count) {
    Bytes(FPos, count);
    FPos += count;
  }

  [[noreturn]] void Fail(const String& what) const { Fail(what, FPos); }
  [[noreturn]] static void Fail(const String& what, std::size_t at) {
    throw EInvalidGraphic("Invalid GIF image: " + what + " at byte " +
                          SysUtils::IntToStr(static_cast<Int64>(at)));
  }

  // Only a reference, so the vector must outlive the reader.
  const std::vector<Byte>& FData;
  std::size_t FPos = 0;
};

}  // namespace

void TGIFImage::Assign(TPersistent* source) {
  if (auto* g = dynamic_cast<TGIFImage*>(source)) {
    if (g == this) return;
    // Copies the parsed fields without parsing again, which also lets an empty image be assigned
    // to clear this one; SetData would refuse empty data.
    FData = g->FData;
    FFrames = g->FFrames;
    FWidth = g->FWidth;
    FHeight = g->FHeight;
    FLoopCount = g->FLoopCount;
    SetTransparent(g->GetTransparent());
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TGIFImage::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of a GIF image"); }

void TGIFImage::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of a GIF image"); }

void TGIFImage::SetData(std::vector<Byte> data) {
  // Parsing throws on bad data, and as nothing has been assigned yet, the old image survives.
  ParsedGIF gif = TGIFReader(data).Parse();
  FData = std::move(data);
  FFrames = std::move(gif.Frames);
  FWidth = gif.Width;
  FHeight = gif.Height;
  FLoopCount = gif.LoopCount;
  // front() needs at least one frame, which Parse ensures. The first frame's flag stands for the
  // whole image.
  SetTransparent(FFrames.front().Transparent);
  Changed();
}

void TGIFImage::LoadFromStream(TStream* stream) {
  if (!stream) throw EInvalidGraphic("No stream to read the image from");
  // Takes everything from the current position to the end, not the whole stream.
  Int64 size = stream->GetSize() - stream->GetPosition();
  std::vector<Byte> data(static_cast<std::size_t>(size > 0 ? size : 0));
  Longint got = data.empty() ? 0 : stream->Read(data.data(), static_cast<Longint>(data.size()));
  // Cuts the buffer to what was really read; an empty result then fails in SetData for lack of a
  // signature.
  data.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  SetData(std::move(data));
}

void TGIFImage::SaveToStream(TStream* stream) {
  if (!FData.empty()) stream->WriteBuffer(FData.data(), static_cast<Longint>(FData.size()));
}

void TGIFImage::LoadFromResourceName(HINSTANCE instance, const String& resName, const String& resType) {
  HRSRC resource = Windows::FindResource(instance, resName, resType);
  // A null from one step is passed down to the next, so the single test of bytes covers a failure
  // in each of them.
  HGLOBAL handle = resource ? Windows::LoadResource(instance, resource) : nullptr;
  const auto* bytes = static_cast<const Byte*>(handle ? Windows::LockResource(handle) : nullptr);
  if (!bytes) throw EInvalidGraphic("Resource " + resName + " of type " + resType + " not found");
  SetData(std::vector<Byte>(bytes, bytes + Windows::SizeofResource(instance, resource)));
}

const TGIFFrameInfo& TGIFImage::GetFrame(int index) const {
  if (index < 0 || index >= GetCount()) TList::Error(RtlConsts::SListIndexError, index);
  return FFrames[static_cast<std::size_t>(index)];
}
