// Persistent bookmarks: an entry's text form, the desktop file's "Bookmarks" section, and the
// enhancement collecting bookmarks when files close (and the desktop is saved), writing and
// reading them with the project desktop and recording them when files open.
#include "enhancements/EditorEnh/QMEditorEnh.h"

#include "IDEProjects.h"
#include "IDEServices.h"
#include "TestSupport.h"
#include "rtl/IniFiles.h"
#include "rtl/SysUtils.h"
#include "src/enhancements/EditorEnhFixture.h"

#include <gtest/gtest.h>

using namespace QMEditorEnh;

namespace {

TEST(QMBookmarkObj, TheTextFormReadsBack) {
  struct TCase {
    const char* Text;
    const char* FileName;
    int BookID, CharIndex, Line;
  };
  constexpr TCase Cases[] = {
      {"\"/src/Unit1.cpp\", 3, 0, 120", "/src/Unit1.cpp", 3, 0, 120},
      {"\"/My Src/a, b.cpp\", 19, 4, 7", "/My Src/a, b.cpp", 19, 4, 7},
      {"/src/u.cpp,1,2,3", "/src/u.cpp", 1, 2, 3},
      {"\"/src/u.cpp\" 1 2 3 extra", "/src/u.cpp", 1, 2, 3},
      {"\"/a\"\"b.cpp\", 0, -1, 2", "/a\"b.cpp", 0, -1, 2},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Text);
    TBookmarkObj entry;
    entry.SetText(c.Text);
    EXPECT_EQ(entry.GetFileName(), c.FileName);
    EXPECT_EQ(entry.GetBookID(), c.BookID);
    EXPECT_EQ(entry.GetCharIndex(), c.CharIndex);
    EXPECT_EQ(entry.GetLine(), c.Line);
    TBookmarkObj again;
    again.SetText(entry.GetText());
    EXPECT_EQ(again.GetText(), entry.GetText());
    EXPECT_EQ(again.GetFileName(), c.FileName);
  }
  TBookmarkObj entry;
  entry.SetFileName("/src/Unit1.cpp");
  entry.SetBookID(3);
  entry.SetLine(120);
  EXPECT_EQ(entry.GetText(), "\"/src/Unit1.cpp\", 3, 0, 120");
}

TEST(QMBookmarkObj, AMalformedTextRaisesAndChangesNothing) {
  struct TCase {
    const char* Text;
    bool IndexError;
  };
  constexpr TCase Cases[] = {
      {"\"/src/u.cpp\", 1, 2", true},
      {"", true},
      {"\"/src/u.cpp\", x, 2, 3", false},
      {"\"/src/u.cpp\", 1, 2, 3.5", false},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Text);
    TBookmarkObj entry;
    entry.SetText("\"/kept.cpp\", 1, 2, 3");
    if (c.IndexError)
      EXPECT_NE(MessageOf<EStringListError>([&] { entry.SetText(c.Text); }), "");
    else
      EXPECT_NE(MessageOf<EConvertError>([&] { entry.SetText(c.Text); }), "");
    EXPECT_EQ(entry.GetText(), "\"/kept.cpp\", 1, 2, 3");
  }
}

