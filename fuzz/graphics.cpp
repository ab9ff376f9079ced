// Arbitrary bytes as an icon and as a bitmap: either the image loads, or EInvalidGraphic says why.
#include "rtl/Classes.h"
#include "vcl/Graphics.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto load = [&](TGraphic* graphic) {
    TMemoryStream stream;
    stream.WriteBuffer(data, static_cast<Longint>(size));
    stream.SetPosition(0);
    try {
      graphic->LoadFromStream(&stream);
      (void)graphic->GetWidth();
      (void)graphic->GetHeight();
    } catch (const Exception&) {
    }
    delete graphic;
  };
  load(new TIcon);
  load(new TBitmap);
  return 0;
}
