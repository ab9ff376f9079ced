/*
 * Parses INI text into a TIniDocument, whose sections hold each line's original text beside its
 * parsed name and value, and turns it back into text for saving. TIniFile and TMemIniFile load
 * their document once, in the constructor, and answer reads from it through the same helpers. They
 * differ in when they save: TIniFile after an edit that reports a change, TMemIniFile only in
 * UpdateFile. FLoaded carries the load result to SaveDocument, which refuses to replace a file
 * that could not be read. The base class builds its typed reads and writes on the virtual
 * ReadString and WriteString.
 */
#include "rtl/IniFiles.h"

#include "rtl/Classes.h"
#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

#include <vector>

QM_DEFINE_CLASS(TCustomIniFile)
QM_DEFINE_CLASS(TIniFile)
QM_DEFINE_CLASS(TMemIniFile)

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Strips spaces and tabs only, so a CR or LF at the end of a name survives and HasLineBreak still
// sees it afterwards.
String Trim(const String& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool HasLineBreak(const String& s) {
  return s.find_first_of("\r\n") != String::npos;
}

}  // namespace

// The parsed text of an INI file. Invariant: concatenating every line of every section (the
// header line of each section but the first, then its lines), each followed by FLineBreak, gives
// the text that the file will hold; a line's parsed name and value always match its text.
class TIniDocument {
 public:
  // On a line that is no key only Text is set, and lookups skip the line through IsKey.
  struct Line {
    String Text;
    bool IsKey = false;
    String Name;   // a key's trimmed name
    String Value;  // a key's trimmed value
  };
  // Name serves comparisons and Header is what gets saved, so text after the ']' survives.
  struct Section {
    String Header;  // the header line as written; empty for the lines before the first section
    String Name;    // the trimmed name between '[' and ']'
    std::vector<Line> Lines;
  };

  // FSections never has fewer than one element. Searches can therefore start at index 1, and
  // FSections.back() is valid at any time.
  TIniDocument() { FSections.emplace_back(); }

  // Breaks may be CR LF, a lone CR or a lone LF. A final break adds no empty line, so "a\nb" and
  // "a\nb\n" parse alike, and Text() ends both with a break.
  void Parse(const String& text) {
    FSections.clear();
    FSections.emplace_back();
    FLineBreak = "\r\n";
    bool breakSeen = false;
    std::size_t i = 0, n = text.size();
    while (i < n) {
      std::size_t e = i;
      while (e < n && text[e] != '\r' && text[e] != '\n') ++e;
      AddParsedLine(text.substr(i, e - i));
      if (e == n) break;
      // Taking CR LF as two breaks would put an empty line after each real one.
      std::size_t breakLen = (text[e] == '\r' && e + 1 < n && text[e + 1] == '\n') ? 2 : 1;
      // A file with mixed breaks comes out uniform: "a\r\nb\n" is saved as "a\r\nb\r\n".
      if (!breakSeen) {
        FLineBreak = text.substr(e, breakLen);
        breakSeen = true;
      }
      i = e + breakLen;
    }
  }

  String Text() const {
    String r;
    for (std::size_t s = 0; s < FSections.size(); ++s) {
      // Element 0 has no header; writing one would put an empty line at the top of the file.
      if (s > 0) r += FSections[s].Header + FLineBreak;
      for (const Line& l : FSections[s].Lines) r += l.Text + FLineBreak;
    }
    return r;
  }

  std::vector<String> LinesOfText() const {
    std::vector<String> r;
    for (std::size_t s = 0; s < FSections.size(); ++s) {
      if (s > 0) r.push_back(FSections[s].Header);
      for (const Line& l : FSections[s].Lines) r.push_back(l.Text);
    }
    return r;
  }

  // FLineBreak stays, so text written after a Clear keeps the break style of the last Parse.
  void Clear() {
    FSections.clear();
    FSections.emplace_back();
  }

  // The pointer leads into FSections and goes stale when a section is added or erased. Element 0
  // is left out because its empty Name would match an empty argument.
  const Section* FindSection(const String& name) const {
    String n = Trim(name);
    for (std::size_t s = 1; s < FSections.size(); ++s)
      if (SysUtils::SameText(FSections[s].Name, n)) return &FSections[s];
    return nullptr;
  }
  Section* FindSection(const String& name) {
    return const_cast<Section*>(static_cast<const TIniDocument*>(this)->FindSection(name));
  }

  // Returns the first match; Keys relies on this to drop duplicates.
  static const Line* FindKey(const Section& sec, const String& ident) {
    String n = Trim(ident);
    for (const Line& l : sec.Lines)
      if (l.IsKey && SysUtils::SameText(l.Name, n)) return &l;
    return nullptr;
  }

