// Arbitrary bytes as a project file (".bpr") or a project group file (".bpg") opened in the IDE
// model: the first byte chooses which (and, for a group, a project file it may name beside it),
// the rest is the file. Opening either reads the file as the IDE would or refuses it with an
// exception; whatever opened closes again, and a group's listed projects are read back the same
// way twice.
#include "FuzzCheck.h"

#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"

#include "rtl/SysUtils.h"

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

String Folder;

void RemoveFolder() {
  for (const char* name : {"/Fuzz.bpr", "/Fuzz.bpg", "/Project1.bpr", "/Unit1.cpp"})
    ::unlink((Folder + name).c_str());
  ::rmdir(Folder.c_str());
}

// One IDE model for the whole run, in a folder of its own that is removed at exit.
TIDEModel& IDE() {
  static TIDEModel* ide = [] {
    char dir[] = "/tmp/qm-fuzz-project-XXXXXX";
    if (!::mkdtemp(dir)) std::abort();
    Folder = dir;
    std::atexit(RemoveFolder);
    auto* model = new TIDEModel(TIDEOptions{});
    model->SetOutput([](const String&) {});
    return model;
  }();
  return *ide;
}

void Write(const String& path, const char* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TIDEModel& ide = IDE();
  TIDEModules& modules = ide.GetModules();
  const bool group = data[0] & 1;
  const char* text = reinterpret_cast<const char*>(data + 1);
  const String path = Folder + (group ? "/Fuzz.bpg" : "/Fuzz.bpr");
  Write(path, text, size - 1);
  if (group && (data[0] & 2)) {
    // A project beside the group that the group may name, with a unit of its own.
    THostProject::WriteProjectFile(Folder + "/Project1.bpr", {"Unit1.cpp"}, {});
    Write(Folder + "/Unit1.cpp", "int x;\r\n", 8);
  }
  try {
    if (group) {
      int active = -1;
      const std::vector<String> listed = THostProjectGroup::ReadGroupFile(path, active);
      int again = -1;
      Check(THostProjectGroup::ReadGroupFile(path, again) == listed && again == active,
            "a group file reads the same twice");
      if (THostProjectGroup* opened = modules.OpenProjectGroup(path))
        Check(opened->GetProjectCount() >= 0, "an opened group counts its projects");
    } else if (THostProject* project = modules.OpenProject(path, true)) {
      Check(SysUtils::SameText(project->GetFileName(), path), "the project is the file opened");
    }
  } catch (const Exception&) {
    // A file the model cannot read as a project or group is refused.
  }
  Check(modules.CloseAll(), "everything opened closes");
  return 0;
}
