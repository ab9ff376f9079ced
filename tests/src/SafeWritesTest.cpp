// Every writer of a user's file, each under a write that succeeds, one that fails halfway (a
// file-size limit, as a full disk) and one into a read-only folder (a child running as "nobody",
// since root is stopped by no permission): the file afterwards is the old one or the whole new
// one, a failure is reported naming where and why, and nothing failed is taken for done.
#include "AddinLoader.h"
#include "IDEDesigner.h"
#include "IDEEditors.h"
#include "IDEModules.h"
#include "TestSupport.h"
#include "core/QMDataModule.h"
#include "db/TinyDB.h"
#include "experts/Favorites/QMFavorites.h"
#include "experts/Favorites/QMFrmAddfavor.h"
#include "experts/Prefix/QConfigPrefix.h"
#include "experts/Prefix/QMPrefix.h"
#include "experts/PropCorrection/QMCorProp.h"
#include "experts/PropCorrection/QMCorPropCfg.h"
#include "rtl/Classes.h"
#include "rtl/IniFiles.h"
#include "rtl/Registry.h"
#include "rtl/RegistryStore.h"
#include "src/core/CoreFixture.h"
#include "src/experts/PropRules.h"
#include "thirdparty/AdvGrid.h"
#include "vcl/ActnList.h"
#include "vcl/Dialogs.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

bool Exists(const String& path) {
  std::error_code ec;
  return fs::exists(fs::path(path), ec);
}

String FolderOf(const String& path) {
  return fs::path(path).parent_path().string();
}

// One writer: what it writes to, how it is set up (in this process, once), the write itself (in
// the child; answers "" or what it left wrong besides the file), and whether bytes read from the
// target are the whole new content.
struct TWriter {
  // Appears in every failure message through SCOPED_TRACE in Check, together with the condition.
  const char* Name;
  String Target;
  long HalfwayLimit;  // a file-size limit that stops the new content's write halfway
  bool SystemReason;  // the report carries the system's own reason (not a store's)
  std::function<void()> Prepare;
  // Runs in a child process, so what it changes in memory never reaches the test. Each condition
  // therefore starts from the state that Prepare left, and only the file carries over.
  std::function<String()> Write;
  // Runs in the test's own process after the child has ended, so it can judge by the file alone.
  // Some writers ignore the bytes or also reopen the file through its own reader.
  std::function<bool(const String& bytes)> IsNew;
};

class SafeWritesTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ::chmod(Work.Path().c_str(), 0755);  // a child running as "nobody" reaches the files
    Files = std::make_unique<TAddinFiles>();
    Store = Files->Path(QMDataModule::FavoritesFileName);
    // A store left by an earlier run is removed and an empty one created before the data module
    // starts, so no old row can pass for a newly added one.
    std::remove(Store.c_str());
    TinyDB::CreateDatabase(Store);
    QMDataModule::Initialize();
    QMPrefix::Initialize();
    // Copies the hooks in force and replaces only the file dialog's, so the others go on working
    // as before.
    QMHostHooks::THooks hooks = QMHostHooks::Hooks();
    hooks.FileDialog = [this](TOpenDialog* dialog, bool& answered) {
      answered = true;
      // FileAnswer is read when the dialog runs, not when the hook is set, so a writer sets it
      // just before its Save.
      dialog->SetFileName(FileAnswer);
      return true;
    };
    Hooks = std::make_unique<QMHostHooks::TScope>(std::move(hooks));
  }
  void TearDown() override {
    // The hook's lambda holds this fixture, so it goes first. The rest is undone in the reverse
    // order of SetUp, and the store file is removed only after the data module is finalized.
    Hooks.reset();
    QMPrefix::Finalize();
    QMDataModule::Finalize();
    std::remove(Store.c_str());
    Files.reset();
    CoreFixture::TearDown();
  }

  // A missing file reads as an empty string, which is why Check compares existence as well as
  // content.
  String Read(const String& path) const { return ReadWholeFile(path); }
  // "error: " lines the IDE printed from index `from` on, without the prefix.
  std::vector<String> ErrorsSince(std::size_t from) const {
    std::vector<String> errors;
    // The search at position 0 is a prefix test, and 7 is the length of "error: ". A line "error:
    // no access" is kept as "no access", while a line with "error: " further in is passed over.
    for (std::size_t i = from; i < Printed().size(); ++i)
      if (Printed()[i].rfind("error: ", 0) == 0) errors.push_back(Printed()[i].substr(7));
    return errors;
  }
  TTinyTable* Table() const { return QMDataModule::dmQM->TblFavorites; }
  // The row is written by a child process, so the table is closed and opened again to search the
  // file as it is now. The filter is turned off so that it cannot hide the row. The table stays
  // open and unfiltered afterwards.
  bool FavoriteStored(const String& displayName) const {
    Table()->Close();
    Table()->Open();
    Table()->SetFiltered(false);
    return Table()->Locate(QMFavorites::FieldDisplayName, Variant(displayName));
  }

  // Runs the writer under one condition and checks the outcome.
  void Check(const TWriter& w, const char* condition, const TChildLimits& limits, int error) {
    SCOPED_TRACE(String(w.Name) + ", " + condition);
    // The state before the write is taken here, ahead of any permission change, since a failed
    // write must leave exactly this.
    const bool existed = Exists(w.Target);
    const String old = Read(w.Target);
    const String folder = FolderOf(w.Target);
    struct stat saved {};
    ::stat(folder.c_str(), &saved);
    // A writer that overwrote the target in place would succeed here, because anyone may write the
    // file. It would then fail the checks below, so this condition also tells such a writer from
    // one that needs the folder to put a new file in place.
    if (limits.AsNobody) {
      ::chmod(folder.c_str(), 0555);
      if (existed) ::chmod(w.Target.c_str(), 0666);  // only the folder stops the write
    }
    // The child can answer only one string, so it sends the report and the problem joined by a
    // \x01 byte, and the parent splits them again.
    const String out = RunInChild(limits, [&] {
      // Counted in the child just before the write, so that only errors printed by this write are
      // taken as its report.
      const std::size_t printed = Printed().size();
      String reported, problem;
      try {
        problem = w.Write();
      } catch (const Exception& e) {
        // A failure may be thrown or shown by the IDE, and both count as reported. An exception
        // "A" and a printed error "B" give "A\nB". When Write throws, the problem stays empty.
        reported = e.Message();
      }
      for (const String& line : ErrorsSince(printed))
        reported += (reported.empty() ? "" : "\n") + line;
      return reported + '\x01' + problem;
    });
    ::chmod(folder.c_str(), saved.st_mode & 07777);
    // The folder has its saved mode back by now. The target gets a fixed 0644, so the next
    // condition starts from the same permissions.
    if (existed) ::chmod(w.Target.c_str(), 0644);

    const std::size_t split = out.find('\x01');
    // Without the separator the child did not get to its answer, so whatever it did send is shown
    // and the remaining checks are skipped.
    ASSERT_NE(split, String::npos) << out;
    const String reported = out.substr(0, split), problem = out.substr(split + 1);
    EXPECT_EQ(problem, "");
    if (error == 0) {
      EXPECT_EQ(reported, "");
      EXPECT_TRUE(w.IsNew(Read(w.Target))) << "the new content does not read back";
      return;
    }
    // A target that did not exist before, such as the favorites copy in the new home, must not
    // exist after a failure either. Comparing content alone would let an empty file through.
    EXPECT_EQ(Exists(w.Target), existed);
    EXPECT_TRUE(Read(w.Target) == old) << "the old file was not kept";
    // Only the folder is looked for, so a report may name either the target or a temporary file
    // beside it.
    EXPECT_NE(reported.find(folder), String::npos) << "the report names no file: " << reported;
    // The text expected is the system's own, such as "Permission denied" for EACCES.
    if (w.SystemReason) {
      EXPECT_NE(reported.find(std::strerror(error)), String::npos) << reported;
    }
    // A temporary file is recognized by the target's name followed by ".tmp" anywhere in its name,
    // so "prefixes.pre.tmp" and "prefixes.pre.tmp12" are both found.
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(fs::path(w.Target).filename().string() + ".tmp"),
                String::npos)
          << "left behind: " << e.path();
  }

  TTempFolder Work;
  std::unique_ptr<TAddinFiles> Files;
  String Store;
  // The file name that the hook gives to every file dialog.
  String FileAnswer;
  std::unique_ptr<QMHostHooks::TScope> Hooks;
};

