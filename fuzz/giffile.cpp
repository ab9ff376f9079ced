// Arbitrary bytes as a GIF file: either the image loads, with at least one frame inside the
// bytes' reach, or EInvalidGraphic says why and the image keeps what it had.
#include "thirdparty/RxGIF.h"

#include "rtl/Classes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TGIFImage* previous = [] {
    auto* g = new TGIFImage;
    const Byte tiny[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0,
                         0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    g->SetData(std::vector<Byte>(tiny, tiny + sizeof tiny));
    return g;
  }();
  std::vector<Byte> kept = previous->GetData();
  TMemoryStream stream;
  stream.WriteBuffer(data, static_cast<Longint>(size));
  stream.SetPosition(0);
  try {
    previous->LoadFromStream(&stream);
  } catch (const EInvalidGraphic&) {
    if (previous->GetData() != kept) std::abort();
    return 0;
  }
  if (previous->GetCount() < 1 || previous->GetWidth() < 1 || previous->GetHeight() < 1) std::abort();
  if (previous->GetData().size() != size) std::abort();
  for (int i = 0; i < previous->GetCount(); ++i) (void)previous->GetFrame(i).Delay;
  TGIFImage copy;
  copy.Assign(previous);
  if (copy.GetCount() != previous->GetCount()) std::abort();
  return 0;
}
