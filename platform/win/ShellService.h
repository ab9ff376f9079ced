// The shell service: what the shell, Explorer and HTML Help do for the add-in, behind one
// replaceable object. The routines of ShellApi, ShlObj, Shell32_TLB and HtmlHelp, the built-in
// help library and the termination of a window's process all come here.
//
// Every call is recorded, in order, as a TShellCall; the host prints the record (`print calls`)
// and tests read it. Recording is the base class's; what a call does is the implementation's:
// - TModelShellService (the default) does everything in the model: "explore" (and "open" of a
//   folder) opens an Explorer window on that folder at once, the windows collection lists the
//   open windows oldest first, a selection is made in the window it is asked of, file types get
//   system image list indexes in the order they are first asked for, help files are "shown".
//   It never runs a program.
// - TSystemShellService (the host's --shell=system) hands "open" to xdg-open (started with an
//   argument vector, never a shell) and does the rest as the model does.
#pragma once

#include "win/ShellApi.h"
#include "win/ShlObj.h"
#include "win/Shell32_TLB.h"

#include <memory>

// One recorded call: the routine's name and its arguments as text (texts quoted by Quote,
// numbers in decimal, flags in hexadecimal, a window as 0 when there is none and "window"
// otherwise). ToString gives `Name(arg, arg, ...)`.
struct TShellCall {
  String Function;
  std::vector<String> Args;

  String ToString() const;
  // "text" with backslash, quote, CR, LF and tab written as \\, \", \r, \n and \t.
  static String Quote(const String& text);
  static String Hex(std::uint32_t value);  // 0x19
  static String Window(HWND window);       // 0 or window
};

class TShellService {
 public:
  virtual ~TShellService() = default;

  void Record(TShellCall call) { FCalls.push_back(std::move(call)); }
  const std::vector<TShellCall>& GetCalls() const noexcept { return FCalls; }
  void ClearCalls() noexcept { FCalls.clear(); }

  // What the calls do; each runs after its call was recorded.
  virtual HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                                 const String& parameters, const String& folder, int show) = 0;
  virtual DWORD_PTR GetFileInfo(const String& path, DWORD fileAttributes, SHFILEINFO* info,
                                UINT flags) = 0;
  virtual HICON ExtractIcon(const String& file, UINT index) = 0;
  virtual HICON ExtractAssociatedIcon(String& path, WORD& index) = 0;
  // The desktop folder's parse: the path a display name names, or the failure.
  virtual HRESULT ParseDisplayName(const String& displayName, String& path) = 0;
  // Those of the `requested` attributes that the item at `path` has.
  virtual ULONG GetAttributesOf(const String& path, ULONG requested) = 0;
  // A new Shell automation object.
  virtual IntfPtr<IShellDispatch> CreateShellDispatch() = 0;
  // The process that owns a window of the shell (0 for a window it does not know), whether a
  // process id is one of the shell's, and ending one of them.
  virtual DWORD GetWindowProcessId(HWND window) = 0;
  virtual bool IsProcess(DWORD processId) = 0;
  virtual bool TerminateProcess(DWORD processId, UINT exitCode) = 0;
  virtual HWND HtmlHelp(HWND window, const String& file, UINT command, DWORD_PTR data) = 0;

 private:
  std::vector<TShellCall> FCalls;
};

// An Explorer window of the model.
struct TExplorerWindow {
  int Number = 0;                  // 1, 2, ... in the order the windows were opened
  String Folder;                   // the folder shown, without a trailing separator
  std::vector<String> Selected;    // paths of the selected items, in the order selected
  String Focused;                  // path of the focused item, or ""
  bool Open = true;
};

class TModelShellService : public TShellService {
 public:
  // The model's Explorer runs as one process; ending it closes every Explorer window.
  static constexpr DWORD ExplorerProcessId = 1000;

  TModelShellService();

  HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                         const String& parameters, const String& folder, int show) override;
  DWORD_PTR GetFileInfo(const String& path, DWORD fileAttributes, SHFILEINFO* info,
                        UINT flags) override;
  HICON ExtractIcon(const String& file, UINT index) override;
  HICON ExtractAssociatedIcon(String& path, WORD& index) override;
  HRESULT ParseDisplayName(const String& displayName, String& path) override;
  ULONG GetAttributesOf(const String& path, ULONG requested) override;
  IntfPtr<IShellDispatch> CreateShellDispatch() override;
  DWORD GetWindowProcessId(HWND window) override;
  bool IsProcess(DWORD processId) override;
  bool TerminateProcess(DWORD processId, UINT exitCode) override;
  HWND HtmlHelp(HWND window, const String& file, UINT command, DWORD_PTR data) override;

  // The open Explorer windows, oldest first.
  std::vector<std::shared_ptr<const TExplorerWindow>> GetExplorerWindows() const;
  // Opens a window on an existing folder, as "explore" does; null when it is no folder.
  std::shared_ptr<const TExplorerWindow> OpenExplorer(const String& folder);
  // The system image list's handle (the same for every service).
  static HIMAGELIST SystemImageList() noexcept;
  // The index of a file type in the system image list: 0 for a file without extension, 1 for a
  // folder, then ".ext" types (lower case) numbered from 2 in the order first asked for.
  int SystemImageIndex(const String& type);

  struct TState;  // shared with the automation objects the service hands out

 private:
  std::shared_ptr<TState> FState;
};

class TSystemShellService : public TModelShellService {
 public:
  // `opener` is the program and leading arguments that "open" runs with the file appended.
  explicit TSystemShellService(std::vector<String> opener = {"xdg-open"});
  // "open" (also an empty verb) runs the opener and waits for it: SE_SUCCESS when it exits with
  // 0, SE_ERR_FNF when it cannot be started, SE_ERR_NOASSOC otherwise. Other verbs: the model.
  HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                         const String& parameters, const String& folder, int show) override;

 private:
  std::vector<String> FOpener;
};

namespace ShellService {
// The service in use; a TModelShellService until another is set.
TShellService& GetShellService();
// Puts `service` in place (null: a new TModelShellService) and hands back the one it replaces.
std::unique_ptr<TShellService> SetShellService(std::unique_ptr<TShellService> service);
}  // namespace ShellService
