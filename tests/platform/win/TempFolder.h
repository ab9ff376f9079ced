// A folder of its own for one test, removed with everything in it at the end.
#pragma once

#include "rtl/System.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

class TTempFolder {
 public:
  TTempFolder() {
    String pattern = (std::filesystem::temp_directory_path() / "qm-win-XXXXXX").string();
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
  String Folder(const String& relative) const {
    String path = *this / relative;
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  String FPath;
};

inline String ReadWholeFile(const String& path) {
  std::ifstream in(path, std::ios::binary);
  return String(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
