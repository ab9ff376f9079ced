// The Windows services model, unit Windows: basic Windows types, the clock of the model, the last
// error, code pages, modules (loading libraries and their unit lists, module handles and file
// names, resources, icons) and processes.
//
// The model runs on one thread and has no wall clock of its own: time moves only when the host
// or a test advances it (Application's message loop fires the timers that fall due). Tick
// counts are 32-bit and wrap around; a test can set the clock near 2^32 to show the wrap.
//
// The unit's routines are implemented in Windows.cpp (clock, last error, code pages, paths),
// WindowsModules.cpp (libraries, resources, icons) and WindowsProcesses.cpp (kernel handles).
#pragma once

#include "rtl/System.h"

#include <cstddef>
#include <string_view>

using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using WORD = std::uint16_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using HANDLE = void*;
using HWND = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HINSTANCE;
using HRSRC = HANDLE;
using HGLOBAL = HANDLE;
// An exported entry as GetProcAddress hands it out; cast it to the entry's own type to call it.
using FARPROC = void (*)();

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// Error codes the model sets as the last error.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;

// Code pages.
inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

// Process rights, waits and exit codes.
inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
inline constexpr DWORD STILL_ACTIVE = 259;

// ---------------------------------------------------------------------------------------------
// Resource identifiers: a name ("IDI_RUN", "Logo1", "TFORMABOUT") or a 16-bit number made with
// MAKEINTRESOURCE. An identifier is a view for the duration of a call (it does not own a name
// given as a String). Names and string types compare ignoring ASCII case, as Windows does.
struct TResourceId {
  const char* Name = nullptr;  // null for a numbered identifier
  WORD Id = 0;

  constexpr TResourceId(const char* name) noexcept : Name(name) {}
  TResourceId(const String& name) noexcept : Name(name.c_str()) {}
  static constexpr TResourceId FromInt(WORD id) noexcept {
    TResourceId r(nullptr);
    r.Id = id;
    return r;
  }
  constexpr bool IsInt() const noexcept { return Name == nullptr; }
};
constexpr TResourceId MAKEINTRESOURCE(WORD id) noexcept { return TResourceId::FromInt(id); }

// Resource types. An icon resource of the model is registered as RT_GROUP_ICON holding the bytes
// of one .ico file (the model keeps no separate RT_ICON images); a text form file is RT_RCDATA
// under its form class name in capitals ("TFORMABOUT"); the version resource is RT_VERSION 1.
inline constexpr TResourceId RT_ICON = MAKEINTRESOURCE(3);
inline constexpr TResourceId RT_RCDATA = MAKEINTRESOURCE(10);
inline constexpr TResourceId RT_GROUP_ICON = MAKEINTRESOURCE(14);
inline constexpr TResourceId RT_VERSION = MAKEINTRESOURCE(16);

// One resource a library carries: its data stays where the library keeps it (usually a constant
// array of the library), so the entry must outlive its registration.
struct TResourceEntry {
  TResourceId Type;
  TResourceId Name;
  const void* Data;
  std::size_t Size;
};

// Registers a library's resources against its module for the life of this object: a library
// keeps one (or a few) at namespace scope, constructed when the library is loaded, before its
// units initialize, and destroyed when it is unloaded. Construction never throws (a library
// constructor must not): an entry that cannot be stored is dropped. Two entries of one module
// with the same type and name: the first registered is the one found.
class TResourceRegistration {
 public:
  TResourceRegistration(HINSTANCE module, std::initializer_list<TResourceEntry> entries) noexcept;
  ~TResourceRegistration();
  TResourceRegistration(const TResourceRegistration&) = delete;
  TResourceRegistration& operator=(const TResourceRegistration&) = delete;
};