// The section's reader: the good entries in key order and the keys skipped, with "Count" held
// to the keys present. Nothing raises.
TEST(QMBookmarkSection, ReadBookmarks) {
  struct TCase {
    const char* Name;
    const char* Desktop;
    const char* Files;  // the entries' file names, in order, joined by ","
    std::vector<String> Skipped;
  };
  const TCase Cases[] = {
      {"no section", "[Modules]\nCount=0\n", "", {}},
      {"count absent", "[Bookmarks]\nBookmark0=\"/a.cpp\", 1, 0, 1\n", "", {}},
      {"count 0", "[Bookmarks]\nCount=0\nBookmark0=\"/a.cpp\", 1, 0, 1\n", "", {}},
      {"negative count", "[Bookmarks]\nCount=-5\nBookmark0=\"/a.cpp\", 1, 0, 1\n", "", {}},
      {"two",
       "[Bookmarks]\nCount=2\nBookmark0=\"/a.cpp\", 1, 0, 1\nBookmark1=\"/b.cpp\", 2, 3, 4\n",
       "/a.cpp,/b.cpp",
       {}},
      {"count above the keys",
       "[Bookmarks]\nCount=2\nBookmark0=\"/a.cpp\", 1, 0, 1\n",
       "/a.cpp",
       {}},
      {"a huge count",
       "[Bookmarks]\nCount=2147483647\nBookmark0=\"/a.cpp\", 1, 0, 1\nBookmark1=\"/b\", 1, 0, 1\n",
       "/a.cpp,/b",
       {}},
      {"a count that is no number",
       "[Bookmarks]\nCount=many\nBookmark1=\"/b\", 1, 0, 1\n",
       "/b",
       {"Bookmark0"}},
      {"keys beyond the count",
       "[Bookmarks]\nCount=1\nBookmark0=\"/a.cpp\", 1, 0, 1\nBookmark1=\"/b\", 1, 0, 1\n",
       "/a.cpp",
       {}},
      {"a gap",
       "[Bookmarks]\nCount=3\nBookmark0=\"/a.cpp\", 1, 0, 1\nBookmark2=\"/c.cpp\", 1, 0, 1\n",
       "/a.cpp,/c.cpp",
       {"Bookmark1"}},
      {"a run of absent keys",
       "[Bookmarks]\nCount=9\nBookmark5=\"/f.cpp\", 1, 0, 1\n",
       "/f.cpp",
       {"Bookmark0 .. Bookmark4"}},
      {"a huge key index",
       "[Bookmarks]\nCount=2147483647\nBookmark999999999=\"/z\", 1, 0, 1\n",
       "/z",
       {"Bookmark0 .. Bookmark999999998"}},
      {"a blank key",
       "[Bookmarks]\nCount=2\nBookmark0=   \nBookmark1=\"/b.cpp\", 2, 3, 4\n",
       "/b.cpp",
       {"Bookmark0"}},
      {"a bad number",
       "[Bookmarks]\nCount=3\nBookmark0=\"/a.cpp\", 1, 0, 1\nBookmark1=\"/b\", z, 0, 1\n"
       "Bookmark2=\"/c.cpp\", 1, 0, 1\n",
       "/a.cpp,/c.cpp",
       {"Bookmark1"}},
      {"too few items",
       "[Bookmarks]\nCount=2\nBookmark0=\"/a.cpp\", 1\nBookmark1=\"/b.cpp\", 2, 3, 4\n",
       "/b.cpp",
       {"Bookmark0"}},
      {"keys of other forms",
       "[Bookmarks]\nCount=3\nbookmark1=\"/b\", 1, 0, 1\nBookmark01=\"/x\", 1, 0, 1\n"
       "Bookmarkx=\"/y\", 1, 0, 1\nBookmark-1=\"/w\", 1, 0, 1\n",
       "/b",
       {"Bookmark0"}},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    TMemIniFile ini("");
    TStringList lines;
    lines.SetText(c.Desktop);
    ini.SetStrings(&lines);
    TObjectList list(true);
    std::vector<String> skipped;
    EXPECT_EQ(MessageOf([&] { skipped = ReadBookmarks(&ini, &list); }), "");
    String files;
    for (int i = 0; i < list.GetCount(); ++i)
      files += (i ? "," : "") + static_cast<TBookmarkObj*>(list.GetItem(i))->GetFileName();
    EXPECT_EQ(files, c.Files);
    EXPECT_EQ(skipped, c.Skipped);
  }
}

// An empty list writes "Count" 0; the writer's keys read back as they were written.
TEST(QMBookmarkSection, WriteBookmarks) {
  TMemIniFile ini("");
  TObjectList list(true);
  WriteBookmarks(&ini, &list);
  EXPECT_EQ(ini.ReadString(BookmarkSection, "Count", ""), "0");
  for (const char* text : {"\"/a.cpp\", 4, 2, 9", "\"/b b.cpp\", 19, 0, 1"}) {
    auto* entry = new TBookmarkObj;
    entry->SetText(text);
    list.Add(entry);
  }
  WriteBookmarks(&ini, &list);
  EXPECT_EQ(ini.ReadString(BookmarkSection, "Count", ""), "2");
  EXPECT_EQ(ini.ReadString(BookmarkSection, "Bookmark0", ""), "\"/a.cpp\", 4, 2, 9");
  TObjectList again(true);
  EXPECT_TRUE(ReadBookmarks(&ini, &again).empty());
  ASSERT_EQ(again.GetCount(), 2);
  EXPECT_EQ(static_cast<TBookmarkObj*>(again.GetItem(1))->GetText(), "\"/b b.cpp\", 19, 0, 1");
}

