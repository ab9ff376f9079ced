// Arbitrary bytes as the output of a console program, cut into chunks as the pipe may deliver
// them: the first byte seeds the chunk lengths, the rest is the output. The lines the console
// runner reports are the same whatever the chunks, hold no line break, and are the output cut at
// LF (a CR just before it dropped) and at a CR alone, with the text after the last break as a
// last line.
#include "FuzzCheck.h"

#include "ideaccess/ConsoleRedirect.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

class TLineCollector : public TConsoleRedirect {
 public:
  TLineCollector() : TConsoleRedirect(nullptr) {}
  std::vector<String> Lines;

  void Run(std::string_view output, std::uint8_t seed) {
    std::uint32_t state = seed * 2654435761u + 1;
    while (!output.empty()) {
      state = state * 1103515245u + 12345u;
      const std::size_t length = seed == 0 ? output.size() : 1 + (state >> 16) % 8;
      const std::size_t take = length < output.size() ? length : output.size();
      Feed(output.substr(0, take));
      output.remove_prefix(take);
    }
    Flush();
  }

 protected:
  void ParseLine(const String& line) override { Lines.push_back(line); }
};

std::vector<String> Expected(std::string_view output) {
  std::vector<String> lines;
  String line;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '\r') {
      if (i + 1 < output.size() && output[i + 1] == '\n') ++i;
    } else if (c != '\n') {
      line.push_back(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view output(reinterpret_cast<const char*>(data + 1), size - 1);
  TLineCollector whole, chunked;
  whole.Run(output, 0);
  chunked.Run(output, data[0] == 0 ? 1 : data[0]);
  Check(whole.Lines == chunked.Lines, "the chunks do not change the lines");
  for (const String& line : whole.Lines)
    Check(line.find_first_of("\r\n") == String::npos, "a line holds no line break");
  Check(whole.Lines == Expected(output), "the lines are the output cut at its breaks");
  return 0;
}
