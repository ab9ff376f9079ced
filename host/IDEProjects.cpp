/*
 * Implements project and project group files kept as INI text, together with their options,
 * resource entries, a simulated build and the binary version block. A project's constructor checks
 * and parses the file into absolute unit paths and option values, then hooks option changes so
 * that later edits mark it for rebuilding. Compile reads unit text from open editors before disk,
 * reports to the message services and records the editors' change counts, which GetShouldBuild
 * later compares. Groups hold projects and an active index that must follow removals. The version
 * block is written as nested, length-prefixed nodes and read back by a bounds-checked walker.
 */
#include "IDEProjects.h"

#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "IDEServices.h"

#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

using namespace SysUtils;

QM_DEFINE_CLASS(THostOptions)
QM_DEFINE_CLASS(THostEnvironmentOptions)
QM_DEFINE_CLASS(THostProjectOptions)
QM_DEFINE_CLASS(THostModuleInfo)
QM_DEFINE_CLASS(THostProjectBuilder)
QM_DEFINE_CLASS(THostResourceEntry)
QM_DEFINE_CLASS(THostProjectResource)
QM_DEFINE_CLASS(THostProject)
QM_DEFINE_CLASS(THostProjectGroup)

namespace {
// Defaults are written as text and pass through THostOptions::Convert, so a true enumeration is
// "-1", the form Convert gives for any true value.
constexpr THostOptions::TSpec EnvironmentOptions[] = {
    {"AutoSaveDesktop", tkEnumeration, "0"},
    {"AutoSaveEditors", tkEnumeration, "0"},
    {"AutoSaveProject", tkEnumeration, "0"},
    {"ShowCompilerProgress", tkEnumeration, "-1"},
    {"BackgroundCompilation", tkEnumeration, "0"},
    {"LibraryPath", tkString, "$(BCB)\\lib"},
    {"BrowsingPath", tkString, ""},
    {"PackageDPLOutput", tkString, "$(BCB)\\Projects\\Bpl"},
};

// "Keys" is a placeholder here: THostProject::Load replaces its value with the address of the
// project's key list, and it is left out when options are read from or written to the file.
constexpr THostOptions::TSpec ProjectOptions[] = {
    {"OutputDir", tkString, ""},
    {"UnitOutputDir", tkString, ""},
    {"RunParams", tkString, ""},
    {"HostApplication", tkString, ""},
    {"IncludePath", tkString, ""},
    {"LibPath", tkString, ""},
    {"Defines", tkString, ""},
    {"IncludeVersionInfo", tkEnumeration, "0"},
    {"AutoIncBuild", tkEnumeration, "0"},
    {"MajorVersion", tkInteger, "1"},
    {"MinorVersion", tkInteger, "0"},
    {"Release", tkInteger, "0"},
    {"Build", tkInteger, "0"},
    {"Locale", tkInteger, "1033"},
    {"Keys", tkInt64, "0"},
};

// The code page of the version information's string table.
constexpr int VersionCodePage = 1252;

struct TModuleTypeRule {
  const char* Ext;
  TOTAModuleType Type;
};
// Extensions whose type follows from the name alone. ".cpp" and ".pas" are absent because
// GetModuleType must first find out whether a form belongs to them.
constexpr TModuleTypeRule ModuleTypes[] = {
    {".rc", omtRc},   {".res", omtRes}, {".obj", omtObj},          {".lib", omtLib},
    {".def", omtDef}, {".asm", omtAsm}, {".tlb", omtTypeLib},      {".bpi", omtPackageImport},
    {".h", omtUnit},  {".c", omtUnit},  {".dfm", omtFormResource},
};

// Shortens a path for storage in a project or group file; Resolve turns a unit path back into an
// absolute one. With folder "/p/app", "/p/app/src/a.cpp" becomes "src/a.cpp", while "/p/lib/b.cpp"
// lies outside and stays absolute. The trailing delimiter in the prefix keeps "/p/app2/c.cpp" from
// matching.
String RelativeTo(const String& folder, const String& path) {
  const String prefix = IncludeTrailingPathDelimiter(folder);
  if (path.size() > prefix.size() && IDEModules::SameFileName(path.substr(0, prefix.size()), prefix))
    return path.substr(prefix.size());
  return path;
}

// Relative paths are taken from the project's folder, not from the process's current directory, so
// a project loads the same units wherever the host was started.
String Resolve(const String& folder, const String& path) {
  if (!path.empty() && path[0] == '/') return ExpandFileName(path);
  return ExpandFileName(IncludeTrailingPathDelimiter(folder) + path);
}

// The name of the form in a form file: its first "object Name: TClass" line.
String FormNameOfFile(const String& formFile) {
  std::ifstream in(formFile, std::ios::binary);
  String line;
  // The first non-blank line decides: "object Form1: TForm1" gives "Form1", and a first line
  // without one of the three words gives an empty name without reading further.
  while (in && std::getline(in, line)) {
    const String trimmed = Trim(line);
    if (trimmed.empty()) continue;
    for (const char* word : {"object ", "inherited ", "inline "}) {
      const String prefix = word;
      if (trimmed.compare(0, prefix.size(), prefix) != 0) continue;
      const String rest = trimmed.substr(prefix.size());
      return Trim(rest.substr(0, rest.find(':')));
    }
    return String();
  }
  return String();
}

// Whether a text is one of a project or project group file, which are INI files: no byte 0, and
// every line (broken by CR LF, CR or LF) blank, a comment (its first non-blank character ';'), a
// section header "[name]" or a "name=value" line with a name. Blanks are spaces and tabs.
bool IsProjectFileText(const String& text) {
  if (text.find('\0') != String::npos) return false;
  std::size_t at = 0;
  // Using <= lets an empty text, or one ending in a line break, run a last pass over an empty
  // line, which counts as blank. A CR LF pair likewise yields an empty line between its two
  // characters, so it needs no special case.
  while (at <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == String::npos) end = text.size();
    const std::size_t first = text.find_first_not_of(" \t", at);
    if (first < end) {
      // Safe from underflow because first < end means end is at least 1. Searching back from end -
      // 1 drops trailing blanks, so "[Options]  " still counts as a section header.
      const std::size_t last = text.find_last_not_of(" \t", end - 1);
      const char c = text[first];
      const std::size_t eq = text.find('=', first);
      const bool comment = c == ';';
      // The last > first test refuses a lone "[". A line such as "[a]=b" is no header but still
      // passes as a name=value line.
      const bool section = c == '[' && text[last] == ']' && last > first;
      const bool value = eq < end && c != '=';
      if (!comment && !section && !value) return false;
    }
    at = end + 1;
  }
  return true;
}