// Entries belong to a file by its whole path (in any case); by its bare name only when the
// stored file is gone.
TEST(QMBookmarkSection, BookmarkFileMatches) {
  TTempFolder folder;
  const String a = folder.File("a/Unit1.cpp", "");
  const String b = folder.File("b/Unit1.cpp", "");
  struct TCase {
    String Stored, File;
    bool Matches;
  };
  const TCase Cases[] = {
      {a, a, true},
      {SysUtils::UpperCase(a), a, true},
      {a, b, false},
      {folder / "gone/Unit1.cpp", b, true},
      {folder / "gone/UNIT1.CPP", b, true},
      {folder / "gone/Unit2.cpp", b, false},
      {folder / "gone/Unit1.cpp", folder / "b/Unit1.h", false},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Stored + " / " + c.File);
    EXPECT_EQ(BookmarkFileMatches(c.Stored, c.File), c.Matches);
  }
}

// ---------------------------------------------------------------------------------------------
class QMBookmarks : public EditorEnhFixture {
 protected:
  void SetUp() override {
    EditorEnhFixture::SetUp();
    Start({{RegPersistBookmark, true}});
  }
  String Desktop() const { return Folder / "Project1.dsk"; }
  void Notify(TOTAFileNotification code, const String& file) {
    IDE().GetModules().NotifyFile(code, file);
  }
  THostEditView* ViewOf(const String& path) const {
    THostModule* module = IDE().GetModules().FindModule(path);
    THostSourceEditor* editor = module ? module->FindSourceEditor(path) : nullptr;
    return editor && editor->GetEditViewCount() > 0
               ? dynamic_cast<THostEditView*>(editor->GetEditView(0).get())
               : nullptr;
  }
  void Mark(const String& path, int n, int line, int col) {
    THostEditView* view = ViewOf(path);
    view->SetCursorPos({static_cast<std::int16_t>(col), line});
    view->BookmarkRecord(n);
  }
  void Close(const String& path) {
    IDE().GetModules().CloseModule(IDE().GetModules().FindModule(path));
  }
  std::vector<String> Entries() const {
    std::vector<String> texts;
    for (int i = 0; i < BookmarkList->GetCount(); ++i)
      texts.push_back(static_cast<TBookmarkObj*>(BookmarkList->GetItem(i))->GetText());
    return texts;
  }
  static String Entry(const String& file, int n, int index, int line) {
    return "\"" + file + "\", " + SysUtils::IntToStr(n) + ", " + SysUtils::IntToStr(index) + ", " +
           SysUtils::IntToStr(line);
  }
  // A "Bookmarks" section: its "Count" and the keys given, "Bookmark<i>" each.
  static String Section(const String& count, const std::vector<std::pair<int, String>>& keys) {
    String text = "[Bookmarks]\r\nCount=" + count + "\r\n";
    for (const auto& [index, value] : keys)
      text += "Bookmark" + SysUtils::IntToStr(index) + "=" + value + "\r\n";
    return text;
  }
  static constexpr const char* Text = "line one\r\nline two\r\nline three\r\nline four\r\n";
};

// The road of a bookmark: set, collected at the file's closing, written with the desktop, read
// back, and recorded at the same place when the file opens again; the caret stays where it was.
TEST_F(QMBookmarks, CollectedSavedLoadedAndRecordedAgain) {
  const String unit = Folder / "Unit1.cpp";
  Open("Unit1.cpp", Text);
  Mark(unit, 2, 3, 5);
  Mark(unit, 7, 1, 1);
  Mark(unit, 15, 4, 2);
  Close(unit);
  EXPECT_EQ(Entries(), (std::vector<String>{Entry(unit, 2, 4, 3), Entry(unit, 7, 0, 1),
                                            Entry(unit, 15, 1, 4)}));
  Notify(ofnProjectDesktopSave, Desktop());
  EXPECT_EQ(BookmarkState, TBookmarkState::bsSaved);
  {
    TIniFile ini(Desktop());
    EXPECT_EQ(ini.ReadString("Bookmarks", "Count", ""), "3");
    EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark1", ""), Entry(unit, 7, 0, 1));
  }
  BookmarkList->Clear();
  Notify(ofnProjectDesktopLoad, Desktop());
  EXPECT_EQ(BookmarkState, TBookmarkState::bsLoaded);
  EXPECT_EQ(Entries().size(), 3u);
  Open("Unit1.cpp", Text);
  THostEditView* view = ViewOf(unit);
  EXPECT_EQ(view->GetCursorPos().Line, 1);
  EXPECT_EQ(view->GetCursorPos().Col, 1);
  const TOTACharPos two = view->GetBookmarkPos(2);
  EXPECT_EQ(two.Line, 3);
  EXPECT_EQ(two.CharIndex, 4);
  EXPECT_EQ(view->GetBookmarkPos(7).Line, 1);
  EXPECT_EQ(view->GetBookmarkPos(15).Line, 4);
  EXPECT_EQ(view->GetBookmarkPos(15).CharIndex, 1);
  EXPECT_EQ(view->GetBookmarkPos(3).Line, 0);
}

