/*
 * Keeps one text for the whole process, with a flag that tells an empty text put there from no
 * text; CF_TEXT is the one format reported.
 */
#include "vcl/Clipbrd.h"

QM_DEFINE_CLASS(TClipboard)

String TClipboard::GetAsText() const { return FHasText ? FText : String(); }

void TClipboard::SetAsText(const String& text) {
  FText = text;
  FHasText = true;
}

bool TClipboard::HasFormat(Word format) const noexcept { return format == CF_TEXT && FHasText; }

void TClipboard::Clear() {
  FText.clear();
  FHasText = false;
}

namespace Clipbrd {
TClipboard* Clipboard() {
  static auto* clipboard = new TClipboard;  // lives as long as the process
  return clipboard;
}
}  // namespace Clipbrd