// Reports through found whether the file could be opened, since an empty result alone would not
// tell an empty file from a missing one.
String ReadFileText(const String& fileName, bool& found) {
  std::ifstream in(fileName, std::ios::binary);
  found = static_cast<bool>(in);
  std::ostringstream data;
  if (found) data << in.rdbuf();
  return data.str();
}
}  // namespace

// =============================================================================================
// Options

THostOptions::THostOptions(const TSpec* specs, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    FOptions.push_back({specs[i].Name, specs[i].Kind,
                        Convert(specs[i].Kind, Variant(String(specs[i].Default)))});
}

// Brings a value to its option's kind, so that values from defaults, files, the registry and
// callers are stored alike. Enumerations become -1 or 0, which THostProject::Load relies on when
// it compares the text with "-1". An empty value counts as 0 for the integer kinds. A conversion
// that fails throws, and the callers that read stored settings catch it for one option at a time.
Variant THostOptions::Convert(TTypeKind kind, const Variant& value) {
  switch (kind) {
    case tkInteger:
      return Variant(value.IsEmpty() ? 0 : value.AsInteger());
    case tkEnumeration:
      return Variant(value.AsBoolean() ? -1 : 0);
    case tkInt64:
      return Variant(value.IsEmpty() ? Int64(0) : value.AsInt64());
    case tkString:
      return Variant(Variants::VarToStr(value));
    default:
      return value;
  }
}

THostOptions::TOption* THostOptions::Find(const String& name) {
  for (TOption& option : FOptions)
    if (SameText(option.Name, name)) return &option;
  return nullptr;
}

// An unknown name gives an empty Variant, not an error; GetText gives an empty string in the same
// case.
Variant THostOptions::GetOptionValue(const String& valueName) {
  const TOption* option = Find(valueName);
  return option ? option->Value : Variant();
}

// Stores through Put and then reports the change. Code that fills in values without wanting a
// change reported calls Put directly, as THostProject::Load does.
void THostOptions::SetOptionValue(const String& valueName, const Variant& value) {
  Put(valueName, value);
  if (OnChange) OnChange(valueName);
}

TOTAOptionNameArray THostOptions::GetOptionNames() {
  TOTAOptionNameArray names;
  for (const TOption& option : FOptions) names.push_back({option.Name, option.Kind});
  return names;
}

String THostOptions::GetText(const String& name) {
  const TOption* option = Find(name);
  return option ? Variants::VarToStr(option->Value) : String();
}

// An unknown name becomes a new option of kind tkVariant that keeps the value unconverted. This is
// how options in a project file that are not in the built-in table survive loading and are written
// back by WriteFile.
void THostOptions::Put(const String& name, const Variant& value) {
  if (TOption* option = Find(name))
    option->Value = Convert(option->Kind, value);
  else
    FOptions.push_back({name, tkVariant, value});
}

// Starts from the built-in defaults and overlays what the registry holds. An empty key turns
// persistence off here and in SetOptionValue, and a key that cannot be opened leaves the defaults
// in place.
THostEnvironmentOptions::THostEnvironmentOptions(const String& registryKey)
    : THostOptions(EnvironmentOptions, std::size(EnvironmentOptions)), FRegistryKey(registryKey) {
  if (FRegistryKey.empty()) return;
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(FRegistryKey)) return;
  for (TOption& option : FOptions) {
    // The try block sits inside the loop so that one unusable value does not stop the remaining
    // options from being read.
    try {
      switch (reg.GetDataType(option.Name)) {
        case rdString:
        case rdExpandString:
          option.Value = Convert(option.Kind, Variant(reg.ReadString(option.Name)));
          break;
        case rdInteger:
          // The number goes through text so that registry integers and strings reach Convert in
          // the same form.
          option.Value = Convert(option.Kind, Variant(IntToStr(reg.ReadInteger(option.Name))));
          break;
        default:
          break;
      }
    } catch (Exception&) {
      // A value that does not convert to its option's kind leaves the default.
    }
  }
}

// Writes the stored name and the converted text, not what the caller passed: setting
// "autosaveproject" to true writes "AutoSaveProject" as "-1". Reading the value back through Find
// and GetText after the base call is what gives the converted form.
void THostEnvironmentOptions::SetOptionValue(const String& valueName, const Variant& value) {
  THostOptions::SetOptionValue(valueName, value);
  if (FRegistryKey.empty() || !Find(valueName)) return;
  TRegistry reg;
  if (reg.OpenKey(FRegistryKey, true)) reg.WriteString(Find(valueName)->Name, GetText(valueName));
}

THostProjectOptions::THostProjectOptions()
    : THostOptions(ProjectOptions, std::size(ProjectOptions)) {}

// =============================================================================================
// Module entries and the builder

TOTAModuleType THostModuleInfo::GetModuleType() {
  const String ext = IDEModules::LowerExt(FFileName);
  if (ext == ".cpp" || ext == ".pas") {
    // A form is recognised by a .dfm file beside the source or, failing that, by an open module
    // with a form editor, which covers a form that has not been saved yet.
    if (FileExists(ChangeFileExt(FFileName, ".dfm"))) return omtForm;
    if (FIDE)
      if (THostModule* module = FIDE->FindModule(FFileName))
        if (module->GetFormEditor()) return omtForm;
    return omtUnit;
  }
  for (const TModuleTypeRule& rule : ModuleTypes)
    if (ext == rule.Ext) return rule.Type;
  return omtNoForm;
}

