// HTML Help, unit HtmlHelp: the help viewer's commands, carried out (and recorded) by the shell
// service. The model's built-in help library "hhctrl.ocx" (see Windows::LoadLibrary) exports
// HtmlHelpA, which comes here too.
#pragma once

#include "win/Windows.h"

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// The type of the "HtmlHelpA" entry as GetProcAddress hands it out.
using THtmlHelpA = HWND (*)(HWND window, const char* file, UINT command, DWORD_PTR data);

namespace HtmlHelp {
// HH_HELP_CONTEXT: `data` is the context number. HH_DISPLAY_TOPIC: `data` is null or points to
// a zero-terminated topic name. The model "shows" an existing help file: it answers a help
// window handle for these two commands on a file that exists, and null otherwise.
HWND HtmlHelp(HWND window, const String& file, UINT command, DWORD_PTR data);
// The built-in library's entry; a null file is an empty one.
HWND HtmlHelpA(HWND window, const char* file, UINT command, DWORD_PTR data);
}  // namespace HtmlHelp
