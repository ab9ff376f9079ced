// Arbitrary bytes as the registry file: either a clear ERegistryException, or a registry whose
// every key and value reads through TRegistry, and which writes and reloads to the same content.
#include "rtl/Registry.h"

#include "rtl/Classes.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// The file each input is written to, in a folder of its own that is removed at exit.
String Folder;
String File;

void RemoveFolder() {
  ::unlink(File.c_str());
  ::rmdir(Folder.c_str());
}

// An empty File marks the first call, so the folder is made and its removal registered once per
// process; later inputs overwrite the same file.
const String& FilePath() {
  if (File.empty()) {
    char dir[] = "/tmp/qm-fuzz-reg-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    Folder = dir;
    File = Folder + "/registry.txt";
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

// Walks one root with an explicit stack instead of recursion, so deeply nested keys do not use up
// the call stack. Each path popped is opened, its values are read by type, and its subkeys are
// pushed.
void ReadEverything(HKEY root) {
  TRegistry reg;
  reg.SetRootKey(root);
  std::vector<String> pending{"\\"};
  TStringList names;
  while (!pending.empty()) {
    // Copied before the pop, which destroys the element.
    const String path = pending.back();
    pending.pop_back();
    Check(reg.OpenKeyReadOnly(path), "a listed key opens");
    reg.GetValueNames(&names);
    for (int i = 0; i < names.GetCount(); ++i) {
      const String name = names.Get(i);
      const int size = reg.GetDataSize(name);
      Check(size >= 0, "a listed value has a size");
      switch (reg.GetDataType(name)) {
        case rdString:
        case rdExpandString:
          // The stored size counts a terminating zero: "abc" reads as 3 characters and has size 4.
          Check(static_cast<int>(reg.ReadString(name).size()) + 1 == size, "text size");
          break;
        case rdInteger:
          (void)reg.ReadInteger(name);
          break;
        case rdBinary: {
          // The extra byte keeps the buffer non-empty, so a value of size 0 still gets a valid
          // pointer.
          std::vector<char> buf(static_cast<std::size_t>(size) + 1);
          Check(reg.ReadBinaryData(name, buf.data(), size) == size, "binary size");
          break;
        }
        case rdUnknown:
          Check(false, "a listed value has a type");
          break;
      }
    }
    // Refills the list used for value names, so this must follow the value loop.
    reg.GetKeyNames(&names);
    for (int i = 0; i < names.GetCount(); ++i)
      pending.push_back("\\" + RegistryStore::JoinKeyPath(path, names.Get(i)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String& path = FilePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  String saved;
  try {
    TFileRegistryStore store(path);
    Registry::SetStore(&store);
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS,
                      HKEY_CURRENT_CONFIG})
      ReadEverything(root);
    {
      TRegistry reg;
      Check(reg.OpenKey("\\Software\\Fuzz", true), "a key is made");
      reg.WriteString("Written", "value");
    }
    // A count of exactly one also shows that the read-only walk wrote nothing.
    Check(store.GetWriteCount() == 1, "closing the changed key wrote the file once");
    saved = store.SaveToText();
    // The store is a local object, so it is uninstalled before it goes out of scope.
    Registry::SetStore(nullptr);
  } catch (const ERegistryException&) {
    Registry::SetStore(nullptr);
    return 0;
  }
  // Outside the try block, so an exception while loading the store's own output escapes and is
  // reported.
  TFileRegistryStore reloaded(path);
  Check(reloaded.SaveToText() == saved, "the written file reloads to the same registry");
  return 0;
}
