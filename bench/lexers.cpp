// Throughput of the lexers: the C/C++ token list (tokenizing alone, and tokenizing with every
// token's kind), the Pascal tokenizer, and the name search against the standard library's
// Boyer-Moore-Horspool searcher; with libclang's development files installed, libclang's
// tokenizer on the same text. The corpus is made at run time from this machine's C/C++ headers,
// pasted together with CR LF line breaks.
//
// Counters: bytes per second; "allocs/token", the heap allocations (operator new and the token
// list's buffer allocator together) per token in one iteration. The list benchmarks give one
// list text after text, as a caller that reuses its list would (the list then keeps its
// buffers); the typical-line benchmark makes a new list per line, as the swap-equation command
// does. Aims: the same bytes per second at 10 MB and at 100 MB (within 20%), token boundaries at
// three times libclang's speed or better, and no allocation per token.
#include "lexers/QMPasParser.h"
#include "lexers/dvBCBTokenList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#if defined(QM_WITH_LIBCLANG) && __has_include(<clang-c/Index.h>)
#include <clang-c/Index.h>
#define QM_BENCH_LIBCLANG 1
#endif

// ---------------------------------------------------------------------------------------------
// Allocation counting.
namespace {
std::size_t Allocations = 0;
}  // namespace

// (Out of line, so that the compiler never pairs an inlined free with an operator new.)
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++Allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void* CountingRealloc(void* block, std::size_t size) {
  ++Allocations;
  return std::realloc(block, size);
}

const bool CountingInstalled = [] {
  dvBCBTokenList::ReallocProc = &CountingRealloc;
  return true;
}();

// ---------------------------------------------------------------------------------------------
// Inputs.

// The headers below /usr/include in path order, their line breaks made CR LF, pasted together
// (and repeated when they are fewer) up to `megabytes` MB.
const std::string& HeaderCorpus(int megabytes) {
  static std::map<int, std::string> made;
  auto it = made.find(megabytes);
  if (it != made.end()) return it->second;
  static std::vector<std::string> files = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (auto i = std::filesystem::recursive_directory_iterator(
             "/usr/include", std::filesystem::directory_options::skip_permission_denied, ec);
         i != std::filesystem::recursive_directory_iterator(); i.increment(ec)) {
      if (ec) break;
      const auto ext = i->path().extension();
      if (i->is_regular_file(ec) && (ext == ".h" || ext == ".hpp")) paths.push_back(i->path());
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> out;
    for (const auto& p : paths) {
      std::ifstream in(p, std::ios::binary);
      std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string crlf;
      crlf.reserve(raw.size() + raw.size() / 16);
      for (char c : raw) {
        if (c == '\0') continue;  // a zero byte would end the text
        if (c == '\n') crlf += '\r';
        if (c != '\r') crlf += c;
      }
      out.push_back(std::move(crlf));
    }
    return out;
  }();
  // Every k-th header first, then the ones after those, and so on, so that corpora of every
  // size are alike in what they hold (and grow linearly only with their size).
  const std::size_t want = static_cast<std::size_t>(megabytes) << 20;
  std::size_t total = 0;
  for (const auto& f : files) total += f.size();
  const std::size_t stride = std::max<std::size_t>(1, total / want);
  std::string corpus;
  corpus.reserve(want);
  for (std::size_t round = 0; corpus.size() < want && !files.empty(); ++round)
    for (std::size_t i = round % stride; i < files.size() && corpus.size() < want; i += stride)
      corpus.append(files[i], 0, std::min(files[i].size(), want - corpus.size()));
  if (corpus.empty()) corpus.assign(want, ';');  // no headers on this machine
  return made.emplace(megabytes, std::move(corpus)).first->second;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string s;
  s.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) s += piece;
  return s;
}

// The pathological inputs, by name.
const std::string& Pathological(const std::string& name) {
  static const std::map<std::string, std::string> inputs = {
      {"semicolons", std::string(1000000, ';')},
      {"identifier", "a" + std::string((1 << 20) - 1, 'x')},
      {"comment", "/*" + std::string((1 << 20) - 4, 'x') + "*/"},
      {"directives", Repeat("#define NAME(a, b) ((a) + (b))\r\n", 10000)},
  };
  return inputs.at(name);
}

