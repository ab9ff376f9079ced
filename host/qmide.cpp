// qmide: the IDE model as a program. It starts the IDE (as IDE 6 or IDE 5), prepares the home
// folder and runs a script of commands against it, or reads them from standard input.
//
//   qmide [--ide 6|5] [--addin FILE] [--home DIR] [--shell=system] [SCRIPT | -]
//
// The default add-in is the build's deliverable for the IDE version, found from this program's
// own place in the build (<build>/host/qmide, <build>/addin/QuillmateC6.so). Without --home a
// fresh temporary home folder is made and removed when the IDE closes. The exit status is 0, 1
// when a script failed (a failed expectation or a malformed command), 2 for a bad command line
// or an IDE that could not start.
#include "AddinLoader.h"
#include "IDEModel.h"
#include "Script.h"

#include "rtl/SysUtils.h"
#include "win/ShellService.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace SysUtils;

namespace fs = std::filesystem;

namespace {
constexpr const char* Usage =
    "usage: qmide [--ide 6|5] [--addin FILE] [--home DIR] [--shell=system] [SCRIPT | -]\n"
    "\n"
    "Starts the IDE model and runs SCRIPT (or the commands of standard input with '-'; with no\n"
    "SCRIPT, an interactive prompt).\n"
    "  --ide 6|5       the IDE version to run as (default 6)\n"
    "  --addin FILE    the add-in library that `load` loads (default: the build's\n"
    "                  addin/QuillmateC6.so, or QuillmateC5.so with --ide 5)\n"
    "  --home DIR      the home folder: the registry file, the add-in's link and the files\n"
    "                  beside it (default: a fresh temporary folder, removed at exit)\n"
    "  --shell=system  hand the shell's \"open\" to xdg-open instead of recording it only\n"
    "  --help          this text\n"
    "\n";

struct TOptions {
  int Version = 6;
  String Addin;
  String Home;
  String Script;
  bool SystemShell = false;
  bool Help = false;
};

[[noreturn]] void BadUsage(const String& message) {
  std::cerr << "qmide: " << message << "\n" << Usage;
  std::exit(2);
}

TOptions ParseOptions(int argc, char** argv) {
  TOptions o;
  bool haveScript = false;
  for (int i = 1; i < argc; ++i) {
    String arg = argv[i];
    String value;
    auto takeValue = [&](const char* option) {
      const String prefix = String(option) + "=";
      if (arg.compare(0, prefix.size(), prefix) == 0) return arg.substr(prefix.size());
      if (i + 1 >= argc) BadUsage(String(option) + " needs a value");
      return String(argv[++i]);
    };
    auto is = [&](const char* option) {
      return arg == option || arg.compare(0, std::strlen(option) + 1, String(option) + "=") == 0;
    };
    if (arg == "--help" || arg == "-h") {
      o.Help = true;
    } else if (is("--ide")) {
      value = takeValue("--ide");
      if (value != "6" && value != "5") BadUsage("--ide takes 6 or 5, not " + value);
      o.Version = value == "6" ? 6 : 5;
    } else if (is("--addin")) {
      o.Addin = takeValue("--addin");
    } else if (is("--home")) {
      o.Home = takeValue("--home");
    } else if (is("--shell")) {
      value = takeValue("--shell");
      if (value != "system") BadUsage("--shell takes system, not " + value);
      o.SystemShell = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      BadUsage("unknown option " + arg);
    } else {
      if (haveScript) BadUsage("one script only");
      o.Script = arg;
      haveScript = true;
    }
  }
  return o;
}

String DefaultAddin(int version) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  const String name = "QuillmateC" + IntToStr(version) + ".so";
  if (ec) return name;
  return (self.parent_path().parent_path() / "addin" / name).string();
}

String MakeTempHome() {
  String pattern = (fs::temp_directory_path() / "qmide-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::cerr << "qmide: cannot make a temporary home folder\n";
    std::exit(2);
  }
  return pattern;
}
}  // namespace

int main(int argc, char** argv) {
  const TOptions options = ParseOptions(argc, argv);
  if (options.Help) {
    std::cout << Usage << TScriptRunner::CommandHelp();
    return 0;
  }

  std::ifstream scriptFile;
  std::istream* in = &std::cin;
  String source = "<stdin>";
  const bool interactive = options.Script.empty();
  if (!interactive && options.Script != "-") {
    scriptFile.open(options.Script);
    if (!scriptFile) {
      std::cerr << "qmide: cannot open the script " << options.Script << "\n";
      return 2;
    }
    in = &scriptFile;
    source = options.Script;
  }

  const bool tempHome = options.Home.empty();
  const String home = tempHome ? MakeTempHome() : options.Home;
  if (options.SystemShell) ShellService::SetShellService(std::make_unique<TSystemShellService>());

  int status = 0;
  try {
    TIDEOptions ideOptions;
    ideOptions.Version = options.Version;
    ideOptions.RegistryFile = IncludeTrailingPathDelimiter(home) + "registry.txt";
    fs::create_directories(home);
    TIDEModel ide(ideOptions);
    TAddinLoader loader(ide, home);
    TScriptRunner runner(ide, loader,
                         options.Addin.empty() ? DefaultAddin(options.Version) : options.Addin,
                         std::cout, std::cerr);
    status = runner.Run(*in, source, interactive);
    runner.Shutdown();
  } catch (Exception& e) {
    std::cerr << "qmide: " << e.Message() << "\n";
    status = 2;
  } catch (std::exception& e) {
    std::cerr << "qmide: " << e.what() << "\n";
    status = 2;
  }
  std::cout.flush();
  if (tempHome) {
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  return status;
}