// ---------------------------------------------------------------------------------------------
// Module handles. A module handle is the address the module is mapped at, as on Windows; it is
// the same value whether the library was opened by LoadLibrary, linked at start or is the main
// program.
//
// `HInstance` is the handle of the module whose code names it: every shared object (and the
// main program) gets its own hidden copy of this empty object, and its conversion asks the
// dynamic linker which module holds that copy. So `FindResource(HInstance, ...)` in the add-in
// finds the add-in's resources, whichever module calls the routine that contains it.
namespace Windows {
// The module mapped at `address`; null for an address outside every module.
HMODULE ModuleOfAddress(const void* address) noexcept;
// The module that defines a class: the one holding its class information (made in the class's
// own .cpp). A form class reads its layout from this module's resources, wherever the code that
// creates the form lives.
inline HMODULE FindClassHInstance(TClass cls) noexcept { return ModuleOfAddress(cls); }
}  // namespace Windows
struct TThisModule {
  operator HINSTANCE() const noexcept { return Windows::ModuleOfAddress(this); }
};
[[gnu::visibility("hidden")]] inline constexpr TThisModule HInstance{};

// ---------------------------------------------------------------------------------------------
// Unit lists. A library's project unit declares its units in initialization order and exports
// the two entries that LoadLibrary and FreeLibrary call:
//
//   static const TUnitEntry Units[] = {{"QMExpert", &QMExpert::Initialize, &QMExpert::Finalize},
//                                      {"QMSplash", &QMSplash::Initialize, nullptr}};
//   QM_EXPORT_UNITS(Units)
//
// Initialize or Finalize may be null for a unit without that section.
struct TUnitEntry {
  const char* Name;
  void (*Initialize)();
  void (*Finalize)();
};

namespace Windows {
inline constexpr const char* UnitInitializationEntry = "QMInitializeUnits";
inline constexpr const char* UnitFinalizationEntry = "QMFinalizeUnits";

// Initializes units[0..count) in order and counts them in `initialized`. When a unit raises, the
// units initialized before it are finalized in reverse (their own exceptions are dropped; the
// raising unit, not initialized, is not finalized), `initialized` returns to 0 and the exception
// goes on to the caller. A list already initialized
// is left as it is. Tests that link a library's units directly call this with the list.
void InitializeUnits(const TUnitEntry* units, std::size_t count, std::size_t& initialized);
// Finalizes the `initialized` first units in reverse and sets `initialized` to 0. Every unit's
// Finalize runs even when an earlier one raised; the first exception is raised afterwards.
void FinalizeUnits(const TUnitEntry* units, std::size_t& initialized);
}  // namespace Windows

#define QM_EXPORT_UNITS(UnitArray)                                                             \
  namespace {                                                                                  \
  std::size_t QMInitializedUnitCount = 0;                                                      \
  }                                                                                            \
  extern "C" [[gnu::visibility("default")]] void QMInitializeUnits() {                         \
    ::Windows::InitializeUnits(UnitArray, sizeof(UnitArray) / sizeof(UnitArray[0]),            \
                               QMInitializedUnitCount);                                        \
  }                                                                                            \
  extern "C" [[gnu::visibility("default")]] void QMFinalizeUnits() {                           \
    ::Windows::FinalizeUnits(UnitArray, QMInitializedUnitCount);                               \
  }

// ---------------------------------------------------------------------------------------------
// Icons. An HICON of the model names one TIconData: the image bytes (an .ico file's bytes for an
// icon from a resource; empty for icons the shell makes up) and where it came from. Handles are
// checked: a routine given a handle that is not a live icon fails instead of touching memory.
struct TIconData {
  std::vector<Byte> Bytes;
  String Source;  // resource name, file path or "shell:<type>"
  int Index = 0;
  bool Shared = false;  // from LoadIcon: owned by its module, DestroyIcon leaves it alone
};

