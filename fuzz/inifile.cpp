// Arbitrary bytes as an INI file: every section and key must read back, and writing one value
// must leave every other key reading as before.
#include "rtl/IniFiles.h"

#include "rtl/Classes.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// The file each input is written to, in a folder of its own that is removed at exit.
String Folder;
String File;

void RemoveFolder() {
  ::unlink(File.c_str());
  ::rmdir(Folder.c_str());
}

const String& FilePath() {
  if (File.empty()) {
    char dir[] = "/tmp/qm-fuzz-ini-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    Folder = dir;
    File = Folder + "/fuzz.ini";
    std::atexit(RemoveFolder);
  }
  return File;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

struct TEntry {
  String Section, Ident, Value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String& path = FilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const String missing = "\nmissing";  // no value read from a file holds a line break
  std::vector<TEntry> before;
  String section = "Fuzz", ident = "Key";
  {
    TIniFile ini(path);
    TStringList sections, keys, values;
    ini.ReadSections(&sections);
    for (int s = 0; s < sections.GetCount(); ++s) {
      const String name = sections.Get(s);
      Check(ini.SectionExists(name), "a listed section exists");
      ini.ReadSection(name, &keys);
      ini.ReadSectionValues(name, &values);
      Check(keys.GetCount() == values.GetCount(), "one value line per key");
      for (int k = 0; k < keys.GetCount(); ++k) {
        const String key = keys.Get(k);
        const String value = ini.ReadString(name, key, missing);
        Check(value != missing, "a listed key reads");
        Check(values.Get(k) == key + "=" + value, "value lines match the keys");
        (void)ini.ReadInteger(name, key, 0);
        (void)ini.ReadBool(name, key, false);
        before.push_back({name, key, value});
      }
    }
    if (!before.empty()) {
      section = before[0].Section;
      ident = before[0].Ident;
    }
    ini.WriteString(section, ident, "written");
  }
  TIniFile again(path);
  Check(again.ReadString(section, ident, missing) == "written", "the written value reads back");
  for (const TEntry& e : before)
    if (!(e.Section == section && e.Ident == ident))
      Check(again.ReadString(e.Section, e.Ident, missing) == e.Value, "other keys are kept");
  return 0;
}
