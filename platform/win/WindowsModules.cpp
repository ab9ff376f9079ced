// Unit Windows: modules (LoadLibrary and the unit lists, module handles and file names), the
// resources libraries register, and icons.
#include "win/Windows.h"

#include "win/HtmlHelp.h"
#include "win/ShellService.h"
#include "rtl/SysUtils.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <list>
#include <map>
#include <set>

namespace {
// ---- Paths ----------------------------------------------------------------------------------
String CurrentFolder() noexcept {
  // The error_code overload handles a missing folder without throwing, but building the path and
  // its string can still run out of memory. Anything thrown here, during static initialization
  // too, becomes an empty string, which AbsoluteAgainst takes as "no folder known".
  try {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? String() : p.string();
  } catch (...) {
    return String();
  }
}

// The folder the process was in when the platform was loaded (before main): a program started
// under a relative path is found against it even after the program changed folders.
const String gStartFolder = CurrentFolder();

// `path` made absolute against `folder` by joining, with its "." parts dropped. No link is
// resolved and ".." is kept: folding it lexically would change the meaning of a path through a
// link.
String AbsoluteAgainst(const String& path, const String& folder) {
  // The path is kept as it is when it is empty, already absolute, or there is no folder to join.
  // "./bin/app" against "/home/u" is joined to "/home/u/./bin/app", and the loop below turns that
  // into "/home/u/bin/app".
  String joined = path.empty() || path[0] == '/' || folder.empty() ? path
                  : folder.back() == '/'                            ? folder + path
                                                                    : folder + "/" + path;
  String out = !joined.empty() && joined[0] == '/' ? "/" : "";
  // Empty parts are dropped along with ".", so "/a//b/" gives "/a/b". A failed find is clipped to
  // the string's end, and i = end + 1 then passes size(), which ends the loop; an empty string
  // makes one pass that adds nothing.
  for (std::size_t i = 0; i <= joined.size();) {
    std::size_t end = std::min(joined.find('/', i), joined.size());
    std::string_view part(joined.data() + i, end - i);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out.push_back('/');
      out.append(part);
    }
    i = end + 1;
  }
  return out;
}

// The name given to exec is preferred because it keeps a symbolic link the program was started
// through, while /proc/self/exe gives the link's target. The link is read when the kernel supplied
// no name.
String MainProgramPath() {
  if (auto name = reinterpret_cast<const char*>(getauxval(AT_EXECFN)); name && *name)
    return AbsoluteAgainst(name, gStartFolder);
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? String() : p.string();
}