namespace Windows {
// ---- Clock ----------------------------------------------------------------------------------
// Milliseconds since the model started, modulo 2^32.
DWORD GetTickCount() noexcept;
// The time of the message being processed: the clock's reading when it was posted or sent.
DWORD GetMessageTime() noexcept;
void SetMessageTime(DWORD time) noexcept;
// The model's double-click interval, fixed at 500 ms.
inline constexpr UINT DoubleClickTime = 500;
inline UINT GetDoubleClickTime() noexcept { return DoubleClickTime; }

// The model's clock, in milliseconds, never wrapping. Only the host's message loop and tests
// move it; GetTickCount is its low 32 bits.
Int64 ClockNow() noexcept;
void SetClock(Int64 ms) noexcept;

// ---- Last error -----------------------------------------------------------------------------
DWORD GetLastError() noexcept;
// Sets the code; the text becomes the model's standard text for that code.
void SetLastError(DWORD code) noexcept;
// Sets the code together with the text that explains this failure (a loader message, say).
void SetLastError(DWORD code, const String& text);
// The text of the last error: the one given with it, or the standard text of its code.
String GetLastErrorText();

// ---- Code pages -----------------------------------------------------------------------------
// The model's strings hold UTF-8 and its ANSI code page is CP_UTF8. UTF-8 is not a double-byte
// code page, so no byte is a lead byte: IsDBCSLeadByte answers false for every byte (ASCII
// included). Code that walks characters of non-ASCII text must decode UTF-8 instead.
inline UINT GetACP() noexcept { return CP_UTF8; }
inline BOOL IsDBCSLeadByte(Byte) noexcept { return FALSE; }

// Conversions between UTF-8 and UTF-16 that lose nothing. Ill-formed input is rejected, never
// replaced: for UTF-8 a stray or missing continuation byte, an overlong form, an encoded
// surrogate or a code point above U+10FFFF; for UTF-16 an unpaired surrogate. The raising forms
// raise EConvertError "Invalid UTF-8 sequence at byte N" / "Invalid UTF-16 sequence at code unit
// N" (N counts from 0); the Try forms answer false and, when `errorAt` is given, the offset.
// A zero byte or code unit is data like any other.
std::u16string Utf8ToUtf16(std::string_view text);
String Utf16ToUtf8(std::u16string_view text);
bool TryUtf8ToUtf16(std::string_view text, std::u16string& out, std::size_t* errorAt = nullptr);
bool TryUtf16ToUtf8(std::u16string_view text, String& out, std::size_t* errorAt = nullptr);

// ---- Paths ----------------------------------------------------------------------------------
// The model's file system has no 8.3 names: the short form of a path is the path itself,
// whatever its length and whether or not the file exists.
inline String GetShortPathName(const String& longPath) { return longPath; }

// ---- Modules --------------------------------------------------------------------------------
// The main program's handle for a null name (the only name the model answers).
HMODULE GetModuleHandle(const char* moduleName) noexcept;
// The full file name of a module: for a library opened by LoadLibrary, the path it was opened
// under, made absolute against the current folder of that moment (its "." parts dropped, ".."
// kept) with symbolic links not resolved, or for a bare name the file the linker's search found;
// for the main program (also for a null module) the path it was started under, made absolute
// the same way; for another mapped library the path the dynamic linker knows. No length limit.
// An unknown module gives "" and the last error ERROR_MOD_NOT_FOUND. A library opened under two
// paths at once is one module and keeps the first.
String GetModuleFileName(HMODULE module);

// Opens a library (dlopen with RTLD_NOW | RTLD_LOCAL), records the path it was opened under and
// calls its exported unit-initialization entry, when it has one. A library loaded again gets
// its count raised and is not initialized twice. Failure returns null and leaves the reason as
// the last error: ERROR_MOD_NOT_FOUND with the dynamic linker's message when it cannot be opened;
// ERROR_DLL_INIT_FAILED with the raising unit's own message when a unit's initialization raised
// (its earlier units are finalized in reverse and the library is closed before LoadLibrary
// returns; the message is copied first, since the exception may be of a class of that library).
// The host shows GetLastErrorText() as the failed load's message.
//
// A file name whose last part is "hhctrl.ocx" (any case, any folder) opens the model's built-in
// HTML Help library instead; it exports "HtmlHelpA" (see HtmlHelp.h). Built-in loads, unloads
// and entry look-ups are recorded by the shell service.
HMODULE LoadLibrary(const String& fileName);
// Lowers the count; at zero calls the finalization entry (each unit's Finalize, in reverse),
// forgets the module and closes it. FALSE with ERROR_INVALID_HANDLE for a module LoadLibrary did
// not open; FALSE with ERROR_DLL_INIT_FAILED and the first unit's message when a Finalize raised
// (the library is closed all the same).
BOOL FreeLibrary(HMODULE module);
// The entry of that name exported by the module itself (not by a library it depends on), or
// null with ERROR_PROC_NOT_FOUND. Works for LoadLibrary's modules and the main program.
FARPROC GetProcAddress(HMODULE module, const char* procName);

// ---- Resources ------------------------------------------------------------------------------
// The resource of that name and type registered by the module, or null (ERROR_RESOURCE_TYPE_-
// NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND). A null module means the main program.
HRSRC FindResource(HMODULE module, TResourceId name, TResourceId type);
// The resource's data handle; null for a handle that is not a live resource of that module.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's first byte; null for a handle that is not a live resource. The data lives as
// long as the library that registered it.
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// Loaded resources need no release in the model; answers FALSE, as Windows does.
inline BOOL FreeResource(HGLOBAL) noexcept { return FALSE; }

// ---- Icons ----------------------------------------------------------------------------------
// The module's icon resource of that name (RT_GROUP_ICON), as a shared icon: the same handle
// for every call, owned by the module and gone when the module's resources are. Null with the
// resource error when there is no such icon.
HICON LoadIcon(HINSTANCE module, TResourceId name);
// A new icon (not shared) holding a copy of the bytes; the caller destroys it.
HICON CreateIconFromBytes(const void* data, std::size_t size, const String& source);
HICON CopyIcon(HICON icon);
// Frees an icon made by CreateIconFromBytes, CopyIcon or the shell. FALSE for a shared icon
// (left alone) and for a handle that is not a live icon.
BOOL DestroyIcon(HICON icon);
// The icon's data, or null for a handle that is not a live icon.
const TIconData* GetIconData(HICON icon) noexcept;
// Made by the shell service for the icons it hands out.
HICON CreateShellIcon(const String& source, int index);
}  // namespace Windows

