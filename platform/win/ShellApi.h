// The shell's API, unit ShellApi: running a verb on a file, file-type icons and the system image
// list, icons of files, and the command-line splitting rules. Every call is recorded by the shell
// service (ShellService.h) before the service carries it out; the host prints the record.
#pragma once

#include "win/Windows.h"

using HIMAGELIST = HANDLE;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// ShellExecute answers a value above 32 for success; these are its failures.
inline constexpr std::uintptr_t SE_ERR_FNF = 2;
inline constexpr std::uintptr_t SE_ERR_NOASSOC = 31;
inline constexpr std::uintptr_t SE_SUCCESS = 42;

// File attributes.
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// SHGetFileInfo flags.
inline constexpr UINT SHGFI_LARGEICON = 0x0000;
inline constexpr UINT SHGFI_SMALLICON = 0x0001;
inline constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
inline constexpr UINT SHGFI_ICON = 0x0100;
inline constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
inline constexpr UINT SHGFI_TYPENAME = 0x0400;
inline constexpr UINT SHGFI_ATTRIBUTES = 0x0800;
inline constexpr UINT SHGFI_SYSICONINDEX = 0x4000;

struct SHFILEINFO {
  HICON hIcon = nullptr;  // with SHGFI_ICON: a new icon, the caller destroys it
  int iIcon = 0;          // the type's index in the system image list
  DWORD dwAttributes = 0;
  String szDisplayName;
  String szTypeName;
};

namespace ShellApi {
HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                       const String& parameters, const String& folder, int show);
// With SHGFI_SYSICONINDEX: the system image list's handle (also for an empty path). Otherwise
// non-zero for success. The type is taken from the path's extension and, with
// SHGFI_USEFILEATTRIBUTES, from `fileAttributes` without looking at the disk (the file need not
// exist); without that flag the path must exist, else the answer is 0.
DWORD_PTR SHGetFileInfo(const String& path, DWORD fileAttributes, SHFILEINFO* info, UINT flags);
// The icon at `index` of an existing file, new (the caller destroys it); null otherwise.
HICON ExtractIcon(HINSTANCE instance, const String& file, UINT index);
// The icon associated with an existing file, new (the caller destroys it); null otherwise. The
// shell may write the icon's own file and index back; no length limit applies to `path`.
HICON ExtractAssociatedIcon(HINSTANCE instance, String& path, WORD& index);

// Splits a command line into its argument vector by the rules of the Windows C run-time:
// - arguments are separated by blanks and tabs outside quotes; leading blanks are skipped;
// - the first argument is the program: a quote there only opens or closes a quoted part (so
//   `"C:\Program Files\x.exe" a` gives `C:\Program Files\x.exe`) and backslashes are literal;
// - later arguments: 2n backslashes before a quote give n backslashes and the quote opens or
//   closes a quoted part; 2n+1 backslashes before a quote give n backslashes and a literal
//   quote; backslashes before anything else are literal; inside a quoted part two quotes in a
//   row give one literal quote and the part goes on;
// - `""` alone is an empty argument. An empty or blank command line gives no arguments.
std::vector<String> CommandLineToArgv(const String& commandLine);
}  // namespace ShellApi