  const Line* Find(const String& section, const String& ident) const {
    const Section* sec = FindSection(section);
    return sec ? FindKey(*sec, ident) : nullptr;
  }

  // Sets the key's value; true when the text changed.
  bool Write(const String& section, const String& ident, const String& value) {
    const String secName = Trim(section), name = Trim(ident), val = Trim(value);
    // All checks run before the first change, so a refused name or value leaves the document as it
    // was.
    CheckSectionName(section, secName);
    CheckKeyName(ident, name);
    if (HasLineBreak(value))
      throw EIniFileException(SysUtils::Format(IniFiles::SIniInvalidValue, {name}));

    Section* sec = FindSection(secName);
    if (!sec) {
      if (!IsEmpty()) {
        // The last line of the text is a header or a line of the last section.
        Section& last = FSections.back();
        // The separating blank line is stored with the previous section, unless that already ends
        // in one. Writing to a new section b after "[a]", "x=1" gives "[a]", "x=1", "", "[b]",
        // then the key.
        if (last.Lines.empty() || !Trim(last.Lines.back().Text).empty())
          last.Lines.push_back(Line{});
      }
      FSections.push_back(Section{"[" + secName + "]", secName, {}});
      // Taken only after push_back, which may move the sections to new storage.
      sec = &FSections.back();
    }
    for (Line& l : sec->Lines)
      if (l.IsKey && SysUtils::SameText(l.Name, name)) {
        // Trimmed values are compared: writing " 5 " over "x = 5" reports no change, so TIniFile
        // does not save and the line keeps its spacing.
        if (l.Value == val) return false;
        // The key keeps the name it was first written with; only its line is rebuilt.
        l.Value = val;
        // Text and Value change together to keep the two in step. Writing 7 to "SIZE" turns the
        // line "Size = 5" into "Size=7".
        l.Text = l.Name + "=" + val;
        return true;
      }
    // Steps back over trailing blank lines so that they still separate this section from the next.
    // With the lines "x=1", "", "" it goes from 3 to 1, and the new key follows "x=1".
    std::size_t at = sec->Lines.size();
    while (at > 0 && Trim(sec->Lines[at - 1].Text).empty()) --at;
    sec->Lines.insert(sec->Lines.begin() + static_cast<std::ptrdiff_t>(at),
                      Line{name + "=" + val, true, name, val});
    return true;
  }

  // Removes every section of that name with all its lines; true when one was there.
  bool EraseSection(const String& section) {
    const String n = Trim(section);
    bool erased = false;
    // Going from the last section down, an erase does not shift those still to be visited, and the
    // loop stops before index 0. A duplicate left behind would become the section that FindSection
    // returns.
    for (std::size_t s = FSections.size(); s-- > 1;)
      if (SysUtils::SameText(FSections[s].Name, n)) {
        FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(s));
        erased = true;
      }
    return erased;
  }

  // Removes every line of that key in the (first) section; true when one was there.
  bool DeleteKey(const String& section, const String& ident) {
    Section* sec = FindSection(section);
    if (!sec) return false;
    const String n = Trim(ident);
    std::size_t before = sec->Lines.size();
    // Duplicates go too; otherwise the next one would become the key that is read, and the key
    // would still seem present.
    std::erase_if(sec->Lines,
                  [&](const Line& l) { return l.IsKey && SysUtils::SameText(l.Name, n); });
    return sec->Lines.size() != before;
  }

  // A line is listed only when FindKey returns that very line, so "a=1", "A=2" yields just the
  // first. The pointers lead into the document and are valid only until it changes.
  std::vector<const Line*> Keys(const String& section) const {
    std::vector<const Line*> r;
    const Section* sec = FindSection(section);
    if (!sec) return r;
    for (const Line& l : sec->Lines)
      if (l.IsKey && FindKey(*sec, l.Name) == &l) r.push_back(&l);
    return r;
  }

  // Duplicates are dropped by address, as in Keys; sections without keys are listed too.
  std::vector<String> SectionNames() const {
    std::vector<String> r;
    for (std::size_t s = 1; s < FSections.size(); ++s)
      if (FindSection(FSections[s].Name) == &FSections[s]) r.push_back(FSections[s].Name);
    return r;
  }

 private:
  // Lets the first section of a new document start on the first line, with no blank line before
  // it.
  bool IsEmpty() const { return FSections.size() == 1 && FSections[0].Lines.empty(); }

  void AddParsedLine(const String& text) {
    String t = Trim(text);
    if (!t.empty() && t[0] == '[') {
      std::size_t close = t.find(']');
      // For "[ab] x" the ']' is at index 3, so two characters are taken and the name is "ab".
      // Without a ']' the rest of the line is the name: "[abc" gives "abc".
      String name = Trim(t.substr(1, close == String::npos ? String::npos : close - 1));
      FSections.push_back(Section{text, name, {}});
      return;
    }
    Line line;
    line.Text = text;
    if (FSections.size() > 1 && !t.empty() && t[0] != ';') {
      // Only the first '=' separates, so "p=a=b" has the value "a=b". A line like "=5" has no name
      // and stays plain text.
      std::size_t eq = t.find('=');
      if (eq != String::npos) {
        String name = Trim(t.substr(0, eq));
        if (!name.empty()) {
          line.IsKey = true;
          line.Name = name;
          line.Value = Trim(t.substr(eq + 1));
        }
      }
    }
    FSections.back().Lines.push_back(std::move(line));
  }

  // With a ']' inside, the name "a]b" would parse back as "a". An empty name passes and gives the
  // header "[]".
  static void CheckSectionName(const String& given, const String& name) {
    if (HasLineBreak(name) || name.find(']') != String::npos)
      throw EIniFileException(SysUtils::Format(IniFiles::SIniInvalidSection, {given}));
  }
  // Each refused form would parse back as something else: "[a=1" as a header, ";a=1" as a comment,
  // and name "a=b" with value 1 as key "a" holding "b=1".
  static void CheckKeyName(const String& given, const String& name) {
    if (name.empty() || HasLineBreak(name) || name.find('=') != String::npos || name[0] == '[' ||
        name[0] == ';')
      throw EIniFileException(SysUtils::Format(IniFiles::SIniInvalidKey, {given}));
  }

  std::vector<Section> FSections;  // [0]: the lines before the first section header
  String FLineBreak = "\r\n";
};