// The desktop is saved while files are still open (the IDE closes them afterwards): their
// bookmarks as they stand are written, not those of their last closing.
TEST_F(QMBookmarks, TheDesktopSaveCollectsTheFilesStillOpen) {
  const String unit = Folder / "Unit1.cpp";
  Open("Unit1.cpp", Text);
  Mark(unit, 1, 2, 1);
  Close(unit);
  Open("Unit1.cpp", Text);
  Mark(unit, 1, 4, 3);
  Mark(unit, 5, 1, 1);
  Notify(ofnProjectDesktopSave, Desktop());
  TIniFile ini(Desktop());
  EXPECT_EQ(ini.ReadString("Bookmarks", "Count", ""), "2");
  EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark0", ""), Entry(unit, 1, 2, 4));
  EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark1", ""), Entry(unit, 5, 0, 1));
}

TEST_F(QMBookmarks, AnEmptyListLeavesAnEarlierSection) {
  Folder.File("Project1.dsk", "[Bookmarks]\r\nCount=1\r\nBookmark0=\"/x/A.cpp\", 4, 0, 2\r\n");
  Notify(ofnProjectDesktopSave, Desktop());
  Notify(ofnProjectDesktopLoad, Desktop());
  EXPECT_EQ(Entries(), std::vector<String>{Entry("/x/A.cpp", 4, 0, 2)});
}

// An entry whose file is gone (its project folder moved) goes by its bare name: both open
// files of that name record it, and the closing of either replaces it by its own.
TEST_F(QMBookmarks, AnEntryOfAMovedFolderGoesByItsBareName) {
  Folder.File("Project1.dsk",
              "[Bookmarks]\r\nCount=1\r\nBookmark0=\"/old/Unit1.cpp\", 6, 0, 2\r\n");
  Notify(ofnProjectDesktopLoad, Desktop());
  Open("a/Unit1.cpp", Text);
  Open("b/Unit1.cpp", Text);
  EXPECT_EQ(ViewOf(Folder / "a/Unit1.cpp")->GetBookmarkPos(6).Line, 2);
  EXPECT_EQ(ViewOf(Folder / "b/Unit1.cpp")->GetBookmarkPos(6).Line, 2);
  Mark(Folder / "b/Unit1.cpp", 8, 3, 1);
  Close(Folder / "b/Unit1.cpp");
  EXPECT_EQ(Entries(), (std::vector<String>{Entry(Folder / "b/Unit1.cpp", 6, 0, 2),
                                            Entry(Folder / "b/Unit1.cpp", 8, 0, 3)}));
}

// Recording: the entry nearest the start wins for one number; numbers the editor does not have
// are not handed to it; a second view records nothing; nothing is recorded while loading.
TEST_F(QMBookmarks, WhatIsRecorded) {
  Folder.File("Project1.dsk",
              "[Bookmarks]\r\nCount=4\r\n"
              "Bookmark0=\"/p/Unit1.cpp\", 3, 0, 2\r\n"
              "Bookmark1=\"/p/Unit1.cpp\", 3, 0, 4\r\n"
              "Bookmark2=\"/p/Unit1.cpp\", 20, 0, 1\r\n"
              "Bookmark3=\"/p/Unit1.cpp\", -1, 0, 1\r\n");
  Notify(ofnProjectDesktopLoad, Desktop());
  Open("Unit1.cpp", Text);
  THostEditView* view = ViewOf(Folder / "Unit1.cpp");
  EXPECT_EQ(view->GetBookmarkPos(3).Line, 2);
  view->BookmarkRecord(3);  // at the caret, line 1
  IDE().GetModules().NewEditWindow();
  ASSERT_EQ(IDE()
                .GetModules()
                .FindModule(Folder / "Unit1.cpp")
                ->FindSourceEditor(Folder / "Unit1.cpp")
                ->GetEditViewCount(),
            2);
  EXPECT_EQ(view->GetBookmarkPos(3).Line, 1);
  EXPECT_EQ(Entries().size(), 4u);
}