String THostModuleInfo::GetName() {
  return ChangeFileExt(ExtractFileName(FFileName), "");
}

// The open designer is asked first, so a form renamed but not yet saved reports its current name.
// Without an open root component the name comes from the .dfm file, and without that file it is
// empty.
String THostModuleInfo::GetFormName() {
  if (FIDE)
    if (THostModule* module = FIDE->FindModule(FFileName))
      if (THostFormEditor* form = module->GetFormEditor())
        if (form->GetRoot()) return form->GetRoot()->GetName();
  const String formFile = ChangeFileExt(FFileName, ".dfm");
  return FileExists(formFile) ? FormNameOfFile(formFile) : String();
}

// Returns null when the file is not on disk, and opens nothing in that case, even if a module of
// that name exists in the editor.
IntfPtr<IOTAModule> THostModuleInfo::OpenModule() {
  if (!FIDE || !FileExists(FFileName)) return nullptr;
  THostModule* module = FIDE->OpenFile(FFileName);
  return module ? IntfPtr<IOTAModule>(module) : IntfPtr<IOTAModule>();
}

THostProjectBuilder::THostProjectBuilder(THostProject* project) : FProject(project) {}

bool THostProjectBuilder::GetShouldBuild() {
  return FProject->GetShouldBuild();
}

bool THostProjectBuilder::BuildProject(TOTACompileMode compileMode, bool wait) {
  (void)wait;
  return FProject->Compile(compileMode);
}

// =============================================================================================
// The project's resource

THostResourceEntry::THostResourceEntry(TResourceId type, TResourceId name) {
  Keep(type, FTypeName, FTypeId);
  Keep(name, FName, FNameId);
}

// Stores an id as either text or a number. Empty text marks a numeric id, so the side not in use
// has to be reset here; the getters and Is pick the side by testing whether the text is empty.
void THostResourceEntry::Keep(TResourceId id, String& name, WORD& number) {
  if (id.IsInt()) {
    name.clear();
    number = id.Id;
  } else {
    name = id.Name ? id.Name : "";
    number = 0;
  }
}

TResourceId THostResourceEntry::GetResourceType() {
  return FTypeName.empty() ? MAKEINTRESOURCE(FTypeId) : TResourceId(FTypeName);
}

TResourceId THostResourceEntry::GetResourceName() {
  return FName.empty() ? MAKEINTRESOURCE(FNameId) : TResourceId(FName);
}

void THostResourceEntry::SetResourceName(TResourceId name) {
  Keep(name, FName, FNameId);
}

// Keeps the existing bytes up to the new size and fills added ones with zero; a negative size
// empties the data. Growing can move the buffer, so a pointer taken from the entry's data earlier
// must be fetched again.
void THostResourceEntry::SetDataSize(int newSize) {
  FData.resize(static_cast<std::size_t>(std::max(newSize, 0)), 0);
}

// Numeric and text ids never match each other: the text "1" is different from the number 1. Text
// is compared without regard to case.
bool THostResourceEntry::Is(TResourceId type, TResourceId name) const {
  auto same = [](TResourceId id, const String& text, WORD number) {
    if (id.IsInt()) return text.empty() && id.Id == number;
    return !text.empty() && SameText(text, id.Name ? id.Name : "");
  };
  return same(type, FTypeName, FTypeId) && same(name, FName, FNameId);
}

THostProjectResource::THostProjectResource(THostModule* module, const String& fileName)
    : FModule(module), FFileName(fileName) {}

// The result is the notifier's position in FNotifiers, to be passed to RemoveNotifier. A null
// notifier, or a resource already detached from its module, gives -1.
int THostProjectResource::AddNotifier(const IntfPtr<IOTANotifier>& notifier) {
  if (!notifier || !FModule) return -1;
  FNotifiers.push_back(notifier);
  return static_cast<int>(FNotifiers.size()) - 1;
}

void THostProjectResource::RemoveNotifier(int index) {
  if (index < 0 || index >= static_cast<int>(FNotifiers.size())) return;
  // The slot is emptied but stays in the list, because erasing it would shift the indexes that
  // other callers hold. The notifier is released when the local goes out of scope, after the list
  // has been updated.
  IntfPtr<IOTANotifier> gone = std::move(FNotifiers[static_cast<std::size_t>(index)]);
}

IntfPtr<IOTAModule> THostProjectResource::GetModule() {
  return FModule ? IntfPtr<IOTAModule>(FModule) : IntfPtr<IOTAModule>();
}

IntfPtr<IOTAResourceEntry> THostProjectResource::GetEntry(int index) {
  if (index < 0 || index >= GetEntryCount()) return nullptr;
  return IntfPtr<IOTAResourceEntry>(FEntries[static_cast<std::size_t>(index)].get());
}

// A handle is an entry's address. It is compared with the live entries and not dereferenced, so a
// handle to a deleted entry simply finds nothing unless a new entry has taken that address.
IntfPtr<IOTAResourceEntry> THostProjectResource::GetEntryFromHandle(TOTAHandle entryHandle) {
  for (const auto& entry : FEntries)
    if (static_cast<TOTAHandle>(entry.get()) == entryHandle)
      return IntfPtr<IOTAResourceEntry>(entry.get());
  return nullptr;
}

IntfPtr<IOTAResourceEntry> THostProjectResource::FindEntry(TResourceId resType, TResourceId name) {
  for (const auto& entry : FEntries)
    if (entry->Is(resType, name)) return IntfPtr<IOTAResourceEntry>(entry.get());
  return nullptr;
}

IntfPtr<IOTAResourceEntry> THostProjectResource::CreateEntry(TResourceId resType,
                                                             TResourceId name, Word flags,
                                                             Word languageId, int dataVersion,
                                                             int version, int characteristics) {
  (void)flags;
  (void)languageId;
  (void)dataVersion;
  (void)version;
  (void)characteristics;
  // The type and name pair identifies an entry, so creating a second one with the same pair
  // returns null and leaves the first unchanged. MakeVersionEntry relies on this when it tests the
  // result.
  if (FindEntry(resType, name)) return nullptr;
  IntfPtr<THostResourceEntry> entry(new THostResourceEntry(resType, name));
  FEntries.push_back(entry);
  FModified = true;
  return IntfPtr<IOTAResourceEntry>(entry.get());
}

