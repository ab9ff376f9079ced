/*
 * Gives each test a complete IDE model with the add-in's registries in it, and short ways to its
 * menu, lists and recorded shell calls. SetUp swaps the process-wide shell service before it
 * builds the host and the registries; TearDown undoes these steps in reverse and puts the earlier
 * service back last. The lock holder at the end works on its own, so a test that touches the
 * add-in's files creates one itself.
 */
#include "src/core/CoreFixture.h"

#include "ideaccess/Qmiolib.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "win/ShellService.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

void CoreFixture::SetUp() {
  FSavedShell = ShellService::SetShellService(nullptr);
  FHost = std::make_unique<HostFixture>(QM_IDE_VERSION);
  QMExpert::Initialize();
}

void CoreFixture::TearDown() {
  QMExpert::Finalize();
  FHost.reset();
  ShellService::SetShellService(std::move(FSavedShell));
}

void CoreFixture::RestartIDE(int version) {
  // Assigning alone would construct the second host while the first was still alive; the reset
  // makes sure only one exists at a time.
  FHost.reset();
  FHost = std::make_unique<HostFixture>(version);
}

TCustomActionList* CoreFixture::ActionList() const {
  return IDE().GetActionList();
}

TCustomImageList* CoreFixture::ImageList() const {
  return IDE().GetImageList();
}

TMenuItem* CoreFixture::QuillmateMenu() const {
  TMenuItem* root = MainMenu()->GetItems();
  for (int i = 0; i < root->GetCount(); ++i)
    if (root->GetItem(i)->GetName() == "QuillmateMenu") return root->GetItem(i);
  return nullptr;
}

std::vector<String> CoreFixture::ShellCalls() const {
  std::vector<String> calls;
  for (const TShellCall& call : ShellService::GetShellService().GetCalls())
    calls.push_back(call.ToString());
  return calls;
}

// ---------------------------------------------------------------------------------------------
TAddinFiles::TAddinFiles() : FFolder(Qmiolib::GetDllPath()) {
  const String lock = FFolder + ".qm-addin-files.lock";
  FLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // Waits until the other runner lets go. The lock belongs to this open file, so a second
  // TAddinFiles in the same test would wait for ever.
  if (FLock < 0 || ::flock(FLock, LOCK_EX) != 0) throw Exception("Cannot lock " + lock);
  RemoveAll();
}

TAddinFiles::~TAddinFiles() {
  RemoveAll();
  ::flock(FLock, LOCK_UN);
  ::close(FLock);
}

void TAddinFiles::RemoveAll() const {
  std::error_code ec;
  for (const char* name : {QMExpert::SwitchFileName, QMExpert::LogFileName, "Help"})
    std::filesystem::remove_all(FFolder + name, ec);
}

void TAddinFiles::Write(const String& name, const String& bytes) const {
  const std::filesystem::path path(Path(name));
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

String TAddinFiles::Read(const String& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