// A damaged desktop costs only its damaged keys: each is one message-view line, the load
// completes, every good entry is recorded, and the next save writes all good entries.
TEST_F(QMBookmarks, ADamagedEntryCostsOnlyItself) {
  const String unit = Folder / "Unit1.cpp";
  Open("Unit1.cpp", Text);
  Folder.File("Project1.dsk", Section("999999", {{0, Entry(unit, 1, 0, 3)},
                                                 {2, "\"" + unit + "\", z, 0, 3"},
                                                 {3, Entry(unit, 4, 0, 2)}}));
  bool cancel = false;
  EXPECT_EQ(MessageOf([&] { Enh->FileNotification(ofnProjectDesktopLoad, Desktop(), cancel); }),
            "");
  EXPECT_EQ(BookmarkState, TBookmarkState::bsLoaded);
  EXPECT_EQ(Entries(), (std::vector<String>{Entry(unit, 1, 0, 3), Entry(unit, 4, 0, 2)}));
  EXPECT_EQ(ViewOf(unit)->GetBookmarkPos(1).Line, 3);
  EXPECT_EQ(ViewOf(unit)->GetBookmarkPos(4).Line, 2);
  const std::vector<String> messages = Services().GetMessageServices().GetLines();
  EXPECT_EQ(messages,
            (std::vector<String>{"No Bookmark record exists: " + Desktop() + " Bookmark1",
                                 "No Bookmark record exists: " + Desktop() + " Bookmark2"}));
  Notify(ofnProjectDesktopSave, Desktop());
  TIniFile ini(Desktop());
  EXPECT_EQ(ini.ReadString("Bookmarks", "Count", ""), "2");
  EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark1", ""), Entry(unit, 4, 0, 2));
}

// Removed bookmarks stay removed: a desktop this run has read (or written) gets "Count" 0 when
// no bookmark is left; one it has not keeps its section (tested above).
TEST_F(QMBookmarks, RemovedBookmarksStayRemoved) {
  const String unit = Folder / "Unit1.cpp";
  Folder.File("Project1.dsk", Section("1", {{0, Entry(unit, 4, 0, 2)}}));
  Notify(ofnProjectDesktopLoad, Desktop());
  Open("Unit1.cpp", Text);
  ASSERT_EQ(ViewOf(unit)->GetBookmarkPos(4).Line, 2);
  ViewOf(unit)->SetCursorPos({1, 2});
  ViewOf(unit)->BookmarkToggle(4);
  Notify(ofnProjectDesktopSave, Desktop());
  Notify(ofnProjectDesktopLoad, Desktop());
  EXPECT_EQ(Entries(), std::vector<String>{});
  const String other = Folder / "Other.dsk";
  Mark(unit, 6, 3, 1);
  Notify(ofnProjectDesktopSave, other);
  ViewOf(unit)->SetCursorPos({1, 3});
  ViewOf(unit)->BookmarkToggle(6);
  Notify(ofnProjectDesktopSave, other);
  EXPECT_EQ(TIniFile(other).ReadString("Bookmarks", "Count", ""), "0");
}

// A desktop this run has not read (another project of a group, say) keeps its entries of the
// files the list knows nothing of; the list's own come first and replace the stored entries of
// their files.
TEST_F(QMBookmarks, ADesktopNotReadKeepsTheEntriesOfOtherFiles) {
  const String unit = Folder / "Unit1.cpp", other = Folder.File("Other.cpp", Text);
  Folder.File("Project1.dsk",
              Section("2", {{0, Entry(other, 3, 0, 1)}, {1, Entry(unit, 4, 0, 1)}}));
  Open("Unit1.cpp", Text);
  Mark(unit, 5, 2, 1);
  Notify(ofnProjectDesktopSave, Desktop());
  {
    TIniFile ini(Desktop());
    EXPECT_EQ(ini.ReadString("Bookmarks", "Count", ""), "2");
    EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark0", ""), Entry(unit, 5, 0, 2));
    EXPECT_EQ(ini.ReadString("Bookmarks", "Bookmark1", ""), Entry(other, 3, 0, 1));
  }
  Close(unit);
  BookmarkList->Clear();
  Notify(ofnProjectDesktopSave, Desktop());
  EXPECT_EQ(TIniFile(Desktop()).ReadString("Bookmarks", "Count", ""), "2");
}

