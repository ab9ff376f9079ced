#include "AddinLoader.h"

#include "IDEDebugger.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEServices.h"

#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

using namespace SysUtils;

namespace fs = std::filesystem;

namespace {
// The registration routine handed to the entry point: registers a wizard with the IDE.
bool RegisterWizard(const IntfPtr<IOTAWizard>& wizard) {
  TIDEModel* ide = TIDEModel::Current();
  return ide && ide->GetServicesObject().AddWizard(wizard) >= 0;
}

[[noreturn]] void RaiseIO(const String& message) {
  throw EInOutError(message);
}

bool IsLinkOrFile(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Whether an object's code belongs to the module: its class is one of the module's, or the
// object was made by the module's code from a class of the class library whose virtual table
// the module carries a copy of (a class without an out-of-line virtual function gets one in
// every library that makes its objects). Either way its virtual calls would end in the module.
bool ClassInModule(const TObject* obj, HMODULE module) {
  if (!obj) return false;
  if (Windows::FindClassHInstance(obj->ClassType()) == module) return true;
  const void* whole = dynamic_cast<const void*>(obj);
  const void* table = *static_cast<const void* const*>(whole);
  return Windows::ModuleOfAddress(table) == module;
}

// Whether a handler would run the module's code. Its bound object is not touched: the module's
// units may have freed it already.
bool MethodInModule(const TMethod& m, HMODULE module) {
  if (m.IsEmpty()) return false;
  if (Windows::ModuleOfAddress(m.Invoker()) == module) return true;
  // A closure bound to a member function holds the function's address in its first word
  // (a virtual member holds a small vtable offset, which lies in no module).
  const void* code = nullptr;
  std::memcpy(&code, m.Code(), sizeof code);
  return code && Windows::ModuleOfAddress(code) == module;
}

String Describe(const TComponent* c) {
  String name = c->GetName().empty() ? String("(unnamed)") : c->GetName();
  return name + " (" + c->ClassName() + ")";
}

// Every component the IDE can reach: the application's components and what they own, the
// actions of action lists, the items of menus.
void WalkComponents(TComponent* root, const std::function<void(TComponent*)>& visit,
                    std::set<TComponent*>& seen) {
  if (!root || !seen.insert(root).second) return;
  visit(root);
  for (int i = 0; i < root->GetComponentCount(); ++i)
    WalkComponents(root->GetComponent(i), visit, seen);
  if (auto* list = dynamic_cast<TCustomActionList*>(root))
    for (int i = 0; i < list->GetActionCount(); ++i)
      WalkComponents(list->GetAction(i), visit, seen);
  if (auto* menu = dynamic_cast<TMenu*>(root)) WalkComponents(menu->GetItems(), visit, seen);
  if (auto* item = dynamic_cast<TMenuItem*>(root))
    for (int i = 0; i < item->GetCount(); ++i) WalkComponents(item->GetItem(i), visit, seen);
}

void WalkIDE(const std::function<void(TComponent*)>& visit) {
  std::set<TComponent*> seen;
  WalkComponents(Application, visit, seen);
  for (TCustomActionList* list : ActnList::ActionLists()) WalkComponents(list, visit, seen);
}
}  // namespace

TAddinLoader::TAddinLoader(TIDEModel& ide, const String& home) : FIDE(ide) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(home), ec).lexically_normal();
  if (ec) RaiseIO("Cannot use the home folder " + home + ": " + ec.message());
  String text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  FHome = text;
  fs::create_directories(p, ec);
  if (!DirectoryExists(FHome))
    RaiseIO("Cannot make the home folder " + FHome + (ec ? ": " + ec.message() : String()));
}

TAddinLoader::~TAddinLoader() {
  if (!FModule) return;
  try {
    Unload();
  } catch (...) {
    FIDE.ShowCurrentException();
  }
}

