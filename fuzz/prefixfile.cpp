// Arbitrary bytes as a prefix file (".pre"): merged into a table, every class the file gives a
// prefix takes it (that of the first line of its name), the count is the file's lines, and the
// table written as a prefix file reads back line for line.
#include "experts/Prefix/QConfigPrefix.h"

#include "rtl/Classes.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// The files each input is written to and the table saved to, in a folder of its own that is
// removed at exit.
String Folder;
String InFile;
String OutFile;

void RemoveFolder() {
  ::unlink(InFile.c_str());
  ::unlink(OutFile.c_str());
  ::rmdir(Folder.c_str());
}

void MakeFolder() {
  if (!Folder.empty()) return;
  char dir[] = "/tmp/qm-fuzz-prefix-XXXXXX";
  if (!::mkdtemp(dir)) std::abort();
  Folder = dir;
  InFile = Folder + "/in.pre";
  OutFile = Folder + "/out.pre";
  std::atexit(RemoveFolder);
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MakeFolder();
  {
    std::ofstream out(InFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TStringList table;
  table.Add("TButton=btn");
  table.Add("TEdit=edt");
  const int count = QConfigPrefix::LoadPrefixFile(InFile, &table);

  TStringList lines;
  lines.LoadFromFile(InFile);
  Check(count == lines.GetCount(), "the count is the file's lines");
  for (int i = 0; i < lines.GetCount(); ++i) {
    // A class whose first line empties its prefix leaves the table, and a later line of it may
    // bring it back: only given prefixes are checked.
    const String name = lines.GetName(i);
    const String prefix = lines.GetValue(name);
    if (name.empty() || prefix.empty()) continue;
    Check(table.GetValue(name) == prefix, "a class takes the file's prefix");
  }

  QConfigPrefix::SavePrefixFile(OutFile, &table);
  TStringList back;
  back.LoadFromFile(OutFile);
  Check(back.GetText() == table.GetText(), "the written table reads back");
  return 0;
}