// A unit's header keeps its own bookmarks, each file's entries named after it and recorded in
// its own editor.
TEST_F(QMBookmarks, EveryFileOfAModuleKeepsItsBookmarks) {
  const String unit = Folder / "Unit1.cpp", header = Folder / "Unit1.h";
  Folder.File("Unit1.h", Text);
  Open("Unit1.cpp", Text);
  Mark(unit, 1, 2, 1);
  Mark(header, 1, 4, 3);
  Mark(header, 2, 3, 1);
  Close(unit);
  EXPECT_EQ(Entries(), (std::vector<String>{Entry(unit, 1, 0, 2), Entry(header, 1, 2, 4),
                                            Entry(header, 2, 0, 3)}));
  Notify(ofnProjectDesktopSave, Desktop());
  BookmarkList->Clear();
  Notify(ofnProjectDesktopLoad, Desktop());
  Open("Unit1.cpp", Text);
  EXPECT_EQ(ViewOf(unit)->GetBookmarkPos(1).Line, 2);
  EXPECT_EQ(ViewOf(unit)->GetBookmarkPos(2).Line, 0);
  EXPECT_EQ(ViewOf(header)->GetBookmarkPos(1).Line, 4);
  EXPECT_EQ(ViewOf(header)->GetBookmarkPos(1).CharIndex, 2);
  EXPECT_EQ(ViewOf(header)->GetBookmarkPos(2).Line, 3);
}

// Files of one name in two folders keep their own entries, at their closing and when loaded.
TEST_F(QMBookmarks, FilesOfOneNameKeepTheirOwn) {
  const String a = Folder / "a/Unit1.cpp", b = Folder / "b/Unit1.cpp";
  Open("a/Unit1.cpp", Text);
  Open("b/Unit1.cpp", Text);
  Mark(a, 5, 2, 1);
  Mark(b, 5, 4, 1);
  Close(a);
  Close(b);
  EXPECT_EQ(Entries(), (std::vector<String>{Entry(a, 5, 0, 2), Entry(b, 5, 0, 4)}));
  Notify(ofnProjectDesktopSave, Desktop());
  Notify(ofnProjectDesktopLoad, Desktop());
  Open("b/Unit1.cpp", Text);
  Open("a/Unit1.cpp", Text);
  EXPECT_EQ(ViewOf(a)->GetBookmarkPos(5).Line, 2);
  EXPECT_EQ(ViewOf(b)->GetBookmarkPos(5).Line, 4);
}

// With persistent bookmarks off the notifiers come and go all the same, and desktops are
// neither read nor written.
TEST_F(QMBookmarks, OffTheNotifiersStillComeAndGo) {
  Experts.reset();
  Start({{RegPersistBookmark, false}});
  Folder.File("Project1.dsk", "[Bookmarks]\r\nCount=1\r\nBookmark0=\"/p/Unit1.cpp\", 1, 0, 3\r\n");
  Notify(ofnProjectDesktopLoad, Desktop());
  EXPECT_EQ(BookmarkList->GetCount(), 0);
  EXPECT_EQ(BookmarkState, TBookmarkState::bsNone);
  Open("Unit1.cpp", Text);
  EXPECT_EQ(EditorNotifierList->GetCount(), 1);
  EXPECT_EQ(ModuleNotifierList->GetCount(), 1);
  Mark(Folder / "Unit1.cpp", 4, 2, 1);
  Close(Folder / "Unit1.cpp");
  EXPECT_EQ(EditorNotifierList->GetCount(), 0);
  EXPECT_EQ(ModuleNotifierList->GetCount(), 0);
  EXPECT_EQ(BookmarkList->GetCount(), 0);
  const String before = ReadWholeFile(Desktop());
  Notify(ofnProjectDesktopSave, Desktop());
  EXPECT_EQ(ReadWholeFile(Desktop()), before);
}

