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

QM_DEFINE_CLASS(TFakeIDEServices)

namespace {
// The names of the main menu's top-level items, as the IDE has them.
constexpr const char* MenuNames[] = {"FileMenu",    "EditMenu",   "SearchMenu", "ViewMenu",
                                     "ProjectMenu", "RunMenu",    "ComponentMenu",
                                     "DatabaseMenu", "ToolsMenu", "WindowMenu", "HelpMenu"};
}  // namespace

TFakeIDEServices::TFakeIDEServices(int ideVersion, int menuItems) : FIDEVersion(ideVersion) {
  FRoot = new TComponent(nullptr);
  FActionList = new TActionList(FRoot);
  FActionList->SetName("ActionList1");
  FImageList = new TImageList(FRoot);
  FMainMenu = new TMainMenu(FRoot);
  for (int i = 0; i < menuItems; ++i) {
    auto* item = new TMenuItem(FRoot);
    item->SetName(i < static_cast<int>(std::size(MenuNames)) ? MenuNames[i]
                                                             : "Menu" + std::to_string(i));
    item->SetCaption(item->GetName());
    FMainMenu->GetItems()->Add(item);
  }
}

TFakeIDEServices::~TFakeIDEServices() { delete FRoot; }

HRESULT TFakeIDEServices::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  const TGUID& services =
      FIDEVersion == 5 ? ToolsAPI::IID_IOTAServices50 : ToolsAPI::IID_IOTAServices60;
  if (iid == services) {
    *obj = static_cast<IOTAServices*>(this);
  } else if (iid == IBorlandIDEServices::IID) {
    *obj = static_cast<IBorlandIDEServices*>(this);
  } else if (iid == IOTAWizardServices::IID) {
    *obj = static_cast<IOTAWizardServices*>(this);
  } else if (iid == INTAServices::IID) {
    *obj = static_cast<INTAServices*>(this);
  } else {
    return TInterfacedObject::QueryInterface(iid, obj);
  }
  AddRef();
  return S_OK;
}

int TFakeIDEServices::AddNotifier(const IntfPtr<IOTAIDENotifier>& notifier) {
  Notifiers.push_back(notifier);
  return static_cast<int>(Notifiers.size()) - 1;
}

void TFakeIDEServices::RemoveNotifier(int index) {
  Notifiers.at(static_cast<std::size_t>(index)).reset();
}

String TFakeIDEServices::GetBaseRegistryKey() {
  return FIDEVersion == 5 ? "Software\\Borland\\C++Builder\\5.0" : "Software\\Borland\\C++Builder\\6.0";
}

int TFakeIDEServices::AddWizard(const IntfPtr<IOTAWizard>& wizard) {
  Wizards.push_back(wizard);
  return static_cast<int>(Wizards.size()) - 1;
}

void TFakeIDEServices::RemoveWizard(int index) {
  Wizards.at(static_cast<std::size_t>(index)).reset();
}

// ---------------------------------------------------------------------------------------------
void CoreFixture::SetUp() {
  Registry::SetStore(&Registry);
  FSavedShell = ShellService::SetShellService(nullptr);
  UseServices(new TFakeIDEServices(QM_IDE_VERSION));
  QMExpert::Initialize();
}

void CoreFixture::TearDown() {
  QMExpert::Finalize();
  BorlandIDEServices.reset();
  for (TFakeIDEServices* s : FServices) s->Release();
  FServices.clear();
  ShellService::SetShellService(std::move(FSavedShell));
  Registry::SetStore(nullptr);
}

void CoreFixture::UseServices(TFakeIDEServices* services) {
  services->AddRef();
  FServices.push_back(services);
  BorlandIDEServices = static_cast<IBorlandIDEServices*>(services);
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

String CoreFixture::BaseKey() {
  return QM_IDE_VERSION == 5 ? "Software\\Borland\\C++Builder\\5.0"
                             : "Software\\Borland\\C++Builder\\6.0";
}

// ---------------------------------------------------------------------------------------------
TAddinFiles::TAddinFiles() : FFolder(Qmiolib::GetDllPath()) {
  const String lock = FFolder + ".qm-addin-files.lock";
  FLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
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
