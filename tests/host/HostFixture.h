// The IDE model for one test: a home folder of the test's own, the model running as the IDE
// version asked for, and what the IDE printed.
#pragma once

#include "IDEModel.h"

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

  TTempFolder Home;
  std::unique_ptr<TIDEModel> IDE;
  std::vector<String> Printed;
};