// A typical line of the swap-equation command.
const std::string TypicalLine = "    FItems[Index]->Caption = Prefix + AnsiString(Value);\r\n";

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void SetAllocsPerToken(benchmark::State& state, std::size_t allocs, std::size_t tokens) {
  state.counters["allocs/token"] =
      tokens ? static_cast<double>(allocs) / static_cast<double>(tokens) : 0.0;
}

// ---------------------------------------------------------------------------------------------
// The C/C++ token list.

// The list has held the text once before the measured iterations (its buffers have grown).
void TokenListSetOrigin(benchmark::State& state, const std::string& text) {
  TBCBTokenList list;
  list.SetOrigin(text.data(), static_cast<int>(text.size()));
  std::size_t allocs = 0;
  for (auto _ : state) {
    const std::size_t before = Allocations;
    list.SetOrigin(text.data(), static_cast<int>(text.size()));
    allocs = Allocations - before;
    benchmark::DoNotOptimize(list.GetCount());
  }
  SetBytes(state, text.size());
  SetAllocsPerToken(state, allocs, static_cast<std::size_t>(list.GetCount()));
  state.counters["tokens"] = list.GetCount();
}

void TokenListKinds(benchmark::State& state, const std::string& text) {
  TBCBTokenList list;
  list.SetOrigin(text.data(), static_cast<int>(text.size()));
  std::size_t allocs = 0;
  for (auto _ : state) {
    const std::size_t before = Allocations;
    list.SetOrigin(text.data(), static_cast<int>(text.size()));
    unsigned sum = 0;
    for (int i = 0, n = list.GetCount(); i < n; ++i) sum += list.GetTokenID(i);
    allocs = Allocations - before;
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state, text.size());
  SetAllocsPerToken(state, allocs, static_cast<std::size_t>(list.GetCount()));
}

