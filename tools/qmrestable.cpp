// qmrestable OUTPUT.cpp [--only TYPE | --except TYPE] INPUT.res...
//
// Turns compiled resource files (what a resource compiler such as llvm-rc writes) into a C++
// source that registers every resource they hold with the module the source is linked into:
// one constant array per resource's data and one TResourceRegistration (win/Windows.h) at
// namespace scope, made when the module loads and gone when it unloads. This is how the add-in
// library carries its icons, animated logo, dialog layouts and version resource: the build
// compiles src/resources' script and links the generated source into the library.
//
// A .res file is a list of entries, each DWORD aligned:
//
//   DataSize    32 bits   bytes of the data
//   HeaderSize  32 bits   bytes of the header, these two fields included
//   Type        0xFFFF and a 16-bit number, or a UTF-16 name ending with a zero code unit
//   Name        the same
//   padding to a multiple of 4 bytes from the entry's start
//   DataVersion 32 bits, MemoryFlags 16, LanguageId 16, Version 32, Characteristics 32
//   the data, then padding to a multiple of 4
//
// all little-endian. The first entry of a file is an empty one (both identifiers 0), which is
// skipped. With --only or --except, only the resources of that numbered type (16 for RT_VERSION,
// say), or all but them, go into the output. Every length is checked against the bytes: a file cut
// short or of another format is refused with a message naming the file and the offset, and no
// output is written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TResourceName {
  bool IsNumber = false;
  std::uint16_t Number = 0;
  std::string Text;  // UTF-8
};

struct TResource {
  TResourceName Type;
  TResourceName Name;
  std::vector<unsigned char> Data;
};

class TResFile {
 public:
  TResFile(std::string path, std::vector<unsigned char> bytes)
      : FPath(std::move(path)), FBytes(std::move(bytes)) {}