// A renamed file keeps its notifier lines under the new name, and they go at its closing; the
// entries collected before keep the old name.
TEST_F(QMBookmarks, ARenamedFileKeepsItsNotifiers) {
  const String unit = Folder / "Unit1.cpp";
  THostModule* module = Open("Unit1.cpp", Text);
  Mark(unit, 1, 2, 1);
  Enh->UpdateBookmark(unit);
  module->SetFileName(Folder / "Renamed.cpp");
  EXPECT_EQ(EditorNotifierList->Get(0), Folder / "Renamed.cpp");
  EXPECT_EQ(ModuleNotifierList->Get(0), Folder / "Renamed.cpp");
  EXPECT_EQ(Entries(), std::vector<String>{Entry(unit, 1, 0, 2)});
  Close(Folder / "Renamed.cpp");
  EXPECT_EQ(EditorNotifierList->GetCount(), 0);
  EXPECT_EQ(ModuleNotifierList->GetCount(), 0);
}

// The whole road through the IDE's own desktop handling: the project's closing saves the
// desktop before its files close, its opening loads it.
TEST_F(QMBookmarks, ThroughTheIDEsProjectDesktop) {
  Services().GetEnvironment().SetOptionValue("AutoSaveDesktop", Variant(String("-1")));
  Folder.File("Unit1.cpp", Text);
  THostProject::WriteProjectFile(Folder / "Project1.bpr", {"Unit1.cpp"}, {});
  IDE().GetModules().OpenFile(Folder / "Project1.bpr");
  Open("Unit1.cpp", Text);
  Mark(Folder / "Unit1.cpp", 9, 3, 2);
  IDE().GetModules().CloseAll();
  EXPECT_EQ(ModuleCount(), 0);
  BookmarkList->Clear();
  IDE().GetModules().OpenFile(Folder / "Project1.bpr");
  IDE().GetModules().OpenFile(Folder / "Unit1.cpp");
  EXPECT_EQ(ViewOf(Folder / "Unit1.cpp")->GetBookmarkPos(9).Line, 3);
  EXPECT_EQ(ViewOf(Folder / "Unit1.cpp")->GetBookmarkPos(9).CharIndex, 1);
}

// A project starts with its own bookmarks only: the last project's closing empties the list, so
// a project opened without a desktop takes over nothing; closing one project of a group while
// another stays open keeps the list.
TEST_F(QMBookmarks, AProjectStartsWithItsOwnBookmarksOnly) {
  Services().GetEnvironment().SetOptionValue("AutoSaveDesktop", Variant(String("-1")));
  for (const char* p : {"p1", "p2"}) {
    Folder.File(String(p) + "/Unit1.cpp", Text);
    THostProject::WriteProjectFile(Folder / (String(p) + "/Project1.bpr"), {"Unit1.cpp"}, {});
  }
  IDE().GetModules().OpenFile(Folder / "p1/Project1.bpr");
  IDE().GetModules().OpenFile(Folder / "p1/Unit1.cpp");
  Mark(Folder / "p1/Unit1.cpp", 3, 2, 1);
  IDE().GetModules().CloseAll();
  EXPECT_EQ(Entries(), std::vector<String>{});
  IDE().GetModules().OpenFile(Folder / "p2/Project1.bpr");
  IDE().GetModules().OpenFile(Folder / "p2/Unit1.cpp");
  EXPECT_EQ(ViewOf(Folder / "p2/Unit1.cpp")->GetBookmarkPos(3).Line, 0);
  IDE().GetModules().CloseAll();
  EXPECT_FALSE(TIniFile(Folder / "p2/Project1.dsk").SectionExists("Bookmarks"));

  Folder.File("Group.bpg",
              "[ProjectGroup]\r\nProject0=p1/Project1.bpr\r\n"
              "Project1=p2/Project1.bpr\r\nActive=0\r\n");
  IDE().GetModules().OpenFile(Folder / "Group.bpg");
  EXPECT_EQ(Entries(), std::vector<String>{Entry(Folder / "p1/Unit1.cpp", 3, 0, 2)});
  Close(Folder / "p2/Project1.bpr");
  EXPECT_EQ(Entries().size(), 1u);
  IDE().GetModules().CloseAll();
  EXPECT_EQ(Entries(), std::vector<String>{});
}

}  // namespace