void BM_TokenList_SetOrigin_Headers(benchmark::State& state) {
  TokenListSetOrigin(state, HeaderCorpus(static_cast<int>(state.range(0))));
}
void BM_TokenList_Kinds_Headers(benchmark::State& state) {
  TokenListKinds(state, HeaderCorpus(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_TokenList_SetOrigin_Headers)
    ->ArgName("MB")->Arg(10)->Arg(100)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenList_Kinds_Headers)
    ->ArgName("MB")->Arg(10)->Arg(100)->MinTime(2)->Unit(benchmark::kMillisecond);

// The swap-equation path: a new list for one line, tokenized and walked.
void BM_TokenList_TypicalLine(benchmark::State& state) {
  std::size_t allocs = 0, tokens = 0;
  for (auto _ : state) {
    const std::size_t before = Allocations;
    TBCBTokenList list;
    list.SetOrigin(TypicalLine.data(), static_cast<int>(TypicalLine.size()));
    unsigned sum = 0;
    for (list.SetRunIndex(0); list.GetRunID() != TBCBTokenList::ctknull; list.NextNonJunk())
      sum += list.GetRunID();
    allocs = Allocations - before;
    tokens = static_cast<std::size_t>(list.GetCount());
    benchmark::DoNotOptimize(sum);
  }
  SetBytes(state, TypicalLine.size());
  SetAllocsPerToken(state, allocs, tokens);
}
BENCHMARK(BM_TokenList_TypicalLine);

// ---------------------------------------------------------------------------------------------
// The Pascal tokenizer.

void PasTokens(benchmark::State& state, const std::string& text) {
  std::size_t tokens = 0;
  for (auto _ : state) {
    TQMPasParser p;
    p.SetOrigin(text.c_str());
    tokens = 0;
    for (p.NextToken(); p.GetToken()->GetID() != TQMPasParser::tkNull; p.NextToken()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  SetBytes(state, text.size());
  state.counters["tokens"] = static_cast<double>(tokens);
}

void BM_PasParser_Headers(benchmark::State& state) {
  PasTokens(state, HeaderCorpus(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_PasParser_Headers)
    ->ArgName("MB")->Arg(10)->Arg(100)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_PasParser_TypicalLine(benchmark::State& state) { PasTokens(state, TypicalLine); }
BENCHMARK(BM_PasParser_TypicalLine);

const std::string PascalUnit = Repeat(
    "procedure TFoo.Bar(const S: string; var N: Integer);\r\n"
    "{ note } (* more *) // comment\r\n"
    "begin\r\n  N := Length(S) + $1F + #13; if N >= 10 then Exit;\r\n  S := 'it''s';\r\nend;\r\n",
    100000);

void BM_PasParser_PascalUnit(benchmark::State& state) { PasTokens(state, PascalUnit); }
BENCHMARK(BM_PasParser_PascalUnit)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// Pathological inputs, for both tokenizers.

const char* const PathologicalNames[] = {"semicolons", "identifier", "comment", "directives"};

void RegisterPathological() {
  for (const char* name : PathologicalNames) {
    benchmark::RegisterBenchmark(
        (std::string("BM_TokenList_SetOrigin_") + name).c_str(),
        [name](benchmark::State& s) { TokenListSetOrigin(s, Pathological(name)); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        (std::string("BM_TokenList_Kinds_") + name).c_str(),
        [name](benchmark::State& s) { TokenListKinds(s, Pathological(name)); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("BM_PasParser_") + name).c_str(),
                                 [name](benchmark::State& s) { PasTokens(s, Pathological(name)); })
        ->Unit(benchmark::kMillisecond);
  }
}
const bool PathologicalRegistered = (RegisterPathological(), true);

// ---------------------------------------------------------------------------------------------
// Name search: every non-overlapping match of a pattern in 10 MB of headers.

const char* const Patterns[] = {"size_t", "__attribute__", "TObject"};

void BM_NameSearch_Sunday(benchmark::State& state) {
  const std::string& text = HeaderCorpus(10);
  const std::string pattern = Patterns[state.range(0)];
  TBCBTokenList list;
  list.SetOrigin(text.data(), static_cast<int>(text.size()));
  TdrSearcher& s = *list.GetSearcher();
  std::size_t found = 0;
  for (auto _ : state) {
    s.Init(pattern);
    found = 0;
    while (!s.GetFinished())
      if (s.Next() >= 0) ++found;
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, text.size());
  state.counters["found"] = static_cast<double>(found);
  state.SetLabel(pattern);
}
BENCHMARK(BM_NameSearch_Sunday)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_NameSearch_StdHorspool(benchmark::State& state) {
  const std::string& text = HeaderCorpus(10);
  const std::string pattern = Patterns[state.range(0)];
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (auto at = text.begin();;) {
      at = std::search(at, text.end(), searcher);
      if (at == text.end()) break;
      ++found;
      at += static_cast<std::ptrdiff_t>(pattern.size());
    }
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, text.size());
  state.counters["found"] = static_cast<double>(found);
  state.SetLabel(pattern);
}
BENCHMARK(BM_NameSearch_StdHorspool)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// libclang's tokenizer on the same text (token boundaries and kinds), when it is installed.
#ifdef QM_BENCH_LIBCLANG
void BM_Libclang_Tokenize_Headers(benchmark::State& state) {
  // Wrapped in "#if 0" so that parsing the translation unit (set-up, not measured) skips the
  // text; clang_tokenize lexes the range raw all the same.
  const std::string src =
      "#if 0\r\n" + HeaderCorpus(static_cast<int>(state.range(0))) + "\r\n#endif\r\n";
  CXIndex index = clang_createIndex(0, 0);
  CXUnsavedFile file{"corpus.cpp", src.data(), static_cast<unsigned long>(src.size())};
  const char* args[] = {"-x", "c++"};
  CXTranslationUnit tu = clang_parseTranslationUnit(index, "corpus.cpp", args, 2, &file, 1,
                                                    CXTranslationUnit_SingleFileParse);
  if (!tu) {
    state.SkipWithError("libclang could not parse the corpus");
    clang_disposeIndex(index);
    return;
  }
  CXFile cxfile = clang_getFile(tu, "corpus.cpp");
  const CXSourceRange range =
      clang_getRange(clang_getLocationForOffset(tu, cxfile, 0),
                     clang_getLocationForOffset(tu, cxfile, static_cast<unsigned>(src.size())));
  unsigned count = 0;
  for (auto _ : state) {
    CXToken* tokens = nullptr;
    clang_tokenize(tu, range, &tokens, &count);
    unsigned sum = 0;
    for (unsigned i = 0; i < count; ++i) sum += clang_getTokenKind(tokens[i]);
    benchmark::DoNotOptimize(sum);
    clang_disposeTokens(tu, tokens, count);
  }
  SetBytes(state, src.size());
  state.counters["tokens"] = count;
  clang_disposeTranslationUnit(tu);
  clang_disposeIndex(index);
}
BENCHMARK(BM_Libclang_Tokenize_Headers)
    ->ArgName("MB")->Arg(10)->Arg(100)->MinTime(2)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
