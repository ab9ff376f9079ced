// The RX pack's GIF image, unit RxGIF: a graphic holding the bytes of a ".gif" file.
//
// Loading checks the whole file structure without decoding pixels: the signature ("GIF87a" or
// "GIF89a"), the logical screen (its width and height are the image's), the colour tables, and
// every block up to the trailer; each image descriptor makes one frame, and a graphic control
// extension before it gives that frame its delay and transparency. Every length is checked
// against the bytes, so bytes cut short or of another format raise EInvalidGraphic
// "Invalid GIF image: <what> at byte <offset>" and leave the image as it was. The image keeps a
// copy of the bytes (never a pointer into a resource).
//
// The unit does not register ".gif" with TPicture: the add-in makes its GIF images itself, and
// the model's pictures keep to the formats the class library builds in.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

#include <vector>

// One frame of the animation.
struct TGIFFrameInfo {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  // How long the frame shows, in milliseconds (the file's hundredths of a second times ten;
  // 0 when the file gives none).
  int Delay = 0;
  bool Transparent = false;
  int Disposal = 0;  // the file's disposal method, 0..7
};

class TGIFImage : public TGraphic {
  QM_CLASS(TGIFImage, TGraphic)
 public:
  TGIFImage() = default;
  void Assign(TPersistent* source) override;

  bool GetEmpty() const override { return FFrames.empty(); }
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }
  // The size is the file's: EInvalidGraphicOperation "Cannot change the size of a GIF image".
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  // The bytes of the module's resource of that name and type (copied); EInvalidGraphic
  // "Resource <name> of type <type> not found" when the module has none.
  void LoadFromResourceName(HINSTANCE instance, const String& resName, const String& resType = "GIF");
  // Takes the bytes of a ".gif" file, checked as LoadFromStream does.
  void SetData(std::vector<Byte> data);
  const std::vector<Byte>& GetData() const noexcept { return FData; }

  // The frames, at least one for a loaded image.
  int GetCount() const noexcept { return static_cast<int>(FFrames.size()); }
  // EListError "List index out of bounds (%d)" out of range.
  const TGIFFrameInfo& GetFrame(int index) const;
  // The loop count of the file's NETSCAPE2.0 extension (0: for ever), or -1 without one.
  int GetLoopCount() const noexcept { return FLoopCount; }

 private:
  std::vector<Byte> FData;
  std::vector<TGIFFrameInfo> FFrames;
  int FWidth = 0;
  int FHeight = 0;
  int FLoopCount = -1;
};
