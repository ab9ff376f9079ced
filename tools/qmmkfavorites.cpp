// qmmkfavorites [--force] FILE: writes an empty favorites store to FILE, as an installer would.
// An existing FILE is kept unless --force is given (it may hold someone's favorites). The store
// is made under a temporary name beside FILE and renamed over it, so FILE is never half written.
#include "db/TinyDB.h"
#include "rtl/SysUtils.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
  bool force = argc == 3 && std::strcmp(argv[1], "--force") == 0;
  if (argc != 2 && !force) {
    std::fprintf(stderr, "usage: qmmkfavorites [--force] FILE\n");
    return 2;
  }
  String target = SysUtils::ExpandFileName(argv[argc - 1]);
  if (!force && SysUtils::FileExists(target)) {
    std::fprintf(stderr, "qmmkfavorites: %s exists (use --force to replace it)\n", target.c_str());
    return 1;
  }
  String temporary = target + ".new-" + SysUtils::IntToStr(static_cast<Integer>(getpid()));
  SysUtils::DeleteFile(temporary);
  try {
    TinyDB::CreateDatabase(temporary);
  } catch (const Exception& e) {
    std::fprintf(stderr, "qmmkfavorites: %s\n", e.Message().c_str());
    return 1;
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::perror("qmmkfavorites");
    SysUtils::DeleteFile(temporary);
    return 1;
  }
  return 0;
}