  std::vector<TResource> Read() {
    std::vector<TResource> out;
    std::size_t at = 0;
    bool first = true;
    while (at < FBytes.size()) {
      if (FBytes.size() - at < 8) Fail("an entry's sizes are cut short", at);
      const std::uint32_t dataSize = U32(at);
      const std::uint32_t headerSize = U32(at + 4);
      if (headerSize < 8 + 4 + 4 + 16) Fail("an entry's header is too short", at);
      if (headerSize > FBytes.size() - at) Fail("an entry's header reaches past the end", at);
      if (dataSize > FBytes.size() - at - headerSize)
        Fail("an entry's data reaches past the end", at);
      const std::size_t headerEnd = at + headerSize;
      std::size_t p = at + 8;
      TResource res;
      res.Type = ReadName(p, headerEnd);
      res.Name = ReadName(p, headerEnd);
      p = at + Align4(p - at);
      if (p + 16 > headerEnd) Fail("an entry's header is too short for its fields", at);
      const std::size_t dataAt = headerEnd;
      res.Data.assign(FBytes.begin() + static_cast<std::ptrdiff_t>(dataAt),
                      FBytes.begin() + static_cast<std::ptrdiff_t>(dataAt + dataSize));
      const bool empty = res.Type.IsNumber && res.Type.Number == 0 && res.Name.IsNumber &&
                         res.Name.Number == 0 && dataSize == 0;
      if (!(first && empty)) out.push_back(std::move(res));
      first = false;
      const std::size_t next = dataAt + dataSize;
      at = next + (Align4(next) - next);
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& what, std::size_t offset) const {
    throw std::runtime_error(FPath + ": " + what + " at byte " + std::to_string(offset));
  }
  static std::size_t Align4(std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(FBytes[at] | (FBytes[at + 1] << 8));
  }
  std::uint32_t U32(std::size_t at) const {
    return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }

  TResourceName ReadName(std::size_t& p, std::size_t end) const {
    TResourceName name;
    if (p + 2 > end) Fail("an identifier reaches past its header", p);
    if (U16(p) == 0xFFFF) {
      if (p + 4 > end) Fail("a numbered identifier reaches past its header", p);
      name.IsNumber = true;
      name.Number = U16(p + 2);
      p += 4;
      return name;
    }
    for (;;) {
      if (p + 2 > end) Fail("a name has no end inside its header", p);
      const std::uint16_t unit = U16(p);
      p += 2;
      if (unit == 0) break;
      // Resource names are plain identifiers; anything else is refused rather than guessed.
      if (unit < 0x21 || unit > 0x7E)
        Fail("a name holds a character other than printable ASCII", p - 2);
      name.Text += static_cast<char>(unit);
    }
    if (name.Text.empty()) Fail("a name is empty", p);
    return name;
  }

  std::string FPath;
  std::vector<unsigned char> FBytes;
};

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

// The C++ expression of an identifier: MAKEINTRESOURCE(n) or a string literal. Names hold
// printable ASCII only (checked on reading); quotes and backslashes are escaped.
std::string Identifier(const TResourceName& name) {
  if (name.IsNumber) return "MAKEINTRESOURCE(" + std::to_string(name.Number) + ")";
  std::string out = "\"";
  for (char ch : name.Text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

std::string Describe(const TResourceName& name) {
  return name.IsNumber ? std::to_string(name.Number) : name.Text;
}

std::string Generate(const std::vector<std::string>& inputs, const std::vector<TResource>& all) {
  std::ostringstream out;
  out << "// Generated by qmrestable from";
  for (const std::string& input : inputs) out << ' ' << input;
  out << "; do not edit.\n"
         "// Registers these resources with the module this source is linked into.\n"
         "#include \"win/Windows.h\"\n\n"
         "namespace {\n";
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].Data.empty()) continue;
    out << "// " << Describe(all[i].Type) << " " << Describe(all[i].Name) << ", "
        << all[i].Data.size() << " bytes\n";
    out << "alignas(4) const unsigned char Data" << i << "[] = {";
    for (std::size_t k = 0; k < all[i].Data.size(); ++k) {
      if (k % 16 == 0) out << "\n   ";
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02x,", all[i].Data[k]);
      out << hex;
    }
    out << "\n};\n";
  }
  out << "\nconst TResourceRegistration Resources(HInstance, {\n";
  for (std::size_t i = 0; i < all.size(); ++i) {
    out << "    {" << Identifier(all[i].Type) << ", " << Identifier(all[i].Name) << ", ";
    if (all[i].Data.empty())
      out << "nullptr, 0},\n";
    else
      out << "Data" << i << ", sizeof Data" << i << "},\n";
  }
  out << "});\n}  // namespace\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The type filter: none, only one numbered type, or all but one.
  enum class TFilter { All, Only, Except } filter = TFilter::All;
  long filterType = 0;
  if (args.size() >= 3 && (args[1] == "--only" || args[1] == "--except")) {
    filter = args[1] == "--only" ? TFilter::Only : TFilter::Except;
    char* end = nullptr;
    filterType = std::strtol(args[2].c_str(), &end, 10);
    if (args[2].empty() || *end != '\0' || filterType < 0 || filterType > 0xFFFF)
      args.clear();
    else
      args.erase(args.begin() + 1, args.begin() + 3);
  }
  if (args.size() < 2) {
    std::cerr << "usage: qmrestable OUTPUT.cpp [--only TYPE | --except TYPE] INPUT.res...\n";
    return 2;
  }
  try {
    std::vector<std::string> inputs(args.begin() + 1, args.end());
    std::vector<TResource> all;
    for (const std::string& input : inputs) {
      std::vector<TResource> some = TResFile(input, ReadFile(input)).Read();
      for (TResource& r : some) {
        const bool ofType = r.Type.IsNumber && r.Type.Number == filterType;
        if ((filter == TFilter::Only && !ofType) || (filter == TFilter::Except && ofType)) continue;
        all.push_back(std::move(r));
      }
    }
    const std::string text = Generate(inputs, all);
    const std::string output = args[0];
    const std::string temporary = output + ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << text;
      file.close();
      if (!file) throw std::runtime_error(temporary + ": cannot be written");
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0)
      throw std::runtime_error(output + ": cannot be written");
  } catch (const std::exception& e) {
    std::cerr << "qmrestable: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