namespace {

// Loads the file into `doc`; false when it exists but could not be read.
bool LoadDocument(const String& fileName, TIniDocument& doc) {
  String bytes, error;
  SettingsIO::TReadResult r = SettingsIO::ReadWholeFile(fileName, bytes, error);
  if (r == SettingsIO::TReadResult::Read) doc.Parse(bytes);
  return r != SettingsIO::TReadResult::Failed;
}

void SaveDocument(const String& fileName, bool loaded, const TIniDocument& doc) {
  // After a failed load the write is not even tried, since the document does not hold what the
  // file does. An empty error string counts as success.
  const String error =
      loaded ? SettingsIO::WriteFileAtomically(fileName, doc.Text()) : IniFiles::SIniFileNotRead;
  if (!error.empty())
    throw EIniFileException(SysUtils::Format(IniFiles::SIniFileWriteError, {fileName, error}));
}

// The catch block repeats EndUpdate so that it stays paired with BeginUpdate when Clear or Add
// throws.
void FillKeys(const TIniDocument& doc, const String& section, TStrings* strings, bool values) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const TIniDocument::Line* l : doc.Keys(section))
      strings->Add(values ? l->Name + "=" + l->Value : l->Name);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

void FillSections(const TIniDocument& doc, TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const String& s : doc.SectionNames()) strings->Add(s);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