// ---------------------------------------------------------------------------------------------
// Processes, in the thin Windows shape. The model's process launcher (Process.h) does the work:
// programs run from an argument vector, never through a shell.
struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;
  HANDLE hThread = nullptr;  // the model has no thread handles: always null
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};

namespace Windows {
// Starts a program. The command line is split by ShellApi::CommandLineToArgv; the program is
// `applicationName` when it is given, else the command line's first argument, used as written
// (a name without '/' is looked up in PATH, a path with '/' is not; no ".exe" is added and no
// prefix of an unquoted path with blanks is tried). The child's standard input reads nothing
// (/dev/null); its output goes where this process's goes. FALSE with ERROR_FILE_NOT_FOUND (or
// the failure's code) when the program could not be started.
BOOL CreateProcess(const String& applicationName, const String& commandLine,
                   PROCESS_INFORMATION& info);
// A handle to a process of the shell model (an Explorer process, see ShellService.h) with the
// right to terminate it; null with ERROR_INVALID_PARAMETER for any other process id.
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
// Ends the process. A child started by CreateProcess is killed and reaped, and its exit code
// reads as `exitCode` afterwards; a model process is ended by the shell service.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// WAIT_OBJECT_0 once the process has ended (a child is reaped), WAIT_TIMEOUT when it has not
// within `milliseconds` (INFINITE waits without limit), WAIT_FAILED for a bad handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// The exit code, or STILL_ACTIVE while the process runs. A child ended by a signal reads as
// 128 + the signal number.
BOOL GetExitCodeProcess(HANDLE process, DWORD& exitCode);
// Closes a process handle. A child that is still running keeps running; it is reaped later, by
// the next process call that finds it ended, so it never stays a zombie for long.
BOOL CloseHandle(HANDLE handle);
// The id of the process that owns the window (0 when the model knows no such window); the
// thread id returned is 0 too for unknown windows, 1 otherwise.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
}  // namespace Windows
