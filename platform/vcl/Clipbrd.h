// The class library's Clipbrd unit: the clipboard of the model, one per process, holding text.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

inline constexpr Word CF_TEXT = 1;

class TClipboard : public TPersistent {
  QM_CLASS(TClipboard, TPersistent)
 public:
  // The text on the clipboard; "" when it holds none.
  String GetAsText() const;
  // Puts the text on the clipboard (an empty text too: the clipboard then holds "").
  void SetAsText(const String& text);
  bool HasFormat(Word format) const noexcept;
  // Empties the clipboard.
  void Clear();
  void Open() noexcept { ++FOpenCount; }
  void Close() noexcept {
    if (FOpenCount > 0) --FOpenCount;
  }

 private:
  String FText;
  bool FHasText = false;
  int FOpenCount = 0;
};

namespace Clipbrd {
// The clipboard (made on first use, kept for the life of the process).
TClipboard* Clipboard();
}  // namespace Clipbrd