void THostProjectResource::DeleteEntry(TOTAHandle entryHandle) {
  auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& entry) {
    return static_cast<TOTAHandle>(entry.get()) == entryHandle;
  });
  if (it == FEntries.end()) return;
  // Holds the entry through the erase, so it is released only after the list and the modified flag
  // are up to date.
  IntfPtr<THostResourceEntry> gone = *it;
  FEntries.erase(it);
  FModified = true;
}

void THostProjectResource::Detach() {
  // The list is moved to a local first, so that a notifier calling back while it is being released
  // finds FNotifiers empty and not half destroyed. Releases run from the last added to the first.
  std::vector<IntfPtr<IOTANotifier>> notifiers = std::move(FNotifiers);
  FNotifiers.clear();
  while (!notifiers.empty()) notifiers.pop_back();
  // From here on GetModule gives null and AddNotifier refuses, so a caller still holding this
  // resource cannot reach the closed module.
  FModule = nullptr;
}

// =============================================================================================
// Projects

THostProject::THostProject(TIDEModules* ide, const String& fileName)
    : THostModule(ide, fileName),
      FOptions(new THostProjectOptions),
      FKeys(std::make_unique<TStringList>()) {
  Load();
}

THostProject::~THostProject() = default;

// Runs from the constructor, so the EFOpenError that CheckProjectFile throws for a missing or
// foreign file prevents the project from being created. The steps are ordered: options are filled
// before the change hook is set, and the resource is made last because its version entry needs
// both the options and the key list.
void THostProject::Load() {
  IDEProjects::CheckProjectFile(FFileName, false);
  const String folder = ExtractFileDir(FFileName);
  TMemIniFile ini(FFileName);
  for (int i = 0;; ++i) {
    const String key = "Unit" + IntToStr(i);
    // Units are numbered from 0 and the first missing number ends the list: with Unit0, Unit1 and
    // Unit3, the last is not read. An entry that is present but blank is skipped without ending
    // it.
    if (!ini.ValueExists("Project", key)) break;
    const String unit = Trim(ini.ReadString("Project", key, ""));
    if (!unit.empty()) FUnits.push_back(Resolve(folder, unit));
  }
  TStringList options;
  ini.ReadSectionValues("Options", &options);
  for (int i = 0; i < options.GetCount(); ++i) {
    const String name = options.GetName(i);
    // A "Keys" value found in the file must not be used, since at run time that option holds an
    // address in this process.
    if (name.empty() || SameText(name, "Keys")) continue;
    try {
      FOptions->Put(name, Variant(options.GetValueFromIndex(i)));
    } catch (EVariantError&) {
      // A value that does not fit its option's kind leaves the option's default, as the IDE
      // leaves an option it cannot read.
    }
  }
  ini.ReadSectionValues("VersionInfoKeys", FKeys.get());
  // Publishes the key list itself as an integer address, so callers edit the same TStringList that
  // WriteFile saves. FKeys must therefore not be replaced by another object while the options are
  // in use.
  FOptions->Put("Keys", Variant(static_cast<Int64>(reinterpret_cast<std::intptr_t>(FKeys.get()))));
  // Set only after the values are loaded, so reading a project does not mark it as changed. The
  // lambda captures this, which is why Detach clears it: a caller may hold the options longer than
  // the project stays open.
  FOptions->OnChange = [this](const String&) {
    FOptionsChanged = true;
    FOptions->SetModifiedState(true);
  };

  FResource = new THostProjectResource(this, ChangeFileExt(FFileName, ".res"));
  AddFileEditor(IntfPtr<IOTAEditor>(FResource.get()));
  if (FOptions->GetText("IncludeVersionInfo") == "-1") MakeVersionEntry();
}

void THostProject::MakeVersionEntry() {
  IntfPtr<IOTAResourceEntry> entry =
      FResource->CreateEntry(RT_VERSION, MAKEINTRESOURCE(1), 0, 0, 0, 0, 0);
  if (!entry) return;
  auto value = [this](const char* name) {
    return FOptions->GetOptionValue(name).AsInteger();
  };
  const std::vector<unsigned char> block =
      IDEProjects::MakeVersionBlock(value("MajorVersion"), value("MinorVersion"),
                                    value("Release"), value("Build"), value("Locale"), *FKeys);
  // The size must be set before GetData is called, since the copy needs the whole block's room and
  // resizing may move the buffer.
  entry->SetDataSize(static_cast<int>(block.size()));
  std::copy(block.begin(), block.end(), static_cast<unsigned char*>(entry->GetData()));
}

IntfPtr<IOTAModuleInfo> THostProject::GetModule(int index) {
  if (index < 0 || index >= GetModuleCount()) return nullptr;
  return IntfPtr<IOTAModuleInfo>(new THostModuleInfo(FIDE, FUnits[static_cast<std::size_t>(index)]));
}

IntfPtr<IOTAProjectOptions> THostProject::GetProjectOptions() {
  return IntfPtr<IOTAProjectOptions>(FOptions.get());
}

IntfPtr<IOTAProjectBuilder> THostProject::GetProjectBuilder() {
  return IntfPtr<IOTAProjectBuilder>(new THostProjectBuilder(this));
}

// Stores the absolute path and ignores a file the project already has. A new unit marks the
// project both for saving and for rebuilding.
void THostProject::AddFile(const String& fileName, bool isUnitOrForm) {
  (void)isUnitOrForm;
  const String full = ExpandFileName(fileName);
  if (HasUnit(full)) return;
  FUnits.push_back(full);
  FOptionsChanged = true;
  FOptions->SetModifiedState(true);
}

