// The IDE model for one test: a home folder of the test's own, the model running as the IDE
// version asked for, and what the IDE printed; helpers that open files in it (one file, or a
// C++ unit with its header and its form).
#pragma once

#include "IDEEditors.h"
#include "IDEModel.h"
#include "IDEModules.h"

#include "rtl/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

class TTempFolder {
 public:
  TTempFolder() {
    String pattern = (std::filesystem::temp_directory_path() / "qm-host-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
    FPath = pattern;
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const String& Path() const { return FPath; }
  String operator/(const String& relative) const { return FPath + "/" + relative; }
  // Writes a file (making its folders) and answers its path.
  String File(const String& relative, const String& content = String()) const {
    String path = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

 private:
  String FPath;
};

inline String ReadWholeFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The lines of a file, without their line ends.
inline std::vector<String> ReadLines(const String& path) {
  std::vector<String> lines;
  std::ifstream in(path);
  for (String line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class HostFixture {
 public:
  explicit HostFixture(int version = 6) {
    TIDEOptions options;
    options.Version = version;
    options.RegistryFile = Home / "registry.txt";
    IDE = std::make_unique<TIDEModel>(options);
    IDE->SetOutput([this](const String& line) { Printed.push_back(line); });
  }
  ~HostFixture() { IDE.reset(); }

  TIDEModules& Modules() const { return IDE->GetModules(); }
  // Writes a file into the home folder and opens it; its module (null when the opening was
  // cancelled).
  THostModule* Open(const String& relative, const String& content) {
    return Modules().OpenFile(Home.File(relative, content));
  }
  // "<name>.cpp" with, when asked, its header "<name>.h" and its form "<name>.dfm" (the form
  // "Form1" of class TForm1 holding "Button1", whose OnClick is "Button1Click"); opened.
  THostModule* OpenUnit(const String& name = "Unit1", bool header = true, bool form = true) {
    if (header) Home.File(name + ".h", "#ifndef UNIT1H\r\n#define UNIT1H\r\n#endif\r\n");
    if (form) Home.File(name + ".dfm", FormText);
    return Open(name + ".cpp", "#include \"" + name + ".h\"\r\nint x;\r\n");
  }
  THostEditView* TopView() const { return Modules().GetTopView(); }

  static constexpr const char* FormText =
      "object Form1: TForm1\r\n"
      "  Left = 10\r\n"
      "  Caption = 'Form1'\r\n"
      "  object Button1: TButton\r\n"
      "    Caption = 'Go'\r\n"
      "    OnClick = Button1Click\r\n"
      "  end\r\n"
      "end\r\n";

  TTempFolder Home;
  std::unique_ptr<TIDEModel> IDE;
  std::vector<String> Printed;
};