String ReadFrom(const TIniDocument& doc, const String& section, const String& ident,
                const String& defaultValue) {
  const TIniDocument::Line* l = doc.Find(section, ident);
  return l ? l->Value : defaultValue;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
Longint TCustomIniFile::ReadInteger(const String& section, const String& ident,
                                    Longint defaultValue) {
  Integer v = 0;
  // An absent key is read as an empty string, so it takes the same way to defaultValue as text
  // that is no number.
  return SysUtils::TryStrToInt(ReadString(section, ident, String()), v) ? v : defaultValue;
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, Longint value) {
  WriteString(section, ident, SysUtils::IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool defaultValue) {
  const String s = Trim(ReadString(section, ident, String()));
  Integer v = 0;
  if (SysUtils::TryStrToInt(s, v)) return v != 0;
  if (SysUtils::SameText(s, "true")) return true;
  if (SysUtils::SameText(s, "false")) return false;
  return defaultValue;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// Needs only the virtual ReadSections, at the cost of building the whole list; the two classes
// below override it with a direct lookup.
bool TCustomIniFile::SectionExists(const String& section) {
  TStringList names;
  ReadSections(&names);
  for (int i = 0; i < names.GetCount(); ++i)
    if (SysUtils::SameText(names.Get(i), Trim(section))) return true;
  return false;
}

// Searching the names counts a key with an empty value as present, which a test for an empty
// ReadString result could not do.
bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
  TStringList names;
  ReadSection(section, &names);
  for (int i = 0; i < names.GetCount(); ++i)
    if (SysUtils::SameText(names.Get(i), Trim(ident))) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
TIniFile::TIniFile(const String& fileName)
    : TCustomIniFile(fileName), FDoc(std::make_unique<TIniDocument>()) {
  // A failed load does not raise here: reads then find an empty document, and each attempt to save
  // raises.
  FLoaded = LoadDocument(fileName, *FDoc);
}

TIniFile::~TIniFile() {
  if (FDirty) {
    try {
      SaveDocument(GetFileName(), FLoaded, *FDoc);
    } catch (...) {
      // No exception leaves a destructor; the change that could not be written is lost, and the
      // write that failed first has already reported it.
    }
  }
}

// FDirty is cleared only after the save returns, so an exception leaves it set for a later try.
// Each save writes the whole document, so the next one that succeeds also carries changes from
// failed ones.
void TIniFile::Changed() {
  FDirty = true;
  SaveDocument(GetFileName(), FLoaded, *FDoc);
  FDirty = false;
}

String TIniFile::ReadString(const String& section, const String& ident,
                            const String& defaultValue) {
  return ReadFrom(*FDoc, section, ident, defaultValue);
}

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
  if (FDoc->Write(section, ident, value)) Changed();
}

void TIniFile::ReadSection(const String& section, TStrings* strings) {
  FillKeys(*FDoc, section, strings, false);
}
void TIniFile::ReadSections(TStrings* strings) {
  FillSections(*FDoc, strings);
}
void TIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  FillKeys(*FDoc, section, strings, true);
}
void TIniFile::EraseSection(const String& section) {
  if (FDoc->EraseSection(section)) Changed();
}
void TIniFile::DeleteKey(const String& section, const String& ident) {
  if (FDoc->DeleteKey(section, ident)) Changed();
}
void TIniFile::UpdateFile() {
  if (FDirty) Changed();
}
bool TIniFile::SectionExists(const String& section) {
  return FDoc->FindSection(section) != nullptr;
}
bool TIniFile::ValueExists(const String& section, const String& ident) {
  return FDoc->Find(section, ident) != nullptr;
}

// ---------------------------------------------------------------------------------------------
TMemIniFile::TMemIniFile(const String& fileName)
    : TCustomIniFile(fileName), FDoc(std::make_unique<TIniDocument>()) {
  FLoaded = LoadDocument(fileName, *FDoc);
}

TMemIniFile::~TMemIniFile() = default;

String TMemIniFile::ReadString(const String& section, const String& ident,
                               const String& defaultValue) {
  return ReadFrom(*FDoc, section, ident, defaultValue);
}
void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
  // The result is not needed, as no dirty flag is kept: UpdateFile saves whether or not anything
  // changed.
  FDoc->Write(section, ident, value);
}
void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
  FillKeys(*FDoc, section, strings, false);
}
void TMemIniFile::ReadSections(TStrings* strings) {
  FillSections(*FDoc, strings);
}
void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
  FillKeys(*FDoc, section, strings, true);
}
void TMemIniFile::EraseSection(const String& section) {
  FDoc->EraseSection(section);
}
void TMemIniFile::DeleteKey(const String& section, const String& ident) {
  FDoc->DeleteKey(section, ident);
}
void TMemIniFile::UpdateFile() {
  SaveDocument(GetFileName(), FLoaded, *FDoc);
}
bool TMemIniFile::SectionExists(const String& section) {
  return FDoc->FindSection(section) != nullptr;
}
bool TMemIniFile::ValueExists(const String& section, const String& ident) {
  return FDoc->Find(section, ident) != nullptr;
}

void TMemIniFile::GetStrings(TStrings* strings) {
  strings->BeginUpdate();
  try {
    strings->Clear();
    for (const String& l : FDoc->LinesOfText()) strings->Add(l);
  } catch (...) {
    strings->EndUpdate();
    throw;
  }
  strings->EndUpdate();
}

// Joining with CR LF also sets the document's line break, so a file that used LF is saved with CR
// LF afterwards. An item that holds a break itself becomes several lines. FLoaded is not touched,
// so after a failed load UpdateFile still raises.
void TMemIniFile::SetStrings(TStrings* strings) {
  String text;
  for (int i = 0; i < strings->GetCount(); ++i) text += strings->Get(i) + "\r\n";
  FDoc->Parse(text);
}

// The file keeps its contents until UpdateFile.
void TMemIniFile::Clear() {
  FDoc->Clear();
}