void THostProject::RemoveFile(const String& fileName) {
  const String full = ExpandFileName(fileName);
  auto it = std::remove_if(FUnits.begin(), FUnits.end(),
                           [&](const String& unit) { return IDEModules::SameFileName(unit, full); });
  // remove_if returns the end when no unit matched; returning here keeps a request for an unknown
  // file from marking the project as changed.
  if (it == FUnits.end()) return;
  FUnits.erase(it, FUnits.end());
  FOptionsChanged = true;
  FOptions->SetModifiedState(true);
}

bool THostProject::HasUnit(const String& fileName) const {
  const String full = ExpandFileName(fileName);
  for (const String& unit : FUnits)
    if (IDEModules::SameFileName(unit, full)) return true;
  return false;
}

bool THostProject::Save(bool childrenOnly, bool forceSave) {
  if (!IsOpen()) return false;
  THostModule::Save(childrenOnly, forceSave);
  if (childrenOnly) return true;
  WriteFile();
  // Saving clears the modified state but leaves FOptionsChanged alone, because writing the project
  // file does not bring the output up to date. A successful Compile clears that flag.
  FOptions->SetModifiedState(false);
  return true;
}

void THostProject::WriteFile() {
  const String folder = ExtractFileDir(FFileName);
  TMemIniFile ini(FFileName);
  // The sections are emptied before writing, or units and options removed since the last save
  // would remain: after going from three units to two, an old Unit2 would be loaded again.
  // Sections not named here stay as they were in the file.
  ini.EraseSection("Project");
  for (std::size_t i = 0; i < FUnits.size(); ++i)
    ini.WriteString("Project", "Unit" + IntToStr(static_cast<int>(i)), RelativeTo(folder, FUnits[i]));
  ini.EraseSection("Options");
  for (const TOTAOptionName& option : FOptions->GetOptionNames())
    if (!SameText(option.Name, "Keys"))
      ini.WriteString("Options", option.Name, FOptions->GetText(option.Name));
  ini.EraseSection("VersionInfoKeys");
  for (int i = 0; i < FKeys->GetCount(); ++i)
    ini.WriteString("VersionInfoKeys", FKeys->GetName(i), FKeys->GetValueFromIndex(i));
  ini.UpdateFile();
}

// Writes a project file without a THostProject. Unit paths are stored exactly as given, and unlike
// the unit list, existing options are overwritten by name without clearing the section first.
void THostProject::WriteProjectFile(const String& fileName, const std::vector<String>& units,
                                    const std::vector<std::pair<String, String>>& options) {
  TMemIniFile ini(fileName);
  ini.EraseSection("Project");
  for (std::size_t i = 0; i < units.size(); ++i)
    ini.WriteString("Project", "Unit" + IntToStr(static_cast<int>(i)), units[i]);
  for (const auto& [name, value] : options) ini.WriteString("Options", name, value);
  ini.UpdateFile();
}

// A relative OutputDir is taken from the project's folder: for a project demo in "/p/app", "bin"
// gives "/p/app/bin/demo.exe". A blank one puts the output beside the project file.
String THostProject::GetOutputFileName() {
  const String folder = ExtractFileDir(FFileName);
  String output = FOptions->GetText("OutputDir");
  if (Trim(output).empty())
    output = folder;
  else if (output[0] != '/')
    output = IncludeTrailingPathDelimiter(folder) + output;
  return IncludeTrailingPathDelimiter(output) +
         ChangeFileExt(ExtractFileName(FFileName), ".exe");
}

// Collects the change count of each source editor belonging to a unit that is open in the IDE,
// headers included. Units that are not open contribute nothing, so the map also changes when a
// unit is opened or closed.
std::map<String, std::uint64_t> THostProject::ChangeCounts() const {
  std::map<String, std::uint64_t> counts;
  if (!FIDE) return counts;
  for (const String& unit : FUnits)
    if (THostModule* module = FIDE->FindModule(unit))
      for (THostSourceEditor* editor : module->GetSourceEditors())
        counts[LowerCase(editor->GetFileName())] = editor->GetBuffer().GetChangeCount();
  return counts;
}

// True until a first build succeeds, then again after an option or unit list change, or when the
// editors' counts differ from those recorded by the last successful Compile. Changes made on disk
// outside the editors are not looked at.
bool THostProject::GetShouldBuild() {
  return !FBuilt || FOptionsChanged || ChangeCounts() != FBuiltCounts;
}