String TAddinLoader::Install(const String& library) {
  std::error_code ec;
  const fs::path lib = fs::absolute(fs::path(library), ec).lexically_normal();
  if (ec || !fs::is_regular_file(lib, ec)) RaiseIO("Add-in library not found: " + library);
  const fs::path home(FHome);
  const fs::path folder = lib.parent_path();

  fs::path target = lib;
  if (folder != home) {
    target = home / lib.filename();
    // A link that leads to the library already is used as it stands, so a home folder that may
    // not be written keeps loading the add-in; a link that leads elsewhere is replaced.
    const bool linked = fs::is_symlink(target, ec) && fs::equivalent(target, lib, ec);
    if (!linked) {
      if (fs::is_symlink(target, ec)) {
        fs::remove(target, ec);
        if (ec)
          RaiseIO("Cannot link the add-in into " + FHome + ": cannot remove " + target.string() +
                  ": " + ec.message());
      } else if (IsLinkOrFile(target)) {
        RaiseIO("Cannot link the add-in into " + FHome + ": " + target.string() + " is no link");
      }
      fs::create_symlink(lib, target, ec);
      if (ec)
        RaiseIO("Cannot link the add-in into " + FHome + ": cannot make " + target.string() +
                ": " + ec.message());
    }

    for (const char* name : InstalledFiles) {
      const fs::path from = folder / name;
      const fs::path to = home / name;
      if (!fs::is_regular_file(from, ec) || IsLinkOrFile(to)) continue;
      fs::create_directories(to.parent_path(), ec);
      // A copy cut short (a full disk) would stand in the home folder from then on, never
      // copied again, and make every later use of the file fail: the copy appears whole or not
      // at all, and one that failed is tried again at the next start.
      String bytes, error;
      if (SettingsIO::ReadWholeFile(from.string(), bytes, error) == SettingsIO::TReadResult::Read)
        error = SettingsIO::WriteFileAtomically(to.string(), bytes);
      if (!error.empty()) RaiseIO("Cannot copy " + from.string() + " into " + FHome + ": " + error);
    }
  }
  return target.string();
}

bool TAddinLoader::Load(const String& library) {
  if (FModule) throw EInvalidOperation("An add-in is loaded already: " + FLoadedFile);
  const String file = Install(library);

  TForm* splash = FIDE.GetSplashScreen();
  struct SplashShown {
    TForm* Form;
    ~SplashShown() {
      if (Form) Form->Hide();
    }
  } shown{splash};
  if (splash) splash->Show();

  BorlandIDEServices = FIDE.GetServices();
  HMODULE module = Windows::LoadLibrary(file);
  if (!module) {
    FIDE.Print("error: " + Windows::GetLastErrorText());
    return false;
  }
  auto init = reinterpret_cast<TWizardInitProc>(Windows::GetProcAddress(module, WizardEntryPoint));
  if (!init) {
    FIDE.Print(String("error: ") + file + " exports no " + WizardEntryPoint);
    Windows::FreeLibrary(module);
    return false;
  }
  FModule = module;
  FLoadedFile = file;

  // The IDE keeps the terminate routine only from an entry that returned.
  TWizardTerminateProc terminate = nullptr;
  try {
    IntfPtr<IBorlandIDEServices> services = FIDE.GetServices();
    if (!init(services.get(), &RegisterWizard, &terminate))
      FIDE.Print(String("warning: ") + WizardEntryPoint + " of " + file + " answered false");
    FTerminate = terminate;
  } catch (...) {
    FIDE.ShowCurrentException();
  }
  Application->ProcessMessages();
  return true;
}

void TAddinLoader::Unload() {
  if (!FModule) throw EInvalidOperation("No add-in is loaded");
  if (TWizardTerminateProc terminate = std::exchange(FTerminate, nullptr)) {
    try {
      terminate();
    } catch (...) {
      FIDE.ShowCurrentException();
    }
  }
  // Messages the add-in posted (a form's Release, say) are delivered while its code is there.
  Application->ProcessMessages();
  // The units finalize first, so what they take back themselves is not reported; FreeLibrary
  // below then has no unit left to finalize.
  if (FARPROC finalize = Windows::GetProcAddress(FModule, Windows::UnitFinalizationEntry)) {
    try {
      reinterpret_cast<void (*)()>(finalize)();
    } catch (...) {
      FIDE.ShowCurrentException();
    }
  }
  TakeBackLeftovers();

  HMODULE module = std::exchange(FModule, nullptr);
  FLoadedFile.clear();
  if (!Windows::FreeLibrary(module)) FIDE.Print("error: " + Windows::GetLastErrorText());
  BorlandIDEServices = FIDE.GetServices();
}

