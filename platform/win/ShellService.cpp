/*
 * Plays the shell in memory: Explorer windows, selections and icon indexes are simulated, while
 * questions about files go to the real disk through stat. The model service and the collection
 * objects it hands out share one TState, so a window opened later shows up in a collection
 * obtained earlier. Views and browsers share the single window, whose Open flag tells them when it
 * is gone from the list. The system variant runs a configured program to open files and leaves
 * other verbs to the model. One global slot holds the service in use.
 */
#include "win/ShellService.h"

#include "rtl/TypInfo.h"
#include "win/ComObj.h"
#include "win/HtmlHelp.h"
#include "win/Process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

// ---------------------------------------------------------------------------------------------
String TShellCall::ToString() const {
  String s = Function + "(";
  for (std::size_t i = 0; i < Args.size(); ++i) s += (i ? ", " : "") + Args[i];
  return s + ")";
}

// Escapes backslashes, quotes, line ends and tabs so that a recorded call stays on one line; other
// bytes pass unchanged. The text C:\a is recorded as "C:\\a", quotes included.
String TShellCall::Quote(const String& text) {
  String s = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': s += "\\\\"; break;
      case '"': s += "\\\""; break;
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\t': s += "\\t"; break;
      default: s.push_back(c);
    }
  }
  return s + "\"";
}

String TShellCall::Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  return text;
}

// A handle is an address that can differ from run to run, so the record only says whether there
// was one.
String TShellCall::Window(HWND window) { return window ? "window" : "0"; }