// Looks for #error lines in the units and, when there are none, writes a stub output file.
// Notifiers are called before and after, and the after call is made even when the build was
// cancelled or failed.
bool THostProject::Compile(TOTACompileMode mode) {
  (void)mode;
  if (!IsOpen()) return false;
  TIDEModel& ide = FIDE->GetIDE();
  TIDEServices& services = ide.GetServicesObject();
  THostMessageServices& messages = services.GetMessageServices();
  messages.ClearCompilerMessages();
  IntfPtr<IOTAProject> self(this);
  // Together with self, this holds the project for the whole call, since a notifier may close it
  // and drop the other references.
  IntfPtr<THostProject> keep(this);

  bool cancelled = false;
  services.ForEachNotifier([&](IOTAIDENotifier& notifier) {
    bool cancel = false;
    IntfPtr<IOTAIDENotifier50> extended;
    // A notifier with the extended interface is called through that one alone, so it does not hear
    // of the same compile twice. All notifiers are asked even after one has cancelled, and a
    // single cancel is enough.
    if (Supports(static_cast<IInterface*>(&notifier), extended))
      extended->BeforeCompile(self, false, cancel);
    else
      notifier.BeforeCompile(self, cancel);
    cancelled = cancelled || cancel;
  });

  // IsOpen is asked again because a notifier may have closed the project during BeforeCompile.
  bool succeeded = !cancelled && IsOpen();
  if (succeeded) {
    for (const String& unit : FUnits) {
      String text;
      bool found = false;
      if (THostModule* module = FIDE->FindModule(unit))
        if (THostSourceEditor* editor = module->FindSourceEditor(unit)) {
          // The editor's buffer takes precedence over the disk, so unsaved edits are what gets
          // compiled.
          text = editor->GetBuffer().GetText();
          found = true;
        }
      if (!found) text = ReadFileText(unit, found);
      if (!found) {
        messages.AddMessage(THostMessageServices::mkCompiler, unit, "Unable to open file",
                            "C++ Fatal Error", 0);
        succeeded = false;
        // Going on to the next unit lets one compile report the problems of all units together.
        continue;
      }
      std::istringstream lines(text);
      String line;
      for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const String trimmed = TrimLeft(line);
        if (trimmed.compare(0, 6, "#error") == 0) {
          messages.AddMessage(THostMessageServices::mkCompiler, unit, Trim(trimmed),
                              "C++ Error", number);
          succeeded = false;
        }
      }
    }
  }
  if (succeeded) {
    const String output = GetOutputFileName();
    // Reached only when no unit had an error, so a failed scan leaves an earlier output file
    // untouched.
    std::ofstream exe(output, std::ios::binary | std::ios::trunc);
    if (exe) exe << "MZ";
    if (!exe) {
      messages.AddMessage(THostMessageServices::mkCompiler, output, "Could not create output file",
                          "Linker Fatal Error", 0);
      succeeded = false;
    }
  }
  if (succeeded) {
    // The build state is recorded before the AfterCompile calls, so a notifier that asks
    // GetShouldBuild there gets the answer for this build.
    FBuilt = true;
    FBuiltCounts = ChangeCounts();
    FOptionsChanged = false;
  } else if (TMsgWindow* view = ide.GetMessageView()) {
    view->Show();
  }

  services.ForEachNotifier([&](IOTAIDENotifier& notifier) {
    IntfPtr<IOTAIDENotifier50> extended;
    if (Supports(static_cast<IInterface*>(&notifier), extended))
      extended->AfterCompile(succeeded, false);
    else
      notifier.AfterCompile(succeeded);
  });
  return succeeded;
}

// The hook is cleared first, so option changes made during or after closing no longer touch this
// project.
void THostProject::Detach() {
  FOptions->OnChange = nullptr;
  THostModule::Detach();
  FResource.reset();
}

// =============================================================================================
// Project groups

THostProjectGroup::THostProjectGroup(TIDEModules* ide, const String& fileName)
    : THostModule(ide, fileName) {}

IntfPtr<IOTAProject> THostProjectGroup::GetActiveProject() {
  THostProject* project = GetActiveHostProject();
  return project ? IntfPtr<IOTAProject>(project) : IntfPtr<IOTAProject>();
}

THostProject* THostProjectGroup::GetActiveHostProject() const {
  return GetHostProject(FActive);
}

// Returns null for a closed group or an index out of range, which includes the -1 that FActive
// holds when the group is empty.
THostProject* THostProjectGroup::GetHostProject(int index) const {
  if (!IsOpen() || index < 0 || index >= static_cast<int>(FProjects.size())) return nullptr;
  return FProjects[static_cast<std::size_t>(index)];
}

// A project outside the group is ignored, and choosing the active one again sends no notification.
// FActive is set before NotifyFile so that listeners already see the new project.
void THostProjectGroup::SetActiveProject(const IntfPtr<IOTAProject>& project) {
  for (int i = 0; i < GetProjectCount(); ++i)
    if (static_cast<IOTAProject*>(FProjects[static_cast<std::size_t>(i)]) == project.get()) {
      if (i == FActive) return;
      FActive = i;
      if (FIDE) FIDE->NotifyFile(ofnActiveProjectChanged, FProjects[static_cast<std::size_t>(i)]->GetFileName());
      return;
    }
}

IntfPtr<IOTAProject> THostProjectGroup::GetProject(int index) {
  THostProject* project = GetHostProject(index);
  return project ? IntfPtr<IOTAProject>(project) : IntfPtr<IOTAProject>();
}

void THostProjectGroup::RemoveProject(const IntfPtr<IOTAProject>& project) {
  for (std::size_t i = 0; i < FProjects.size(); ++i)
    if (static_cast<IOTAProject*>(FProjects[i]) == project.get()) {
      FProjects.erase(FProjects.begin() + static_cast<std::ptrdiff_t>(i));
      const int removed = static_cast<int>(i);
      // Keeps FActive on the same project when an earlier one goes: with three projects and 2
      // active, removing 0 makes it 1. Removing the active project selects the one that moves into
      // its place, or the previous one if it was last. Removing the sole project leaves -1.
      if (FActive > removed || FActive >= GetProjectCount()) --FActive;
      if (FActive < 0 && GetProjectCount() > 0) FActive = 0;
      return;
    }
}

// Adding a project twice has no effect, and the first project added to an empty group becomes the
// active one.
void THostProjectGroup::AddProject(THostProject* project) {
  if (std::find(FProjects.begin(), FProjects.end(), project) == FProjects.end())
    FProjects.push_back(project);
  if (FActive < 0) FActive = 0;
}

bool THostProjectGroup::Save(bool childrenOnly, bool forceSave) {
  if (!IsOpen()) return false;
  THostModule::Save(childrenOnly, forceSave);
  if (childrenOnly) return true;
  std::vector<String> files;
  const String folder = ExtractFileDir(FFileName);
  for (THostProject* project : FProjects) files.push_back(RelativeTo(folder, project->GetFileName()));
  // An empty group has FActive at -1, which is stored as 0, the same value ReadGroupFile assumes
  // when the entry is missing.
  WriteGroupFile(FFileName, files, FActive < 0 ? 0 : FActive);
  return true;
}

// Reads Project0, Project1 and so on up to the first missing number, as THostProject::Load does
// for units. Paths are returned as stored, so the caller has to resolve relative ones against the
// group file's folder.
std::vector<String> THostProjectGroup::ReadGroupFile(const String& fileName, int& active) {
  IDEProjects::CheckProjectFile(fileName, true);
  std::vector<String> projects;
  TMemIniFile ini(fileName);
  for (int i = 0;; ++i) {
    const String key = "Project" + IntToStr(i);
    if (!ini.ValueExists("ProjectGroup", key)) break;
    const String file = Trim(ini.ReadString("ProjectGroup", key, ""));
    if (!file.empty()) projects.push_back(file);
  }
  active = ini.ReadInteger("ProjectGroup", "Active", 0);
  return projects;
}