void TAddinLoader::TakeBackLeftovers() {
  TIDEServices& services = FIDE.GetServicesObject();
  const auto& wizards = services.GetWizards();
  for (std::size_t i = 0; i < wizards.size(); ++i)
    if (wizards[i]) {
      FIDE.Print("warning: unload found wizard " + IntToStr(static_cast<int>(i)) +
                 " still registered; released");
      services.RemoveWizard(static_cast<int>(i));
    }
  const auto& notifiers = services.GetNotifiers();
  for (std::size_t i = 0; i < notifiers.size(); ++i)
    if (notifiers[i]) {
      FIDE.Print("warning: unload found IDE notifier " + IntToStr(static_cast<int>(i)) +
                 " still registered; released");
      services.RemoveNotifier(static_cast<int>(i));
    }
  // What the add-in registered on the IDE's modules, editors, debugger, message view and
  // module services.
  FIDE.GetModules().TakeBackNotifiers([this](const String& what) {
    FIDE.Print("warning: unload found " + what + " still registered; released");
  });
  THostDebugger& debugger = services.GetDebugger();
  for (std::size_t i = 0; i < debugger.GetNotifiers().size(); ++i)
    if (debugger.GetNotifiers()[i]) {
      FIDE.Print("warning: unload found debugger notifier " + IntToStr(static_cast<int>(i)) +
                 " still registered; released");
      debugger.RemoveNotifier(static_cast<int>(i));
    }
  if (const int custom = services.GetMessageServices().RemoveCustomMessages())
    FIDE.Print("warning: unload found " + IntToStr(custom) +
               " custom messages in the message view; removed");
  THostModuleServices& moduleServices = services.GetModuleServices();
  for (std::size_t i = 0; i < moduleServices.GetFileSystems().size(); ++i)
    if (moduleServices.GetFileSystems()[i]) {
      FIDE.Print("warning: unload found file system " + IntToStr(static_cast<int>(i)) +
                 " still registered; released");
      moduleServices.RemoveFileSystem(static_cast<int>(i));
    }

  // Components made by the add-in's code, freed one at a time (freeing one may free others).
  for (;;) {
    TComponent* found = nullptr;
    WalkIDE([&](TComponent* c) {
      if (!found && c != Application && ClassInModule(c, FModule)) found = c;
    });
    if (!found) break;
    FIDE.Print("warning: unload found " + Describe(found) +
               ", made by the add-in, in the IDE; freed");
    delete found;
  }

  // Event handlers bound to the add-in: the published events, and the actions' handlers.
  WalkIDE([&](TComponent* c) {
    for (PPropInfo prop : TypInfo::GetPropList(c, tkMethods)) {
      if (!prop->GetMethod || !prop->SetMethod) continue;
      if (!MethodInModule(TypInfo::GetMethodProp(c, prop), FModule)) continue;
      FIDE.Print("warning: unload found " + prop->Name + " of " + Describe(c) +
                 " bound to the add-in; cleared");
      TypInfo::SetMethodProp(c, prop, TMethod());
    }
    if (auto* action = dynamic_cast<TBasicAction*>(c)) {
      if (MethodInModule(action->GetOnExecute(), FModule)) {
        FIDE.Print("warning: unload found OnExecute of " + Describe(c) +
                   " bound to the add-in; cleared");
        action->SetOnExecute(nullptr);
      }
      if (MethodInModule(action->GetOnUpdate(), FModule)) {
        FIDE.Print("warning: unload found OnUpdate of " + Describe(c) +
                   " bound to the add-in; cleared");
        action->SetOnUpdate(nullptr);
      }
    }
  });
}