// ---------------------------------------------------------------------------------------------
namespace {
// Answers `&st` or null, so the result works as a condition and `st` is read only once stat has
// filled it. Since stat follows symbolic links, a link to a directory counts as a directory and a
// dangling link as missing.
struct stat* StatOf(const String& path, struct stat& st) {
  return !path.empty() && stat(path.c_str(), &st) == 0 ? &st : nullptr;
}
bool Exists(const String& path) {
  struct stat st;
  return StatOf(path, st) != nullptr;
}
bool IsDirectory(const String& path) {
  struct stat st;
  return StatOf(path, st) && S_ISDIR(st.st_mode);
}
bool IsRegularFile(const String& path) {
  struct stat st;
  return StatOf(path, st) && S_ISREG(st.st_mode);
}

// A folder path as the model's Explorer keeps it: without trailing separators (but "/" stays).
String NormalFolder(String path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

String ParentOf(const String& path) {
  std::size_t slash = path.rfind('/');
  if (slash == String::npos) return String();
  // "/a/b" gives "/a". Without the special case "/a" would give an empty string, and items in the
  // root would not match their folder.
  return slash == 0 ? String("/") : path.substr(0, slash);
}

String LastPart(const String& path) {
  // Both separators count, so "C:\a\b.txt" gives "b.txt"; a path that ends in a separator gives an
  // empty string.
  std::size_t slash = path.find_last_of("/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

String Lower(String s) {
  // Changes ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences stay as they
  // are.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A file's type for its icon: "folder", "file" (no extension) or ".ext" in lower case.
String TypeOfName(const String& path) {
  String name = LastPart(path);
  std::size_t dot = name.rfind('.');
  // ".profile" and "name." count as having no extension, while "A.Tar.GZ" gives ".gz": the last
  // dot decides.
  if (dot == String::npos || dot == 0 || dot + 1 == name.size()) return "file";
  return Lower(name.substr(dot));
}

// The result code travels in the handle type; it is a number to compare, not an address to follow.
HINSTANCE ShellResult(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// The address of this object is the model's help window.
const char gHelpWindow = 0;
// The address of this object is the system image list's handle.
const char gSystemImageList = 0;
}  // namespace

struct TModelShellService::TState {
  // In the order of opening. The entries are shared, so browsers and views keep their window when
  // the vector grows or is cleared.
  std::vector<std::shared_ptr<TExplorerWindow>> Windows;
  // Not reset when the windows are cleared, so a number in the record stands for one window of
  // this state.
  int NextNumber = 1;
  std::vector<String> Types;  // file types of the system image list from index 2 on

  std::shared_ptr<TExplorerWindow> Open(const String& folder) {
    auto w = std::make_shared<TExplorerWindow>();
    w->Number = NextNumber++;
    w->Folder = NormalFolder(folder);
    Windows.push_back(w);
    return w;
  }
};

// ---- The automation objects -----------------------------------------------------------------
namespace {
class TModelFolderItem : public TInterfacedObject, public virtual FolderItem {
  QM_CLASS(TModelFolderItem, TInterfacedObject)
  QM_INTERFACES(FolderItem)
 public:
  explicit TModelFolderItem(String path) : FPath(std::move(path)) {}
  // LastPart("/") would be empty, so the root is its own name.
  String GetName() override { return FPath == "/" ? FPath : LastPart(FPath); }
  String GetPath() override { return FPath; }
  // Asks the disk at each call, so the answer follows changes made after the item was created.
  bool GetIsFolder() override { return IsDirectory(FPath); }

 private:
  String FPath;
};

class TModelFolder : public TInterfacedObject, public virtual Folder {
  QM_CLASS(TModelFolder, TInterfacedObject)
  QM_INTERFACES(Folder)
 public:
  explicit TModelFolder(String path) : FPath(std::move(path)) {}
  String GetTitle() override { return FPath == "/" ? FPath : LastPart(FPath); }
  IntfPtr<FolderItem> GetSelf() override {
    return IntfPtr<FolderItem>(new TModelFolderItem(FPath));
  }
  IntfPtr<FolderItem> ParseName(const String& name) override {
    if (name.empty()) return nullptr;
    // The root already ends in a slash, other folders need one: "/a" with "b/" gives "/a/b" once
    // the trailing slash is dropped.
    String path = NormalFolder((FPath == "/" ? FPath : FPath + "/") + name);
    if (!Exists(path)) return nullptr;
    return IntfPtr<FolderItem>(new TModelFolderItem(path));
  }

 private:
  String FPath;
};

class TModelFolderView : public TInterfacedObject, public virtual IShellFolderViewDual {
  QM_CLASS(TModelFolderView, TInterfacedObject)
  QM_INTERFACES(IShellFolderViewDual)
 public:
  explicit TModelFolderView(std::shared_ptr<TExplorerWindow> window) : FWindow(std::move(window)) {}
  IntfPtr<Folder> GetFolder() override {
    if (!FWindow->Open) return nullptr;
    return IntfPtr<Folder>(new TModelFolder(FWindow->Folder));
  }
  HRESULT SelectItem(FolderItem* item, int flags) override {
    String path = item ? item->GetPath() : String();
    // Recorded before the checks, so refused selections appear as well. The record goes to the
    // service in use now, which need not be the one this view came from.
    ShellService::GetShellService().Record(
        TShellCall{"SelectItem", {std::to_string(FWindow->Number), TShellCall::Quote(path),
                                  TShellCall::Hex(static_cast<std::uint32_t>(flags))}});
    if (!FWindow->Open) return E_FAIL;
    // A comparison of text, not of files: in folder "/a" the item "/a/b" passes, while "/a/b/c"
    // has the parent "/a/b" and is refused.
    if (!item || ParentOf(path) != FWindow->Folder) return E_INVALIDARG;
    std::vector<String>& selected = FWindow->Selected;
    // Must come before the search, since clearing would invalidate its iterator. With flags 0x05
    // the item ends up as the only one selected.
    if (flags & SVSI_DESELECTOTHERS) selected.clear();
    auto it = std::find(selected.begin(), selected.end(), path);
    if ((flags & SVSI_SELECT) && it == selected.end()) selected.push_back(path);
    // SVSI_DESELECT is 0 and has no bit to test, so a missing select bit means deselect.
    // SVSI_FOCUSED alone therefore also takes the item out of the selection.
    if (!(flags & SVSI_SELECT) && it != selected.end()) selected.erase(it);
    if (flags & SVSI_FOCUSED) FWindow->Focused = path;
    return S_OK;
  }

 private:
  std::shared_ptr<TExplorerWindow> FWindow;
};

class TModelBrowser : public TInterfacedObject, public virtual IWebBrowser2 {
  QM_CLASS(TModelBrowser, TInterfacedObject)
  QM_INTERFACES(IWebBrowser2)
 public:
  explicit TModelBrowser(std::shared_ptr<TExplorerWindow> window) : FWindow(std::move(window)) {}
  IntfPtr<IInterface> GetDocument() override {
    if (!FWindow->Open) return nullptr;
    return IntfPtr<IShellFolderViewDual>(new TModelFolderView(FWindow));
  }
  // The address of the shared window object serves as its handle; GetWindowProcessId looks for the
  // same address.
  HWND GetHWND() override { return FWindow->Open ? FWindow.get() : nullptr; }
  String GetLocationName() override {
    return FWindow->Folder == "/" ? FWindow->Folder : LastPart(FWindow->Folder);
  }

 private:
  std::shared_ptr<TExplorerWindow> FWindow;
};

class TModelShellWindows : public TInterfacedObject, public virtual IShellWindows {
  QM_CLASS(TModelShellWindows, TInterfacedObject)
  QM_INTERFACES(IShellWindows)
 public:
  explicit TModelShellWindows(std::shared_ptr<TModelShellService::TState> state)
      : FState(std::move(state)) {}
  int GetCount() override { return static_cast<int>(FState->Windows.size()); }
  IntfPtr<IInterface> Item(int index) override {
    // The collection is live: an index below an earlier count may be out of range once the windows
    // were terminated.
    if (index < 0 || index >= GetCount()) return nullptr;
    return IntfPtr<IWebBrowser2>(
        new TModelBrowser(FState->Windows[static_cast<std::size_t>(index)]));
  }

 private:
  std::shared_ptr<TModelShellService::TState> FState;
};

class TModelShellDispatch : public TInterfacedObject, public virtual IShellDispatch {
  QM_CLASS(TModelShellDispatch, TInterfacedObject)
  QM_INTERFACES(IShellDispatch)
 public:
  explicit TModelShellDispatch(std::shared_ptr<TModelShellService::TState> state)
      : FState(std::move(state)) {}
  IntfPtr<Folder> NameSpace(const String& folder) override {
    if (!IsDirectory(folder)) return nullptr;
    // TModelFolder compares with "/" and joins names with a slash, so it needs the path without
    // trailing separators: "/a//" arrives as "/a".
    return IntfPtr<Folder>(new TModelFolder(NormalFolder(folder)));
  }
  IntfPtr<IInterface> Windows() override {
    return IntfPtr<IShellWindows>(new TModelShellWindows(FState));
  }

 private:
  std::shared_ptr<TModelShellService::TState> FState;
};
}  // namespace

QM_DEFINE_CLASS(TModelFolderItem)
QM_DEFINE_CLASS(TModelFolder)
QM_DEFINE_CLASS(TModelFolderView)
QM_DEFINE_CLASS(TModelBrowser)
QM_DEFINE_CLASS(TModelShellWindows)
QM_DEFINE_CLASS(TModelShellDispatch)

// ---- The model ------------------------------------------------------------------------------
TModelShellService::TModelShellService() : FState(std::make_shared<TState>()) {}

HINSTANCE TModelShellService::ShellExecute(HWND, const String& verb, const String& file,
                                           const String&, const String&, int) {
  // An empty verb means open, and verbs are compared without regard to ASCII case.
  String v = verb.empty() ? String("open") : Lower(verb);
  // "explore" on anything but a directory fails with SE_ERR_FNF, while "open" on a file goes on to
  // the checks below.
  if (v == "explore" || (v == "open" && IsDirectory(file)))
    return ShellResult(OpenExplorer(file) ? SE_SUCCESS : SE_ERR_FNF);
  // A local path must exist; anything else (a URL, a bare name) is the shell's to resolve.
  if (!file.empty() && file[0] == '/' && !Exists(file)) return ShellResult(SE_ERR_FNF);
  // Success is only reported here; the model starts no program.
  return ShellResult(SE_SUCCESS);
}

DWORD_PTR TModelShellService::GetFileInfo(const String& path, DWORD fileAttributes,
                                          SHFILEINFO* info, UINT flags) {
  String type;
  if (flags & SHGFI_USEFILEATTRIBUTES) {
    type = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? String("folder") : TypeOfName(path);
  } else if (path.empty()) {
    // An empty path is accepted only when the image list is asked for, and then counts as a plain
    // file.
    if (!(flags & SHGFI_SYSICONINDEX)) return 0;
    type = "file";
  } else if (!Exists(path)) {
    return 0;
  } else {
    type = IsDirectory(path) ? String("folder") : TypeOfName(path);
  }
  // Runs even when `info` is null, so a new extension gets its index on the first successful
  // query.
  int index = SystemImageIndex(type);
  if (info) {
    // SHGFI_LARGEICON is 0, so the absence of the small flag means large: ".txt" with
    // SHGFI_SMALLICON is named "shell:.txt small".
    if (flags & SHGFI_ICON)
      info->hIcon = Windows::CreateShellIcon(
          "shell:" + type + ((flags & SHGFI_SMALLICON) ? " small" : " large"), index);
    if (flags & (SHGFI_ICON | SHGFI_SYSICONINDEX)) info->iIcon = index;
    if (flags & SHGFI_DISPLAYNAME) info->szDisplayName = LastPart(path);
    if (flags & SHGFI_TYPENAME) {
      // ".txt" ends as "TXT File". The type "file" has no leading dot, so `ext` stays empty and
      // the name is "File".
      String ext = type.size() > 1 && type[0] == '.' ? type.substr(1) : String();
      for (char& c : ext)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      info->szTypeName = type == "folder" ? String("File folder")
                         : ext.empty()    ? String("File")
                                          : ext + " File";
    }
    if (flags & SHGFI_ATTRIBUTES)
      info->dwAttributes = SFGAO_FILESYSTEM | (type == "folder" ? SFGAO_FOLDER : 0);
  }
  return (flags & SHGFI_SYSICONINDEX) ? reinterpret_cast<DWORD_PTR>(SystemImageList()) : 1;
}

HICON TModelShellService::ExtractIcon(const String& file, UINT index) {
  // A file has a single icon here, so only index 0 exists. Directories are refused, although
  // ExtractAssociatedIcon accepts them.
  if (index != 0 || !IsRegularFile(file)) return nullptr;
  return Windows::CreateShellIcon(file, 0);
}

HICON TModelShellService::ExtractAssociatedIcon(String& path, WORD& index) {
  if (!Exists(path)) return nullptr;
  index = 0;
  return Windows::CreateShellIcon(path, 0);
}

HRESULT TModelShellService::ParseDisplayName(const String& displayName, String& path) {
  // Only absolute paths are accepted; on either failure `path` keeps its former value.
  if (displayName.empty() || displayName[0] != '/') return E_INVALIDARG;
  if (!Exists(displayName)) return E_FILE_NOT_FOUND;
  path = NormalFolder(displayName);
  return S_OK;
}

ULONG TModelShellService::GetAttributesOf(const String& path, ULONG requested) {
  if (!Exists(path)) return 0;
  ULONG actual = SFGAO_FILESYSTEM | (IsDirectory(path) ? SFGAO_FOLDER : 0);
  // Only requested bits come back: asking for SFGAO_FOLDER alone on a plain file gives 0.
  return requested & actual;
}

IntfPtr<IShellDispatch> TModelShellService::CreateShellDispatch() {
  return IntfPtr<IShellDispatch>(new TModelShellDispatch(FState));
}

DWORD TModelShellService::GetWindowProcessId(HWND window) {
  // The handle is compared as an address and not followed, so one that is not in the list simply
  // gives 0.
  for (const auto& w : FState->Windows)
    if (window && window == w.get()) return ExplorerProcessId;
  return 0;
}

bool TModelShellService::IsProcess(DWORD processId) { return processId == ExplorerProcessId; }

bool TModelShellService::TerminateProcess(DWORD processId, UINT) {
  if (processId != ExplorerProcessId) return false;
  // The flag is cleared before the list lets go of the windows: browsers and views that still hold
  // one then answer null or E_FAIL instead of acting on it.
  for (const auto& w : FState->Windows) w->Open = false;
  FState->Windows.clear();
  return true;
}

HWND TModelShellService::HtmlHelp(HWND, const String& file, UINT command, DWORD_PTR) {
  // HH_CLOSE_ALL gives null even for an existing file, as the model keeps no help window state to
  // close.
  if ((command == HH_DISPLAY_TOPIC || command == HH_HELP_CONTEXT) && IsRegularFile(file))
    return const_cast<char*>(&gHelpWindow);
  return nullptr;
}

std::vector<std::shared_ptr<const TExplorerWindow>> TModelShellService::GetExplorerWindows() const {
  // The list is a copy that does not follow later openings, but its windows are shared, so later
  // changes to their selection or Open flag show.
  return {FState->Windows.begin(), FState->Windows.end()};
}

std::shared_ptr<const TExplorerWindow> TModelShellService::OpenExplorer(const String& folder) {
  if (!IsDirectory(folder)) return nullptr;
  return FState->Open(folder);
}

HIMAGELIST TModelShellService::SystemImageList() noexcept {
  return const_cast<char*>(&gSystemImageList);
}

int TModelShellService::SystemImageIndex(const String& type) {
  if (type == "file") return 0;
  if (type == "folder") return 1;
  std::vector<String>& types = FState->Types;
  auto it = std::find(types.begin(), types.end(), type);
  // An index is the position in this list plus 2, so types may only be appended; removing or
  // sorting would change indexes already handed out. The first new type gets 2, the next 3, and a
  // repeated one its old index. The iterator is taken from insert because growing the vector
  // invalidates the old one.
  if (it == types.end()) it = types.insert(types.end(), type);
  return 2 + static_cast<int>(it - types.begin());
}

// ---- The system variant ---------------------------------------------------------------------
TSystemShellService::TSystemShellService(std::vector<String> opener) : FOpener(std::move(opener)) {}

HINSTANCE TSystemShellService::ShellExecute(HWND window, const String& verb, const String& file,
                                            const String& parameters, const String& folder,
                                            int show) {
  // Besides choosing the verb, this test keeps an empty opener list away from FOpener[0] below.
  if (!(verb.empty() || Lower(verb) == "open") || FOpener.empty())
    return TModelShellService::ShellExecute(window, verb, file, parameters, folder, show);
  TLaunch launch;
  launch.Program = FOpener[0];
  // An opener {"run", "-a"} and the file "/t/my doc.pdf" start run with two arguments; the file
  // stays one argument, so its blank needs no quoting.
  launch.Arguments.assign(FOpener.begin() + 1, FOpener.end());
  launch.Arguments.push_back(file);
  launch.StdOut = TStdOutMode::Discard;  // the opener's chatter is not the IDE's output
  launch.StdErr = TStdErrMode::Discard;
  launch.WorkingFolder = folder;
  // Waits for the opener to end, so this call blocks that long. Both streams are discarded, so
  // there is nothing to read and no handler is needed.
  TRunResult r = Process::Run(launch, nullptr);
  if (!r.Started()) return ShellResult(SE_ERR_FNF);
  // An opener that ran but failed, or was ended by a signal, counts as no association; one that
  // did not start counts as file not found.
  return ShellResult(r.ExitCode == 0 && r.Signal == 0 ? SE_SUCCESS : SE_ERR_NOASSOC);
}

// ---------------------------------------------------------------------------------------------
namespace {
std::unique_ptr<TShellService>& CurrentService() {
  // Made on first use and not deleted, so destructors of other static objects can still reach the
  // service at exit.
  static auto* current = new std::unique_ptr<TShellService>(std::make_unique<TModelShellService>());
  return *current;
}
}  // namespace

namespace ShellService {
TShellService& GetShellService() { return *CurrentService(); }

std::unique_ptr<TShellService> SetShellService(std::unique_ptr<TShellService> service) {
  // Null installs a fresh model, so the slot stays filled and GetShellService may dereference it.
  if (!service) service = std::make_unique<TModelShellService>();
  // After the swap `service` is the former one, and the caller owns it. References from earlier
  // GetShellService calls stay valid only while that object is kept.
  std::swap(service, CurrentService());
  return service;
}
}  // namespace ShellService