void THostProjectGroup::WriteGroupFile(const String& fileName, const std::vector<String>& projects,
                                       int active) {
  TMemIniFile ini(fileName);
  ini.EraseSection("ProjectGroup");
  for (std::size_t i = 0; i < projects.size(); ++i)
    ini.WriteString("ProjectGroup", "Project" + IntToStr(static_cast<int>(i)), projects[i]);
  ini.WriteInteger("ProjectGroup", "Active", active);
  ini.UpdateFile();
}

void THostProjectGroup::Detach() {
  FProjects.clear();
  FActive = -1;
  THostModule::Detach();
}

// Throws EFOpenError unless the file can be read and looks like INI text. Load and ReadGroupFile
// call it before parsing, so a binary or foreign file is refused before its contents are used. The
// group flag changes the wording of the message, not the test; a file with valid lines but no
// expected section is accepted.
void IDEProjects::CheckProjectFile(const String& fileName, bool group) {
  const String what = group ? "project group" : "project";
  String text, error;
  switch (SettingsIO::ReadWholeFile(fileName, text, error)) {
    case SettingsIO::TReadResult::Missing:
      throw EFOpenError(Format(RtlConsts::SFOpenError, {fileName}));
    case SettingsIO::TReadResult::Failed:
      throw EFOpenError("Cannot open " + what + " " + fileName + ": " + error);
    case SettingsIO::TReadResult::Read:
      break;
  }
  if (!IsProjectFileText(text))
    throw EFOpenError("Cannot open " + what + " " + fileName + ": not a " + what + " file");
}

// =============================================================================================
// The version information block

namespace {
// Builds the nested nodes of a version block in one growing buffer. A node's length is known only
// once its contents are written, so Begin leaves it 0 and End fills it in. Calls must nest, with a
// child ended before its parent. Nodes are referred to by offset because the buffer can move as it
// grows. Numbers are stored low byte first.
class TBlockWriter {
 public:
  std::vector<unsigned char> Bytes;

  std::size_t Size() const { return Bytes.size(); }
  void U16(unsigned value) {
    Bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    Bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  void Pad() {
    while (Bytes.size() % 4) Bytes.push_back(0);
  }
  // UTF-8 text as UTF-16 code units with a terminating zero; the number of units written.
  unsigned Text(const String& text) {
    unsigned units = 0;
    std::size_t i = 0;
    while (i < text.size()) {
      const auto c = static_cast<unsigned char>(text[i]);
      std::uint32_t cp = c;
      std::size_t len = 1;
      // The length checks keep the reads of following bytes inside the text; a lead byte too close
      // to the end is written as a single unit with its own value.
      if (c >= 0xF0 && i + 3 < text.size()) {
        cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
             ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
        len = 4;
      } else if (c >= 0xE0 && i + 2 < text.size()) {
        cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        len = 3;
      } else if (c >= 0xC0 && i + 1 < text.size()) {
        cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
        len = 2;
      }
      i += len;
      if (cp >= 0x10000) {
        // Code points above 0xFFFF need two units: U+1F600 less 0x10000 is 0xF600, which gives
        // 0xD83D and 0xDE00. The count returned goes up by two to match.
        cp -= 0x10000;
        U16(0xD800 + (cp >> 10));
        U16(0xDC00 + (cp & 0x3FF));
        units += 2;
      } else {
        U16(cp);
        ++units;
      }
    }
    U16(0);
    return units + 1;
  }
  // Starts a node: its header with the length still 0; the node's start.
  std::size_t Begin(const String& key, unsigned valueLength, unsigned type) {
    // Padding comes before the start is taken, so the gap between siblings belongs to the parent's
    // length and not to either node's. The second Pad, after the key, puts the value on a 4-byte
    // boundary, where the walker's Align looks for it.
    Pad();
    const std::size_t start = Size();
    U16(0);
    U16(valueLength);
    U16(type);
    Text(key);
    Pad();
    return start;
  }
  // The length covers header, key, inner padding and value or children. For the key "FileVersion"
  // with the value "1.0" that is 6 + 24 bytes, 2 of padding and 8 of value, so 40.
  void End(std::size_t start) {
    const std::size_t length = Size() - start;
    Bytes[start] = static_cast<unsigned char>(length & 0xFF);
    Bytes[start + 1] = static_cast<unsigned char>((length >> 8) & 0xFF);
  }
  // For text entries the length is counted in UTF-16 units including the zero, not in bytes: "1.0"
  // gives 4. It is patched afterwards because the count is known only once Text has run.
  void PatchValueLength(std::size_t start, unsigned valueLength) {
    Bytes[start + 2] = static_cast<unsigned char>(valueLength & 0xFF);
    Bytes[start + 3] = static_cast<unsigned char>((valueLength >> 8) & 0xFF);
  }
};
}  // namespace

std::vector<unsigned char> IDEProjects::MakeVersionBlock(int major, int minor, int release,
                                                         int build, int locale,
                                                         const TStrings& keys) {
  // Keeps the low 16 bits, so a number outside 0 to 65535 wraps and cannot spill into its
  // neighbour's half.
  auto word = [](int v) { return static_cast<std::uint32_t>(v) & 0xFFFFu; };
  TBlockWriter w;
  const std::size_t root = w.Begin("VS_VERSION_INFO", 52, 0);
  // Two numbers share one 32-bit value, the first in the high half: version 1.2 gives 0x00010002.
  // The pair ms and ls is written twice below. The thirteen values take 52 bytes, the value length
  // passed to Begin for the root.
  const std::uint32_t ms = (word(major) << 16) | word(minor);
  const std::uint32_t ls = (word(release) << 16) | word(build);
  for (std::uint32_t v : {0xFEEF04BDu, 0x00010000u, ms, ls, ms, ls, 0x3Fu, 0u, 0x40004u, 1u, 0u,
                          0u, 0u})
    w.U32(v);
  // Without keys the string part is left out entirely, while the translation part below is written
  // in either case.
  if (keys.GetCount() > 0) {
    const std::size_t stringInfo = w.Begin("StringFileInfo", 0, 1);
    const std::size_t table =
        w.Begin(IntToHex(static_cast<Int64>(word(locale)), 4) + IntToHex(VersionCodePage, 4), 0, 1);
    for (int i = 0; i < keys.GetCount(); ++i) {
      const std::size_t entry = w.Begin(keys.GetName(i), 0, 1);
      const unsigned units = w.Text(keys.GetValueFromIndex(i));
      w.PatchValueLength(entry, units);
      w.End(entry);
    }
    w.End(table);
    w.End(stringInfo);
  }
  const std::size_t varInfo = w.Begin("VarFileInfo", 0, 1);
  const std::size_t var = w.Begin("Translation", 4, 0);
  // Holds the same pair as the table's key, with the locale in the low half: 1033 and 1252 give
  // 0x04E40409. The two must agree for a reader that builds the table's name from this value.
  w.U32(word(locale) | (static_cast<std::uint32_t>(VersionCodePage) << 16));
  w.End(var);
  w.End(varInfo);
  w.End(root);
  // Bytes is a member of the local writer, so it would be copied here without the explicit move.
  return std::move(w.Bytes);
}

namespace {
// One node of a version block: its header, key and where its value and children lie, all inside
// the bytes the walk was given.
struct TVersionNode {
  std::size_t Start = 0;
  std::size_t End = 0;       // Start + wLength, clipped to the parent
  std::size_t Value = 0;     // the value's first byte
  std::size_t Children = 0;  // the first child's offset (after the value, aligned)
  unsigned ValueLength = 0;
  unsigned Type = 0;
  std::u16string Key;
};

// Reads nodes from bytes it does not own, so the block must outlive the walker. U16 makes no
// bounds check; Node and Text test the range before calling it. Offsets are aligned relative to
// the start of the block, as the writer pads them.
class TVersionWalker {
 public:
  explicit TVersionWalker(const unsigned char* bytes) : FBytes(bytes) {}

