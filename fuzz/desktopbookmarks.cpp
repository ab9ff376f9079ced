// Arbitrary bytes as a project desktop file, read for its "Bookmarks" section as the code editor
// enhancement reads it: reading raises nothing and skips each damaged or absent entry key, at a
// cost bounded by the keys present (a huge "Count" or key index included); every entry read
// writes back, with the section, into a new desktop that reads back the same entries and skips
// nothing.
#include "enhancements/EditorEnh/QMEditorEnh.h"

#include "rtl/Classes.h"
#include "rtl/IniFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

TBookmarkObj* At(TObjectList& list, int index) {
  return static_cast<TBookmarkObj*>(list.GetItem(index));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TStringList lines;
  lines.SetText(String(reinterpret_cast<const char*>(data), size));
  TMemIniFile desktop("");
  desktop.SetStrings(&lines);
  TObjectList read(true);
  QMEditorEnh::ReadBookmarks(&desktop, &read);
  TMemIniFile written("");
  QMEditorEnh::WriteBookmarks(&written, &read);
  Check(written.SectionExists(QMEditorEnh::BookmarkSection), "the section is written");
  TObjectList again(true);
  Check(QMEditorEnh::ReadBookmarks(&written, &again).empty(), "a written section skips nothing");
  Check(again.GetCount() == read.GetCount(), "every written entry reads back");
  for (int i = 0; i < read.GetCount(); ++i) {
    Check(At(again, i)->GetFileName() == At(read, i)->GetFileName(), "file names read back");
    Check(At(again, i)->GetBookID() == At(read, i)->GetBookID(), "numbers read back");
    Check(At(again, i)->GetCharIndex() == At(read, i)->GetCharIndex(), "indexes read back");
    Check(At(again, i)->GetLine() == At(read, i)->GetLine(), "lines read back");
  }
  return 0;
}
