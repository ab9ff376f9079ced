// Arbitrary bytes as a source file loaded into an editor buffer: line breaks of every kind,
// NUL bytes and long lines. Saving gives the file back; the lines, their starts and the
// conversions between positions agree with each other and with the bytes held.
#include "FuzzCheck.h"

#include "EditorBuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String file(reinterpret_cast<const char*>(data), size);
  TEditBuffer buffer;
  buffer.Load(file);
  Check(buffer.Save() == file, "saving gives the file back");
  const String text = buffer.GetText();
  Check(static_cast<int>(text.size()) == buffer.GetLength(), "the length is the text's");

  // The lines as the text's breaks cut it: CR LF, a lone CR, a lone LF.
  int line = 1;
  int start = 0;
  for (int pos = 0; pos <= buffer.GetLength(); ++pos) {
    const bool end = pos == buffer.GetLength();
    const char c = end ? '\0' : text[static_cast<std::size_t>(pos)];
    if (!end && c != '\r' && c != '\n') continue;
    Check(buffer.GetLineStart(line) == start, "a line starts after the break before it");
    Check(buffer.GetLineEnd(line) == pos, "a line ends at its break");
    Check(buffer.GetLineText(line) ==
              text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(pos - start)),
          "a line's text is the bytes up to its break");
    Check(buffer.GetLineFromPos(start) == line && buffer.GetLineFromPos(pos) == line,
          "the positions of a line belong to it");
    const int probe = start + (pos - start) / 2;
    const TOTACharPos at = buffer.PosToCharPos(probe);
    if (probe - start <= 32767) {
      Check(at.Line == line && at.CharIndex == probe - start, "a position is its line and index");
      Check(buffer.CharPosToPos(at) == probe, "a character position converts back");
    }
    if (end) break;
    if (c == '\r' && pos + 1 < buffer.GetLength() &&
        text[static_cast<std::size_t>(pos) + 1] == '\n')
      ++pos;
    start = pos + 1;
    ++line;
  }
  Check(buffer.GetLineCount() == line, "one line more than breaks");
  Check(buffer.GetLineText(0).empty() && buffer.GetLineText(line + 1).empty(),
        "lines outside the text are empty");
  return 0;
}
