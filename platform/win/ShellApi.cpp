/*
 * Puts plain functions in front of the current shell service: each shell call is recorded with its
 * arguments, then handed to the service, whose answer is returned. Recording comes first, so a
 * call that fails is in the record too. The command-line splitter stands apart: it scans the
 * string once with a single index and uses no service.
 */
#include "win/ShellApi.h"

#include "win/ShellService.h"

namespace ShellApi {
HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                       const String& parameters, const String& folder, int show) {
  TShellService& shell = ShellService::GetShellService();
  shell.Record(TShellCall{"ShellExecute",
                          {TShellCall::Window(window), TShellCall::Quote(verb),
                           TShellCall::Quote(file), TShellCall::Quote(parameters),
                           TShellCall::Quote(folder), std::to_string(show)}});
  return shell.ShellExecute(window, verb, file, parameters, folder, show);
}

DWORD_PTR SHGetFileInfo(const String& path, DWORD fileAttributes, SHFILEINFO* info, UINT flags) {
  TShellService& shell = ShellService::GetShellService();
  shell.Record(TShellCall{
      "SHGetFileInfo",
      {TShellCall::Quote(path), TShellCall::Hex(fileAttributes), TShellCall::Hex(flags)}});
  return shell.GetFileInfo(path, fileAttributes, info, flags);
}

HICON ExtractIcon(HINSTANCE, const String& file, UINT index) {
  TShellService& shell = ShellService::GetShellService();
  shell.Record(TShellCall{"ExtractIcon", {TShellCall::Quote(file), std::to_string(index)}});
  return shell.ExtractIcon(file, index);
}

HICON ExtractAssociatedIcon(HINSTANCE, String& path, WORD& index) {
  TShellService& shell = ShellService::GetShellService();
  // Recorded before the call, because the service may overwrite both the path and the index.
  shell.Record(
      TShellCall{"ExtractAssociatedIcon", {TShellCall::Quote(path), std::to_string(index)}});
  return shell.ExtractAssociatedIcon(path, index);
}

std::vector<String> CommandLineToArgv(const String& commandLine) {
  const String& s = commandLine;
  const std::size_t n = s.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<String> args;
  std::size_t i = 0;
  while (i < n && blank(s[i])) ++i;
  if (i == n) return args;

  // The program: quotes only group, backslashes are part of the path.
  String program;
  bool quoted = false;
  for (; i < n; ++i) {
    if (s[i] == '"') {
      quoted = !quoted;
    } else if (!quoted && blank(s[i])) {
      break;
    } else {
      program.push_back(s[i]);
    }
  }
  // Pushed even when empty: a line that starts with `""` has an empty program, not a missing one.
  args.push_back(std::move(program));

  for (;;) {
    while (i < n && blank(s[i])) ++i;
    if (i == n) break;
    String arg;
    quoted = false;
    while (i < n) {
      char c = s[i];
      if (c == '\\') {
        std::size_t run = 0;
        while (i < n && s[i] == '\\') ++run, ++i;
        // Three backslashes and a quote give one backslash and a literal quote. Two give one
        // backslash and leave the quote to the next pass, which toggles the quoted state.
        if (i < n && s[i] == '"') {
          arg.append(run / 2, '\\');
          if (run % 2) arg.push_back('"'), ++i;  // an escaped quote; else the quote comes next
        } else {
          arg.append(run, '\\');
        }
      } else if (c == '"') {
        // `"a""b"` gives `a"b` and stays quoted until the last quote; outside a quoted part a pair
        // just opens and closes, adding nothing.
        if (quoted && i + 1 < n && s[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else if (!quoted && blank(c)) {
        break;
      } else {
        arg.push_back(c);
        ++i;
      }
    }
    // Also reached with nothing collected, which is how `""` becomes an empty argument. A quote
    // left open runs to the end of the line.
    args.push_back(std::move(arg));
  }
  return args;
}
}  // namespace ShellApi