// The program headers lie inside the main program's own mapped image, so the module containing
// their address is the main program.
HMODULE MainModule() noexcept {
  return Windows::ModuleOfAddress(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

// l_ld points to the library's dynamic section, which lies inside its image. Going through
// ModuleOfAddress gives the same base address that dladdr reports for the library's symbols, which
// is what OwnExport compares.
HMODULE ModuleOfDlHandle(void* dl) noexcept {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
  return Windows::ModuleOfAddress(lm->l_ld);
}

String LinkMapName(void* dl) {
  link_map* lm = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm || !lm->l_name) return String();
  return lm->l_name;
}

// ---- Built-in libraries ---------------------------------------------------------------------
struct TBuiltinExport {
  const char* Name;
  FARPROC Entry;
};
struct TBuiltinLibrary {
  const char* FileName;
  const TBuiltinExport* Exports;
  std::size_t ExportCount;
};

const TBuiltinExport HtmlHelpExports[] = {
    {"HtmlHelpA", reinterpret_cast<FARPROC>(&HtmlHelp::HtmlHelpA)},
};
// The module handle of a built-in library is the address of its entry here.
const TBuiltinLibrary BuiltinLibraries[] = {
    {"hhctrl.ocx", HtmlHelpExports, std::size(HtmlHelpExports)},
};

// The folder is ignored, whichever slash it uses, so "C:\x\hhctrl.ocx" and "hhctrl.ocx" find the
// same entry. With no slash the whole name is compared.
const TBuiltinLibrary* BuiltinOf(const String& fileName) noexcept {
  std::size_t slash = fileName.find_last_of("/\\");
  String base = fileName.substr(slash == String::npos ? 0 : slash + 1);
  for (const TBuiltinLibrary& b : BuiltinLibraries)
    if (SysUtils::SameText(base, b.FileName)) return &b;
  return nullptr;
}

void RecordShellCall(const char* function, std::vector<String> args) {
  ShellService::GetShellService().Record(TShellCall{function, std::move(args)});
}

// ---- Module records -------------------------------------------------------------------------
struct TModuleRecord {
  String Path;                              // the path it was opened under, absolute
  void* Dl = nullptr;                       // the dlopen handle; null for a built-in
  const TBuiltinLibrary* Builtin = nullptr;
  // Loads not yet matched by a FreeLibrary. A dlopen'ed library holds a single dlopen handle
  // whatever this count is, and the count is 0 while its units finalize.
  int Refs = 0;
};

// Never destroyed: libraries still loaded when the process ends are not finalized from a
// static destructor, whose order against theirs nothing fixes.
std::map<HMODULE, TModuleRecord>& Modules() {
  static auto* modules = new std::map<HMODULE, TModuleRecord>;
  return *modules;
}

// The entry exported by the module itself: dlsym on a handle also searches the libraries that
// module depends on, which GetProcAddress must not.
FARPROC OwnExport(void* dl, HMODULE module, const char* name) {
  // Clears an error left by an earlier dl call. The result is then judged by the pointer: a null
  // symbol counts as not exported, and one whose base address is another module's is refused.
  dlerror();
  void* p = dlsym(dl, name);
  Dl_info info{};
  if (!p || !dladdr(p, &info) || info.dli_fbase != module) return nullptr;
  return reinterpret_cast<FARPROC>(p);
}

// Runs a library entry, turning whatever it raises into its message. The message is copied
// while the library is still loaded: the exception object may belong to one of its classes.
bool RunEntry(FARPROC entry, String& failure) {
  try {
    // The entry must take no arguments and return nothing, since the cast discards whatever type
    // it was exported with.
    reinterpret_cast<void (*)()>(entry)();
    return true;
  } catch (const Exception& e) {
    failure = e.Message();
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "Unknown exception";
  }
  return false;
}

// ---- Resources ------------------------------------------------------------------------------
struct TResourceKey {
  // Selects which of the two fields below is meaningful: Id when true, Name when false. A numeric
  // key never equals a named one.
  bool IsInt = false;
  WORD Id = 0;
  String Name;  // upper-cased (ASCII)

  // Registration and lookup both build their keys here, which makes resource names
  // case-insensitive: 'm' (109) becomes 'M' (77). Bytes outside a to z are kept, so the result
  // does not depend on the locale. A named id must point to a null-terminated string.
  static TResourceKey Of(TResourceId id) {
    TResourceKey k;
    k.IsInt = id.IsInt();
    k.Id = id.Id;
    if (!k.IsInt)
      for (const char* p = id.Name; *p; ++p)
        k.Name.push_back(*p >= 'a' && *p <= 'z' ? static_cast<char>(*p - 32) : *p);
    return k;
  }
  bool operator==(const TResourceKey& o) const {
    return IsInt == o.IsInt && (IsInt ? Id == o.Id : Name == o.Name);
  }
  String Text() const {
    if (!IsInt) return Name;
    String text = "#";  // appended, not "#" + ...: GCC 12 warns falsely on that form (-Wrestrict)
    text += std::to_string(Id);
    return text;
  }
};

// One registered resource. Its address serves as both the HRSRC and the HGLOBAL handed to callers,
// so a record must not move while it is registered.
struct TResourceRecord {
  HMODULE Module;
  TResourceKey Type, Name;
  const void* Data;
  std::size_t Size;
  // Tells apart the records of several registrations made for one module, so that each destructor
  // removes its own.
  const TResourceRegistration* Owner;
  TIconData* SharedIcon = nullptr;  // made by the first LoadIcon of this resource
};

// A list keeps the addresses of its elements when others are added or removed, which the handles
// rely on. It is created on first use, so registrations in static constructors need no particular
// order, and it is never destroyed, so their destructors can still use it.
std::list<TResourceRecord>& Resources() {
  static auto* resources = new std::list<TResourceRecord>;
  return *resources;
}

// Compares addresses without reading through the handle, so a null handle or one whose record was
// removed is answered with null instead of being dereferenced.
TResourceRecord* LiveResource(const void* handle) noexcept {
  for (TResourceRecord& r : Resources())
    if (&r == handle) return &r;
  return nullptr;
}

// ---- Icons ----------------------------------------------------------------------------------
std::set<const TIconData*>& Icons() {
  static auto* icons = new std::set<const TIconData*>;
  return *icons;
}

// An icon handle is looked up in the set before anything is read through it; a handle that is not
// there gives null.
TIconData* LiveIcon(HICON icon) noexcept {
  auto& icons = Icons();
  auto it = icons.find(static_cast<const TIconData*>(icon));
  return it == icons.end() ? nullptr : const_cast<TIconData*>(*it);
}

// Inserted before the release: if the insertion throws, the unique_ptr still owns the icon and
// frees it.
HICON AddIcon(std::unique_ptr<TIconData> data) {
  Icons().insert(data.get());
  return data.release();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
TResourceRegistration::TResourceRegistration(
    HINSTANCE module, std::initializer_list<TResourceEntry> entries) noexcept {
  try {
    // The data pointer is stored, not the bytes, so the bytes must stay in place as long as this
    // registration. Records are appended, so if a type and name occur twice in a module,
    // FindResource returns the one registered first.
    for (const TResourceEntry& e : entries)
      Resources().push_back(TResourceRecord{module, TResourceKey::Of(e.Type),
                                            TResourceKey::Of(e.Name), e.Data, e.Size, this});
  } catch (...) {
    // Out of memory while a library loads: the entries not stored are simply not found.
  }
}

TResourceRegistration::~TResourceRegistration() {
  // Resource handles of this registration stop being valid here. A shared icon leaves the set
  // before it is deleted, so a handle a caller still holds is refused by LiveIcon.
  Resources().remove_if([this](const TResourceRecord& r) {
    if (r.Owner != this) return false;
    if (r.SharedIcon) {
      Icons().erase(r.SharedIcon);
      delete r.SharedIcon;
    }
    return true;
  });
}

namespace Windows {
// The base address returned here is the module's identity throughout: it keys Modules() and is
// what resource records are matched by. An address outside any loaded object gives null.
HMODULE ModuleOfAddress(const void* address) noexcept {
  Dl_info info{};
  if (!address || !dladdr(address, &info)) return nullptr;
  return info.dli_fbase;
}

HMODULE GetModuleHandle(const char* moduleName) noexcept {
  if (moduleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return MainModule();
}

String GetModuleFileName(HMODULE module) {
  if (!module || module == MainModule()) return MainProgramPath();
  auto& modules = Modules();
  // Gives the path the library was opened under, for built-in ones too. Libraries the dynamic
  // linker brought in by itself have no record and are asked of dladdr below.
  if (auto it = modules.find(module); it != modules.end()) return it->second.Path;
  Dl_info info{};
  // The base must equal the handle, since dladdr also succeeds for an address in the middle of an
  // image. A built-in library's handle is such an address, so after its last FreeLibrary it ends
  // in the error below.
  if (dladdr(module, &info) && info.dli_fbase == module && info.dli_fname && *info.dli_fname)
    return AbsoluteAgainst(info.dli_fname, CurrentFolder());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return String();
}

HMODULE LoadLibrary(const String& fileName) {
  auto& modules = Modules();
  // Built-in names are checked before the disk, so a file of that name is not opened even when a
  // folder is given.
  if (const TBuiltinLibrary* builtin = BuiltinOf(fileName)) {
    RecordShellCall("LoadLibrary", {TShellCall::Quote(fileName)});
    auto module = const_cast<HMODULE>(static_cast<const void*>(builtin));
    TModuleRecord& r = modules[module];
    // The first load fills the record; later ones raise the count and keep the first path.
    if (r.Refs++ == 0) {
      r.Path = fileName;
      r.Builtin = builtin;
    }
    return module;
  }
  // A NUL inside the name would cut it short in c_str() and open a different file.
  if (fileName.empty() || fileName.find('\0') != String::npos) {
    SetLastError(ERROR_MOD_NOT_FOUND, "Invalid library file name");
    return nullptr;
  }
  // dlopen takes a name with a slash as a path and searches for one without. Making the path
  // absolute keeps the recorded one right after the program changes folders.
  String path = fileName.find('/') != String::npos ? AbsoluteAgainst(fileName, CurrentFolder())
                                                   : fileName;
  dlerror();
  // RTLD_NOW makes a missing function fail the load here instead of at its first call. RTLD_LOCAL
  // keeps the library's symbols from satisfying references in libraries loaded later.
  void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    const char* why = dlerror();
    SetLastError(ERROR_MOD_NOT_FOUND, why ? why : "Cannot open " + fileName);
    return nullptr;
  }
  HMODULE module = ModuleOfDlHandle(dl);
  if (!module) {
    dlclose(dl);
    SetLastError(ERROR_MOD_NOT_FOUND, "Cannot find the module of " + fileName);
    return nullptr;
  }
  // The same library may arrive under another name or link, so it is recognized by its base
  // address. Its units are not initialized again, also when the load comes from its own
  // initialization.
  if (auto it = modules.find(module); it != modules.end()) {
    ++it->second.Refs;
    dlclose(dl);  // the first load's handle keeps it open
    return module;
  }
  if (path.find('/') == String::npos) path = LinkMapName(dl);  // found by the linker's search
  // Recorded before the units run: they may ask for their own file name.
  modules[module] = TModuleRecord{path, dl, nullptr, 1};
  // The entry is optional: a library without it is loaded as it is. OwnExport matters here, as a
  // plain dlsym could return the entry of a library this one depends on and run its units a second
  // time.
  if (FARPROC init = OwnExport(dl, module, UnitInitializationEntry)) {
    String failure;
    if (!RunEntry(init, failure)) {
      // Failure undoes the load, so the caller gets no handle and owes no FreeLibrary. The message
      // was already copied into a string, so it outlives the dlclose.
      Modules().erase(module);
      dlclose(dl);
      SetLastError(ERROR_DLL_INIT_FAILED, failure);
      return nullptr;
    }
  }
  return module;
}

BOOL FreeLibrary(HMODULE module) {
  auto& modules = Modules();
  auto it = modules.find(module);
  if (it == modules.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  TModuleRecord& r = it->second;
  if (r.Refs <= 0) {  // its units are finalizing now: a unit freeing its own library
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (r.Builtin) {
    RecordShellCall("FreeLibrary", {TShellCall::Quote(r.Path)});
    if (--r.Refs == 0) modules.erase(it);
    return TRUE;
  }
  // At the last release the count reaches 0 before the finalization runs, which is what the check
  // above uses to refuse a nested call. After two loads, the first FreeLibrary stops here and the
  // second goes on.
  if (--r.Refs > 0) return TRUE;
  // Copied out because erasing the record below destroys it before dlclose needs the handle.
  void* dl = r.Dl;
  String failure;
  bool ok = true;
  // Still recorded while the units finalize: they may ask for their own file name.
  if (FARPROC fin = OwnExport(dl, module, UnitFinalizationEntry)) ok = RunEntry(fin, failure);
  Modules().erase(module);
  dlclose(dl);
  // The library is unloaded even when its finalization raised. FALSE then passes on the message;
  // it does not mean the module is still usable.
  if (!ok) {
    SetLastError(ERROR_DLL_INIT_FAILED, failure);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  if (!procName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto& modules = Modules();
  auto it = modules.find(module);
  if (it != modules.end() && it->second.Builtin) {
    const TBuiltinLibrary& b = *it->second.Builtin;
    RecordShellCall("GetProcAddress",
                    {TShellCall::Quote(it->second.Path), TShellCall::Quote(procName)});
    // Export names are compared exactly, with case, unlike the library's file name.
    for (std::size_t i = 0; i < b.ExportCount; ++i)
      if (std::strcmp(b.Exports[i].Name, procName) == 0) return b.Exports[i].Entry;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC entry = nullptr;
  if (it != modules.end()) {
    entry = OwnExport(it->second.Dl, module, procName);
  } else if (module && module == MainModule()) {
    // A null name opens the main program, but searches through that handle also cover the
    // libraries loaded with it; OwnExport narrows the result to the program itself. The close
    // gives back the reference taken here.
    void* self = dlopen(nullptr, RTLD_NOW);
    entry = self ? OwnExport(self, module, procName) : nullptr;
    if (self) dlclose(self);
  } else {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!entry) SetLastError(ERROR_PROC_NOT_FOUND);
  return entry;
}

// ---- Unit lists -----------------------------------------------------------------------------
void InitializeUnits(const TUnitEntry* units, std::size_t count, std::size_t& initialized) {
  // The caller keeps this count and passes it on to FinalizeUnits. A nonzero value means the units
  // have already been started, so a repeated call does nothing.
  if (initialized != 0) return;
  try {
    for (std::size_t i = 0; i < count; ++i) {
      if (units[i].Initialize) units[i].Initialize();
      // Counted after the unit's initialization returns, so one that throws is not finalized. If
      // units 0 and 1 succeed and unit 2 throws, the count is 2 and the rollback finalizes unit 1,
      // then unit 0.
      initialized = i + 1;
    }
  } catch (...) {
    for (std::size_t i = initialized; i-- > 0;) {
      try {
        if (units[i].Finalize) units[i].Finalize();
      } catch (...) {
        // The initialization's exception is the one reported.
      }
    }
    // Back to zero, so a later FinalizeUnits finds nothing to do and a new attempt can start from
    // the first unit.
    initialized = 0;
    throw;
  }
}

void FinalizeUnits(const TUnitEntry* units, std::size_t& initialized) {
  std::exception_ptr first;
  // Runs in reverse order, so a unit is finalized before those initialized ahead of it. The test
  // with the decrement inside lets the unsigned index stop after 0 without wrapping.
  for (std::size_t i = initialized; i-- > 0;) {
    try {
      if (units[i].Finalize) units[i].Finalize();
    } catch (...) {
      // One failing unit must not keep the rest from finalizing, so the first exception is held
      // until the loop ends and later ones are dropped.
      if (!first) first = std::current_exception();
    }
  }
  // Reset before the rethrow, so a second call does not finalize the units again even after a
  // failure.
  initialized = 0;
  if (first) std::rethrow_exception(first);
}

// ---- Resources ------------------------------------------------------------------------------
HRSRC FindResource(HMODULE module, TResourceId name, TResourceId type) {
  // A null module means the main program, here and in LoadResource and SizeofResource.
  if (!module) module = MainModule();
  TResourceKey typeKey = TResourceKey::Of(type), nameKey = TResourceKey::Of(name);
  bool typeFound = false;
  for (TResourceRecord& r : Resources()) {
    if (r.Module != module || !(r.Type == typeKey)) continue;
    // Remembers that the module has resources of this type, so a failure can say whether the type
    // or just the name is missing.
    typeFound = true;
    if (r.Name == nameKey) return &r;
  }
  SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!module) module = MainModule();
  TResourceRecord* r = LiveResource(resource);
  if (!r || r->Module != module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Nothing is loaded or copied: the same record address goes back as the data handle, and
  // LockResource turns it into the pointer. There is nothing for the caller to free.
  return r;
}

const void* LockResource(HGLOBAL data) {
  TResourceRecord* r = LiveResource(data);
  // An unknown handle gives null without setting the last error, unlike the functions around it.
  return r ? r->Data : nullptr;
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!module) module = MainModule();
  TResourceRecord* r = LiveResource(resource);
  if (!r || r->Module != module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(r->Size);
}

// ---- Icons ----------------------------------------------------------------------------------
HICON LoadIcon(HINSTANCE module, TResourceId name) {
  auto* r = static_cast<TResourceRecord*>(FindResource(module, name, RT_GROUP_ICON));
  if (!r) return nullptr;
  // The first call builds the icon and later ones return the same handle, until the resource's
  // registration is destroyed.
  if (!r->SharedIcon) {
    auto data = std::make_unique<TIconData>();
    const auto* bytes = static_cast<const Byte*>(r->Data);
    data->Bytes.assign(bytes, bytes + r->Size);
    // A numbered resource is named like "#5". A named one keeps the spelling of the caller that
    // loaded it first, not the upper-cased key.
    data->Source = r->Name.IsInt ? r->Name.Text() : String(name.Name);
    // Marks the icon as belonging to the resource: DestroyIcon refuses it, and the registration's
    // destructor deletes it.
    data->Shared = true;
    r->SharedIcon = static_cast<TIconData*>(AddIcon(std::move(data)));
  }
  return r->SharedIcon;
}

HICON CreateIconFromBytes(const void* data, std::size_t size, const String& source) {
  auto icon = std::make_unique<TIconData>();
  const auto* bytes = static_cast<const Byte*>(data);
  // With size 0 the data pointer is not used and may be null; the icon then has no bytes.
  // Otherwise the bytes are copied, so the caller may free its own afterwards.
  if (size) icon->Bytes.assign(bytes, bytes + size);
  icon->Source = source;
  return AddIcon(std::move(icon));
}

HICON CreateShellIcon(const String& source, int index) {
  // This icon carries no bytes, just the source and the index within it.
  auto icon = std::make_unique<TIconData>();
  icon->Source = source;
  icon->Index = index;
  return AddIcon(std::move(icon));
}

HICON CopyIcon(HICON icon) {
  const TIconData* d = LiveIcon(icon);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto copy = std::make_unique<TIconData>(*d);
  // The copy belongs to the caller even when the original is shared, so it outlives the resource
  // and has to be released with DestroyIcon.
  copy->Shared = false;
  return AddIcon(std::move(copy));
}

BOOL DestroyIcon(HICON icon) {
  TIconData* d = LiveIcon(icon);
  if (!d || d->Shared) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Removed from the set first, so that a second DestroyIcon on the same handle fails the lookup
  // instead of deleting twice.
  Icons().erase(d);
  delete d;
  return TRUE;
}

// Gives null for an unknown handle and sets no error. The pointer is to the live icon, not a copy,
// so it must not be used after that icon is destroyed.
const TIconData* GetIconData(HICON icon) noexcept { return LiveIcon(icon); }
}  // namespace Windows