// A text of about `size` bytes, different for each `seed`.
String Filler(std::size_t size, char seed) {
  String text;
  // Only whole lines are added, so the text is usually longer than asked for. Filler(60, 'v') adds
  // a first line of 52 bytes, is still below 60, adds a second and returns 104 bytes.
  for (int line = 0; text.size() < size; ++line)
    text += "// line " + std::to_string(line) + " " + String(40, seed) + "\r\n";
  return text;
}

TEST_F(SafeWritesTest, EveryWriterLeavesTheOldFileOrTheWholeNewOneAndReportsAFailure) {
  // The lambdas below capture locals of this test by reference and run in the loop at the end, so
  // whatever they share must be declared at the level of the test and not in an inner block.
  std::vector<TWriter> writers;

  // The prefix file export: the class library's SaveToFile.
  TStringList prefixes;
  // The 2000 entries come to 26,890 characters even without line ends, so the limit of 20000 falls
  // inside the write.
  for (int i = 0; i < 2000; ++i) prefixes.Add("TClass" + std::to_string(i) + "=pre");
  writers.push_back({"prefix file", Work / "prefixes.pre", 20000, true,
                     [&] { Work.File("prefixes.pre", "TOld=old\r\n"); },
                     [&] {
                       QConfigPrefix::SavePrefixFile(Work / "prefixes.pre", &prefixes);
                       return String();
                     },
                     [&](const String& bytes) { return bytes == prefixes.GetText(); }});

  // The rule file export.
  TObjectList rules(true);
  // Each rule carries a value of 104 characters, 31,200 in all, well past the limit of 10000.
  for (int i = 0; i < 300; ++i)
    rules.Add(NewRule(true, "TEdit", "Text", coEqual, Filler(60, 'v'), paCorrect, "x"));
  TMemoryStream rulesBytes;
  QMCorProp::WriteRules(&rulesBytes, &rules);
  // The size is passed explicitly because the stream is binary and a zero byte would otherwise end
  // the string.
  const String rulesFile((const char*)rulesBytes.GetMemory(), rulesBytes.GetSize());
  writers.push_back({"rule file export", Work / "export.rul", 10000, true,
                     [&] { Work.File("export.rul", "\x02\x00"); },
                     [&] {
                       QMCorProp::SaveRulesToFile(Work / "export.rul", &rules);
                       return String();
                     },
                     [&](const String& bytes) { return bytes == rulesFile; }});

  // The rule dialog's Save: the rules are those of its grid, and a failed Save leaves the
  // dialog's rules as they were before it.
  TObjectList dialogRules(true);
  // These are the rules that the grid filled in below must produce. Their bytes are the expected
  // file, and their text alone is 1240 characters, above the limit of 1000.
  TObjectList expectedRules(true);
  for (int i = 0; i < 60; ++i)
    expectedRules.Add(NewRule(true, "TButton", "Caption", coEqual, "v" + std::to_string(i), paWarn,
                              "to" + std::to_string(i)));
  TMemoryStream dialogBytes;
  QMCorProp::WriteRules(&dialogBytes, &expectedRules);
  const String dialogFile((const char*)dialogBytes.GetMemory(), dialogBytes.GetSize());
  writers.push_back(
      {"rule dialog Save", Work / "dialog.rul", 1000, true,
       [&] {
         Work.File("dialog.rul", "\x02\x00");
         // This one rule, unlike any in the grid, shows whether a failed Save has touched the
         // list.
         dialogRules.Add(NewRule(false, "TKeep", "Me", coLess, "1", paWarn, "2"));
       },
       [&] {
         TFormCorPropCfg dialog(Application);
         dialog.SetPropDefList(&dialogRules);
         dialog.UpdateView();
         TAdvStringGrid* grid = dialog.PropGrid;
         // Row 0 is not filled in, so 61 rows hold 60 rules, and row r holds rule r - 1: row 1 has
         // "v0" and "to0", row 60 has "v59" and "to59".
         grid->SetRowCount(61);
         for (int row = 1; row <= 60; ++row) {
           grid->AddCheckBox(0, row, true, false);
           const String n = std::to_string(row - 1);
           // The grid takes the comparison and the action as texts, so "=" and "Warn" here match
           // coEqual and paWarn in the expected rules. Column 0 is the check box, hence cells[col
           // - 1].
           const String cells[] = {"TButton", "Caption", "=", "v" + n, "Warn", "to" + n};
           for (int col = 1; col <= 6; ++col) grid->SetCells(col, row, cells[col - 1]);
         }
         FileAnswer = Work / "dialog.rul";
         try {
           dialog.ActionSave->Execute();
         } catch (...) {
           // If the list has changed, the exception thrown here replaces the write's own. It names
           // no folder, so Check fails and shows its text.
           const auto* kept = static_cast<TPropDef*>(dialogRules.GetItem(0));
           if (dialogRules.GetCount() != 1 || kept->GetCompName() != "TKeep")
             throw Exception("the dialog's rules were changed by a failed Save");
           throw;
         }
         // A failure that Save swallowed would also end up here, with the one old rule still in
         // the list, and be reported as a problem.
         return dialogRules.GetCount() == 60 ? String() : String("the rules are not the grid's");
       },
       [&](const String& bytes) { return bytes == dialogFile; }});

  // The rename list: sections of another list in the file are replaced by the new ones.
  const String renameList = Work / "renamed.txt";
  writers.push_back({"rename list", renameList, 8000, true,
                     [&] {
                       Work.File("renamed.txt",
                                 "; kept\r\n[C:\\old\\Unit9.dfm]\r\nButton1=btnOld\r\n");
                       TStringList* list = QMPrefix::QMPrefixExpert->GetChgNameList();
                       // The list holds three lines for each renamed component: the form file, the
                       // old name and the new name. In the file they become a section named after
                       // the form file with lines such as Button499=btnButton499.
                       for (int i = 0; i < 500; ++i) {
                         list->Add(Work / "Unit1.dfm");
                         list->Add("Button" + std::to_string(i));
                         list->Add("btnButton" + std::to_string(i));
                       }
                     },
                     [&] {
                       FileAnswer = renameList;
                       QMPrefix::QMPrefixExpert->SaveChgNameList();
                       return String();
                     },
                     [&](const String& bytes) {
                       TMemIniFile ini(renameList);
                       TStringList sections;
                       ini.ReadSections(&sections);
                       // One section left means that the one for Unit9.dfm is gone, and finding
                       // the last of the 500 entries shows that the list was not cut short.
                       return bytes.rfind("; kept\r\n", 0) == 0 && sections.GetCount() == 1 &&
                              ini.ReadString(Work / "Unit1.dfm", "Button499", "") == "btnButton499";
                     }});

  // An INI file.
  writers.push_back({"INI file", Work / "settings.ini", 8000, true,
                     [&] { Work.File("settings.ini", "[Old]\r\nk=v\r\n"); },
                     [&] {
                       TMemIniFile ini(Work / "settings.ini");
                       for (int i = 0; i < 1000; ++i)
                         ini.WriteString("New", "Key" + std::to_string(i), "value");
                       // The values are only in memory until this call, so this is the write under
                       // test.
                       ini.UpdateFile();
                       return String();
                     },
                     [&](const String& bytes) {
                       return bytes.rfind("[Old]\r\nk=v\r\n", 0) == 0 &&
                              bytes.find("Key999=value\r\n") != String::npos;
                     }});

  // The IDE's File|Save of a source file: a failed save leaves the buffer modified.
  const String source = Work / "Big.cpp";
  const String oldSource = Filler(29000, 'o');
  // Set by Prepare and used by Write. The child starts as a copy of this process, so the pointers
  // hold there too.
  THostSourceEditor* editor = nullptr;
  THostModule* sourceModule = nullptr;
  writers.push_back({"source File|Save", source, 15000, true,
                     [&] {
                       Work.File("Big.cpp", oldSource);
                       sourceModule = IDE().GetModules().OpenFile(source);
                       // A failed ASSERT leaves only this lambda, not the test, so the loop at the
                       // end asks HasFatalFailure after each Prepare.
                       ASSERT_NE(sourceModule, nullptr);
                       editor = sourceModule->FindSourceEditor(source);
                       ASSERT_NE(editor, nullptr);
                       // The buffer is changed here once and saved only in children, so it is
                       // still modified at the start of each condition.
                       editor->GetBuffer().Insert(0, "// changed\r\n");
                     },
                     [&] {
                       try {
                         sourceModule->Save(false, true);
                       } catch (...) {
                         // A buffer marked as saved after a failed write could be closed without a
                         // question, and the user's change would be lost.
                         if (!editor->GetModified())
                           throw Exception("the failed save counts as saved");
                         throw;
                       }
                       return editor->GetModified() ? String("the saved buffer counts as modified")
                                                    : String();
                     },
                     [&](const String& bytes) { return bytes == "// changed\r\n" + oldSource; }});

  // The form designer's save of a form file.
  THostFormEditor* form = nullptr;
  THostModule* formModule = nullptr;
  String formText;
  writers.push_back({"form save", Work / "Unit2.dfm", 1000, true,
                     [&] {
                       String dfm = "object Form2: TForm2\r\n";
                       for (int i = 0; i < 100; ++i)
                         dfm += "  object Label" + std::to_string(i) +
                                ": TLabel\r\n    Caption = 'Text'\r\n  end\r\n";
                       Work.File("Unit2.dfm", dfm + "end\r\n");
                       Work.File("Unit2.h", "#ifndef H\r\n#define H\r\n#endif\r\n");
                       formModule =
                           IDE().GetModules().OpenFile(Work.File("Unit2.cpp", "int y;\r\n"));
                       ASSERT_NE(formModule, nullptr);
                       form = formModule->GetFormEditor();
                       ASSERT_NE(form, nullptr);
                       ASSERT_TRUE(form->CreateComponent(nullptr, "TButton", 8, 8, -1, -1));
                       // Taken after the button is added, so it is the text the save must write
                       // and differs from the file on disk.
                       formText = form->GetFormText();
                     },
                     [&] {
                       try {
                         formModule->Save(false, true);
                       } catch (...) {
                         if (!form->GetModified())
                           throw Exception("the failed save counts as saved");
                         throw;
                       }
                       return String();
                     },
                     [&](const String& bytes) { return bytes == formText; }});

  // The host's copy of the favorites store into a new home.
  const String store = Filler(64000, 's');
  const String home = Work / "home";
  // The target is absent until the write succeeds, and the limit is half of the 64000 bytes asked
  // for.
  writers.push_back({"favorites store copy", home + "/Favorites.dat", 32000, true,
                     [&] {
                       Work.File("lib/QuillmateC6.so", "library");
                       Work.File("lib/Favorites.dat", store);
                       fs::create_directories(fs::path(home));
                       ::chmod(home.c_str(), 0755);
                     },
                     [&] {
                       TAddinLoader loader(IDE(), home);
                       loader.Install(Work / "lib/QuillmateC6.so");
                       return String();
                     },
                     [&](const String& bytes) { return bytes == store; }});

  // The registry file, written when a changed key closes: the failure is shown then, once for
  // two keys closed while it lasts.
  auto* registry = dynamic_cast<TFileRegistryStore*>(&Registry());
  // The writer needs a registry that is kept in a file. With any other store the cast gives null
  // and the test stops before a writer runs.
  ASSERT_NE(registry, nullptr);
  const String key = BaseKey() + "\\Quillmate\\SafeWrites";
  writers.push_back({"registry file", registry->GetFileName(), 4000, true,
                     [&] {
                       TRegIniFile ini(key);
                       ini.WriteString("Old", "k", "v");
                     },
                     [&] {
                       const std::size_t printed = Printed().size();
                       {
                         // The key closes at the end of this block, which is when the file is
                         // written. The second block closes a changed key again while the failure
                         // lasts.
                         TRegIniFile ini(key);
                         for (int i = 0; i < 1000; ++i)
                           ini.WriteString("New", "K" + std::to_string(i), "value");
                       }
                       {
                         TRegIniFile ini(key);
                         ini.WriteString("New", "again", "x");
                       }
                       // Only a repeated error is a problem here. If none is shown, Check finds
                       // the report empty and fails.
                       const std::size_t shown = ErrorsSince(printed).size();
                       return shown > 1 ? "shown " + std::to_string(shown) + " times" : String();
                     },
                     [&](const String& bytes) {
                       // The bytes are loaded into a separate store, so the answer comes from the
                       // file and not from the registry this process holds in memory. The three
                       // values cover the first close, the second close and the older content.
                       TMemRegistryStore back;
                       back.LoadFromText(bytes, "registry");
                       TRegValue v;
                       return back.GetValue(HKEY_CURRENT_USER, key + "\\New", "K999", v) &&
                              back.GetValue(HKEY_CURRENT_USER, key + "\\New", "again", v) &&
                              back.GetValue(HKEY_CURRENT_USER, key + "\\Old", "k", v);
                     }});

  // The favorites add dialog: a store that cannot take the row shows the error and keeps the
  // dialog open with what the user typed.
  writers.push_back({"favorites add", Store, 1024, false,
                     [&] {
                       IDE().GetModules().OpenFile(Work.File("Fav.cpp", "int z;\r\n"));
                       // The name must not be in the store yet, or the last check would pass
                       // without a write.
                       ASSERT_FALSE(FavoriteStored("Typed name"));
                     },
                     [&] {
                       TFormAddFavor dialog(Application);
                       dialog.edtName->SetText("Typed name");
                       dialog.ActionAdd->Execute();
                       const int result = dialog.GetModalResult();
                       // If the dialog closes with mrOk although the write failed, Check notices
                       // it, because no error was reported.
                       if (result == mrOk) return String();
                       return result == mrNone && dialog.edtName->GetText() == "Typed name"
                                  ? String()
                                  : String("the dialog closed or lost what was typed");
                     },
                     [&](const String&) { return FavoriteStored("Typed name"); }});

  // The two failures come first because they need the old file to compare with. The successful
  // write replaces it and so comes last.
  for (const TWriter& w : writers) {
    w.Prepare();
    if (HasFatalFailure()) return;
    Check(w, "the folder is read-only", {-1, true}, EACCES);
    // A write past the process's file-size limit fails with EFBIG, where a full disk would give
    // ENOSPC, so "File too large" is the reason to look for.
    Check(w, "the disk fills up halfway", {w.HalfwayLimit, false}, EFBIG);
    Check(w, "the write succeeds", {}, 0);
  }
}

}  // namespace
