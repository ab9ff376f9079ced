// The IDE model's editor buffer: what an edit, a conversion, a save and a run of line edits
// cost as the buffer grows.
//
// Aims:
// - EditNearEnd: one edit through an undoable writer near the end of a 1 MB and of a 100 MB
//   buffer (each followed by its undo, so that the buffer stays the same) costs the same within
//   2x: the cost is the change's, not the buffer's.
// - CharPosToPos / PosToCharPos: logarithmic in the number of lines (up to 10^6 lines).
// - SaveToStream: linear in the size, close to the speed of MemCopy of the same bytes; the LF
//   variant converts every line break on the way. ReadInChunks reads the buffer as the add-in's
//   reader loop does (24576 bytes at a time into a memory stream).
// - ConsecutiveLineEdits: N single-line edits down a buffer of N lines, each through its own
//   undoable writer (as the add-in replaces line after line), linear in N.
#include "EditorBuffer.h"

#include "rtl/Classes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {
// A text of about `bytes` bytes in lines of 40 to 60 bytes with CR LF breaks.
String MakeText(std::size_t bytes) {
  String text;
  text.reserve(bytes + 64);
  char line[96];
  for (int i = 0; text.size() < bytes; ++i) {
    const int n = std::snprintf(line, sizeof line, "    int value_%d = compute(%d, %d);\r\n", i,
                                i % 97, i % 13);
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

String MakeLines(int lines) {
  String text;
  text.reserve(static_cast<std::size_t>(lines) * 40);
  char line[96];
  for (int i = 0; i < lines; ++i) {
    const int n = std::snprintf(line, sizeof line, "    x%d = y%d + %d;\r\n", i, i, i % 7);
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

void EditNearEnd(benchmark::State& state) {
  TEditBuffer buffer;
  buffer.Load(MakeText(static_cast<std::size_t>(state.range(0))));
  auto edit = [&] {
    const int pos = buffer.GetLength() - 100;
    {
      TEditBufferCursor cursor(buffer, true);
      cursor.CopyTo(pos);
      cursor.DeleteTo(pos + 5);
      cursor.Insert("value\r\n");
      cursor.CopyTo(OTAEndOfBuffer);
    }
    buffer.Undo();
  };
  edit();  // the first edit makes the buffer's gap; the measured ones reuse it
  for (auto _ : state) edit();
  state.SetLabel(std::to_string(state.range(0) >> 20) + " MB");
}
BENCHMARK(EditNearEnd)->Arg(1 << 20)->Arg(100 << 20);

void CharPosToPos(benchmark::State& state) {
  TEditBuffer buffer;
  buffer.Load(MakeLines(static_cast<int>(state.range(0))));
  std::mt19937 random(7);
  std::vector<TOTACharPos> targets(4096);
  for (TOTACharPos& t : targets)
    t = TOTACharPos{static_cast<std::int16_t>(random() % 12),
                    1 + static_cast<int>(random() % static_cast<unsigned>(state.range(0)))};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(buffer.CharPosToPos(targets[i++ & 4095]));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(CharPosToPos)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN);

void PosToCharPos(benchmark::State& state) {
  TEditBuffer buffer;
  buffer.Load(MakeLines(static_cast<int>(state.range(0))));
  std::mt19937 random(7);
  std::vector<int> targets(4096);
  for (int& t : targets) t = static_cast<int>(random() % static_cast<unsigned>(buffer.GetLength()));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(buffer.PosToCharPos(targets[i++ & 4095]));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(PosToCharPos)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oLogN);

// Saves into a memory stream of the right size, rewound before each save.
void Save(benchmark::State& state, TEditBuffer::TLineBreak lineBreak) {
  TEditBuffer buffer;
  buffer.Load(MakeText(static_cast<std::size_t>(state.range(0))));
  buffer.SetLineBreak(lineBreak);
  TMemoryStream stream;
  stream.SetSize(buffer.GetLength());
  for (auto _ : state) {
    stream.SetPosition(0);
    buffer.SaveToStream(stream);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * buffer.GetLength());
  state.SetComplexityN(state.range(0));
}
void SaveToStream(benchmark::State& state) {
  Save(state, TEditBuffer::lbCRLF);
}
void SaveToStreamLF(benchmark::State& state) {
  Save(state, TEditBuffer::lbLF);
}
BENCHMARK(SaveToStream)->Arg(10 << 20)->Arg(100 << 20)->Complexity(benchmark::oN);
BENCHMARK(SaveToStreamLF)->Arg(10 << 20)->Arg(100 << 20)->Complexity(benchmark::oN);

void ReadInChunks(benchmark::State& state) {
  TEditBuffer buffer;
  buffer.Load(MakeText(static_cast<std::size_t>(state.range(0))));
  TMemoryStream stream;
  stream.SetSize(buffer.GetLength() + 1);
  std::vector<char> chunk(24576);
  for (auto _ : state) {
    stream.SetPosition(0);
    int pos = 0;
    int n;
    while ((n = buffer.GetText(pos, chunk.data(), 24576)) == 24576) {
      stream.WriteBuffer(chunk.data(), n);
      pos += n;
    }
    stream.WriteBuffer(chunk.data(), n);
    const char zero = 0;
    stream.WriteBuffer(&zero, 1);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * buffer.GetLength());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ReadInChunks)->Arg(10 << 20)->Arg(100 << 20)->Complexity(benchmark::oN);

void MemCopy(benchmark::State& state) {
  const String text = MakeText(static_cast<std::size_t>(state.range(0)));
  std::vector<char> target(text.size());
  for (auto _ : state) {
    std::memcpy(target.data(), text.data(), text.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(MemCopy)->Arg(10 << 20)->Arg(100 << 20);

void ConsecutiveLineEdits(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const String text = MakeLines(lines);
  TEditBuffer buffer;
  for (auto _ : state) {
    state.PauseTiming();
    buffer.Load(text);
    state.ResumeTiming();
    for (int line = 1; line <= lines; ++line) {
      const int start = buffer.GetLineStart(line);
      const int end = buffer.GetLineEnd(line);
      TEditBufferCursor cursor(buffer, true);
      cursor.CopyTo(start);
      cursor.DeleteTo(end);
      cursor.Insert("    y = x + 1;");
      cursor.CopyTo(OTAEndOfBuffer);
    }
  }
  state.SetComplexityN(lines);
}
BENCHMARK(ConsecutiveLineEdits)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
}  // namespace

BENCHMARK_MAIN();
