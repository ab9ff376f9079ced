/*
 * Records a help request with the current shell service and then has the same service carry it
 * out; the `const char*` entry goes through the String one.
 */
#include "win/HtmlHelp.h"

#include "win/ShellService.h"

namespace HtmlHelp {
HWND HtmlHelp(HWND window, const String& file, UINT command, DWORD_PTR data) {
  TShellService& shell = ShellService::GetShellService();
  // Only non-null topic data is read as a string pointer; a context number 12 is recorded as 12.
  String dataText = command == HH_DISPLAY_TOPIC && data
                        ? TShellCall::Quote(reinterpret_cast<const char*>(data))
                        : std::to_string(data);
  shell.Record(TShellCall{"HtmlHelp", {TShellCall::Window(window), TShellCall::Quote(file),
                                       std::to_string(command), dataText}});
  return shell.HtmlHelp(window, file, command, data);
}

HWND HtmlHelpA(HWND window, const char* file, UINT command, DWORD_PTR data) {
  return HtmlHelp(window, file ? String(file) : String(), command, data);
}
}  // namespace HtmlHelp