  unsigned U16(std::size_t at) const {
    return static_cast<unsigned>(FBytes[at]) | (static_cast<unsigned>(FBytes[at + 1]) << 8);
  }
  // The node at `at` inside [at, limit); false when not even its header and key fit.
  bool Node(std::size_t at, std::size_t limit, TVersionNode& node) const {
    if (at + 6 > limit) return false;
    const std::size_t length = U16(at);
    // The length must cover at least the 6-byte header and end inside the parent. The minimum also
    // guarantees that Children moves forward at each step and ends.
    if (length < 6 || at + length > limit) return false;
    node.Start = at;
    node.End = at + length;
    node.ValueLength = U16(at + 2);
    node.Type = U16(at + 4);
    node.Key.clear();
    std::size_t p = at + 6;
    for (;; p += 2) {
      // The key's terminating zero must lie inside the node, so an unterminated key makes the node
      // invalid and the loop cannot run past its end.
      if (p + 2 > node.End) return false;
      const unsigned unit = U16(p);
      if (unit == 0) break;
      node.Key.push_back(static_cast<char16_t>(unit));
    }
    node.Value = Align(p + 2);
    // Text values count UTF-16 units and binary ones count bytes, so type 1 is doubled. The result
    // is clipped to the node's end, so an overlong value length leaves no children and does not
    // lead outside.
    const std::size_t valueBytes = node.Type == 1 ? node.ValueLength * 2u : node.ValueLength;
    node.Children = std::min(Align(node.Value + valueBytes), node.End);
    return true;
  }
  // The node's text value up to its zero unit (or its end); false when it is not well-formed.
  bool Text(const TVersionNode& node, String& out) const {
    std::u16string units;
    // Stops at the zero or the node's end and does not consult ValueLength. For a node that ends
    // right after its key, Value may lie past End; the loop then does not run and the text is
    // empty.
    for (std::size_t p = node.Value; p + 2 <= node.End; p += 2) {
      const unsigned unit = U16(p);
      if (unit == 0) break;
      units.push_back(static_cast<char16_t>(unit));
    }
    return Windows::TryUtf16ToUtf8(units, out);
  }
  // Calls `f` for each child of the node, in order.
  template <class F>
  void Children(const TVersionNode& parent, F f) const {
    std::size_t at = parent.Children;
    TVersionNode child;
    // The first child that does not fit ends the walk, since without a valid length there is no
    // way to find the next one.
    while (at < parent.End && Node(at, parent.End, child)) {
      f(child);
      at = Align(child.End);
    }
  }
  // Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
  static std::size_t Align(std::size_t at) { return (at + 3) & ~static_cast<std::size_t>(3); }

 private:
  const unsigned char* FBytes;
};
}  // namespace

// Goes from the root through StringFileInfo and its tables to the entries, giving back the name
// and value pairs that MakeVersionBlock wrote, in the same order. A null block, one too short or
// one with another root key gives an empty list. With several tables their entries are joined, so
// a name can occur more than once.
std::vector<std::pair<String, String>> IDEProjects::ReadVersionKeys(const void* block,
                                                                    std::size_t size) {
  std::vector<std::pair<String, String>> keys;
  if (!block) return keys;
  const TVersionWalker walker(static_cast<const unsigned char*>(block));
  TVersionNode root;
  if (!walker.Node(0, size, root) || root.Key != u"VS_VERSION_INFO") return keys;
  walker.Children(root, [&](const TVersionNode& info) {
    if (info.Key != u"StringFileInfo") return;
    walker.Children(info, [&](const TVersionNode& table) {
      walker.Children(table, [&](const TVersionNode& entry) {
        String name;
        String value;
        // An entry whose name or value is not well-formed UTF-16 is left out, and the rest are
        // still returned.
        if (Windows::TryUtf16ToUtf8(entry.Key, name) && walker.Text(entry, value))
          keys.emplace_back(name, value);
      });
    });
  });
  return keys;
}
