/*
 * Checks the shell calls against a model shell, which answers from the files on disk and from its
 * own list of Explorer windows and logs the calls it gets. The fixture installs a fresh model for
 * a test and puts the previous service back afterwards, so log and window list start empty. A test
 * calls the API, then compares the answer, the model's state and the logged text. Many checks pick
 * log entries by position, so a call added earlier in a test moves them. The last test swaps in
 * the system service for a while and hands "open" to a real program.
 */
#include "win/ShellService.h"

#include "win/ComObj.h"
#include "win/HtmlHelp.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {
// A fresh model shell for each test, with a few files to point it at.
class ShellTest : public testing::Test {
 protected:
  // The raw pointer is taken before the move, because afterwards the service registry owns the
  // model. Model is therefore a view only, good until TearDown. SetShellService returns the
  // service it replaces, which is kept for restoring.
  void SetUp() override {
    auto model = std::make_unique<TModelShellService>();
    Model = model.get();
    FPrevious = ShellService::SetShellService(std::move(model));
    Dir = Temp.Folder("dir");
    Other = Temp.Folder("other");
    FileA = Temp.File("dir/a.txt", "a");
    FileB = Temp.File("dir/b.cpp", "b");
  }
  // The returned model is not stored, so it is destroyed here and Model must not be used any more.
  void TearDown() override { ShellService::SetShellService(std::move(FPrevious)); }

  // Reads the service installed at the moment, not Model; while another service is installed, this
  // is that one's log.
  std::vector<String> Calls() const {
    std::vector<String> lines;
    for (const TShellCall& c : ShellService::GetShellService().GetCalls())
      lines.push_back(c.ToString());
    return lines;
  }
  // ShellExecute returns a status number in the form of a handle; this makes it comparable.
  static std::uintptr_t Code(HINSTANCE result) { return reinterpret_cast<std::uintptr_t>(result); }
  // Quotes as the log does, for expected lines whose paths differ from run to run.
  static String Q(const String& s) { return TShellCall::Quote(s); }

  // The view of the window that shows `folder`, found as the add-in finds it.
  IntfPtr<IShellFolderViewDual> ViewShowing(TShell& shell, const String& folder) {
    // Goes through the windows by index and returns the first match, or null. Paths are compared
    // as text, so folder must come without a trailing separator.
    IntfPtr<IShellWindows> windows;
    if (!Supports(shell.Windows(), windows)) return nullptr;
    for (int i = 0; i < windows->GetCount(); ++i) {
      IntfPtr<IWebBrowser2> browser;
      IntfPtr<IShellFolderViewDual> view;
      // The order matters: browser is filled by the first Supports before its document is asked
      // for, and view by the second before its folder is.
      if (Supports(windows->Item(i), browser) && Supports(browser->GetDocument(), view) &&
          view->GetFolder()->GetSelf()->GetPath() == folder)
        return view;
    }
    return nullptr;
  }

  TTempFolder Temp;
  // Not owned; see SetUp.
  TModelShellService* Model = nullptr;
  String Dir, Other, FileA, FileB;

 private:
  std::unique_ptr<TShellService> FPrevious;
};
}  // namespace

TEST_F(ShellTest, ShellExecuteIsRecordedAndAnswered) {
  struct Row {
    String Verb, File, Parameters;
    std::uintptr_t Result;
    std::size_t Windows;  // Explorer windows open afterwards
  };
  // The rows share one model, so Windows is a running total: a failed "explore" leaves it at 1,
  // and "Open" raises it to 2, which also shows that the verb's case does not matter.
  const Row rows[] = {
      {"open", "http://example.org/", "", SE_SUCCESS, 0},
      {"open", FileA, "-x \"y z\"", SE_SUCCESS, 0},
      {"open", Temp / "missing.exe", "", SE_ERR_FNF, 0},
      {"explore", Dir + "/", "", SE_SUCCESS, 1},
      {"explore", Temp / "missing/", "", SE_ERR_FNF, 1},
      {"Open", Other, "", SE_SUCCESS, 2},  // opening a folder explores it
      {"", FileB, "", SE_SUCCESS, 2},      // no verb: "open"
  };
  std::vector<String> expected;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Verb + " " + r.File);
    EXPECT_EQ(
        Code(ShellApi::ShellExecute(nullptr, r.Verb, r.File, r.Parameters, "", SW_SHOWNORMAL)),
        r.Result);
    EXPECT_EQ(Model->GetExplorerWindows().size(), r.Windows);
    // The log holds the call as it was made: the verb is not normalized or filled in, failed calls
    // are included, the null window is 0 and SW_SHOWNORMAL is 1.
    expected.push_back("ShellExecute(0, " + Q(r.Verb) + ", " + Q(r.File) + ", " + Q(r.Parameters) +
                       ", \"\", 1)");
  }
  EXPECT_EQ(Calls(), expected);
  // Written out by hand, because the lines above use the log's own quoting and would not notice a
  // mistake in it.
  EXPECT_EQ(Calls()[1],
            "ShellExecute(0, \"open\", \"" + FileA + "\", \"-x \\\"y z\\\"\", \"\", 1)");
  auto windows = Model->GetExplorerWindows();
  EXPECT_EQ(windows[0]->Folder, Dir);  // kept without the trailing separator
  EXPECT_EQ(windows[1]->Folder, Other);
}

TEST_F(ShellTest, AnItemIsSelectedInTheWindowThatShowsItsFolder) {
  ShellApi::ShellExecute(nullptr, "explore", Dir + "/", "", "", SW_SHOWNORMAL);
  ShellApi::ShellExecute(nullptr, "explore", Other + "/", "", "", SW_SHOWNORMAL);
  TShell shell;
  IntfPtr<IShellWindows> windows;
  ASSERT_TRUE(Supports(shell.Windows(), windows));
  ASSERT_EQ(windows->GetCount(), 2);
  // Valid indexes are 0 and 1; one step outside on either side gives null.
  EXPECT_EQ(windows->Item(-1), nullptr);
  EXPECT_EQ(windows->Item(2), nullptr);

  IntfPtr<Folder> folder = shell.NameSpace(Dir + "/");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->GetTitle(), "dir");
  EXPECT_EQ(folder->ParseName("missing.txt"), nullptr);
  EXPECT_EQ(shell.NameSpace(Temp / "missing"), nullptr);
  IntfPtr<FolderItem> a = folder->ParseName("a.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetPath(), FileA);

  // The newest window shows another folder: it refuses the item.
  IntfPtr<IWebBrowser2> newest;
  IntfPtr<IShellFolderViewDual> newestView;
  ASSERT_TRUE(Supports(windows->Item(1), newest));
  ASSERT_TRUE(Supports(newest->GetDocument(), newestView));
  // 0x19 is the same set of flags as is spelled out below: select 0x1, ensure visible 0x8 and
  // focused 0x10. Only the window differs, so the refusal is due to the folder.
  EXPECT_EQ(newestView->SelectItem(a.get(), 0x19), E_INVALIDARG);

  IntfPtr<IShellFolderViewDual> view = ViewShowing(shell, Dir);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->SelectItem(a.get(), SVSI_SELECT | SVSI_ENSUREVISIBLE | SVSI_FOCUSED), S_OK);
  auto state = Model->GetExplorerWindows();
  EXPECT_EQ(state[0]->Selected, std::vector<String>{FileA});
  EXPECT_EQ(state[0]->Focused, FileA);
  // The refused call above must have left no trace in the other window.
  EXPECT_TRUE(state[1]->Selected.empty());
  EXPECT_EQ(Calls().back(), "SelectItem(1, " + Q(FileA) + ", 0x19)");

  // The flags: select adds, deselect removes, deselect-others clears first.
  IntfPtr<FolderItem> b = folder->ParseName("b.cpp");
  struct Step {
    FolderItem* Item;
    int Flags;
    std::vector<String> Selected;
  };
  // The steps build on each other, starting from a.txt selected above: adding b.cpp gives both,
  // removing it leaves a.txt, and selecting it with the others cleared leaves b.cpp alone.
  const Step steps[] = {{b.get(), SVSI_SELECT, {FileA, FileB}},
                        {b.get(), SVSI_DESELECT, {FileA}},
                        {b.get(), SVSI_SELECT | SVSI_DESELECTOTHERS, {FileB}}};
  for (const Step& s : steps) {
    EXPECT_EQ(view->SelectItem(s.Item, s.Flags), S_OK);
    EXPECT_EQ(Model->GetExplorerWindows()[0]->Selected, s.Selected);
  }
  EXPECT_EQ(view->SelectItem(nullptr, SVSI_SELECT), E_INVALIDARG);
}

TEST_F(ShellTest, AWindowsProcessCanBeEnded) {
  ShellApi::ShellExecute(nullptr, "explore", Dir, "", "", SW_SHOWNORMAL);
  TShell shell;
  IntfPtr<IShellWindows> windows;
  IntfPtr<IWebBrowser2> browser;
  ASSERT_TRUE(Supports(shell.Windows(), windows));
  ASSERT_TRUE(Supports(windows->Item(0), browser));
  IntfPtr<IShellFolderViewDual> view;
  ASSERT_TRUE(Supports(browser->GetDocument(), view));
  EXPECT_EQ(browser->GetLocationName(), "dir");

  DWORD pid = 0;
  EXPECT_NE(Windows::GetWindowThreadProcessId(browser->GetHWND(), &pid), 0u);
  // The process id is the model's own, so what is ended below is the modelled Explorer and no
  // process of the system.
  EXPECT_EQ(pid, TModelShellService::ExplorerProcessId);
  HANDLE process = Windows::OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(Windows::TerminateProcess(process, 0xFFFFFFFF));
  // The code is logged as an unsigned decimal: 0xFFFFFFFF is 4294967295.
  EXPECT_EQ(Calls().back(), "TerminateProcess(1000, 4294967295)");
  DWORD code = 0;
  EXPECT_TRUE(Windows::GetExitCodeProcess(process, code));
  EXPECT_EQ(code, 0xFFFFFFFFu);
  // Even an endless wait returns, since the process has already ended.
  EXPECT_EQ(Windows::WaitForSingleObject(process, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(Windows::CloseHandle(process));

  // Its windows are gone; objects that still point at one answer nothing.
  EXPECT_EQ(windows->GetCount(), 0);
  EXPECT_EQ(browser->GetDocument(), nullptr);
  EXPECT_EQ(browser->GetHWND(), nullptr);
  // The folder and its item are still found, because they come from the disk; it is the view that
  // has lost its window.
  EXPECT_EQ(view->SelectItem(shell.NameSpace(Dir)->ParseName("a.txt").get(), SVSI_SELECT), E_FAIL);

  // Windows and processes the shell does not know.
  int unknown = 0;
  // The address of a local variable serves as a handle that no window has. pid still held the
  // Explorer's id, so the 0 below shows that the call overwrites it.
  EXPECT_EQ(Windows::GetWindowThreadProcessId(&unknown, &pid), 0u);
  EXPECT_EQ(pid, 0u);
  EXPECT_EQ(Windows::OpenProcess(PROCESS_TERMINATE, FALSE, 4242), nullptr);
  EXPECT_EQ(Windows::GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(ShellTest, FileTypesGetIconsAndSystemImageListIndexes) {
  struct Row {
    String Path;
    DWORD Attributes;
    UINT Flags;
    DWORD_PTR Result;  // 1, 0, or the list's handle
    int Index;
    String IconSource;  // "" for no icon
  };
  const auto list = reinterpret_cast<DWORD_PTR>(TModelShellService::SystemImageList());
  // The three flags are 0x100, 0x1 and 0x10, which the log shows as 0x111.
  const UINT byType = SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;
  // With SHGFI_USEFILEATTRIBUTES the file need not exist: the extension, in any case, and the
  // folder attribute decide. The indexes seen here are 0 for a plain file, 1 for a folder, 2 for
  // .cpp and 3 for .rc. Asking for the system index returns the list's handle; asking only for an
  // icon returns 1.
  const Row rows[] = {
      {"", 0, SHGFI_SYSICONINDEX | SHGFI_SMALLICON, list, 0, ""},
      {"c:\\FileTest.cpp", FILE_ATTRIBUTE_NORMAL, byType, 1, 2, "shell:.cpp small"},
      {"c:\\FileTest.RC", FILE_ATTRIBUTE_NORMAL, byType, 1, 3, "shell:.rc small"},
      {"c:\\Other.CPP", FILE_ATTRIBUTE_NORMAL, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES, 1, 2,
       "shell:.cpp large"},
      {"c:\\FileTest", FILE_ATTRIBUTE_NORMAL, byType, 1, 0, "shell:file small"},
      {"c:\\Folder", FILE_ATTRIBUTE_DIRECTORY, byType, 1, 1, "shell:folder small"},
      {"", 0, SHGFI_ICON, 0, 0, ""},                         // nothing to look at
      {"/no/such/file.cpp", 0, SHGFI_ICON, 0, 0, ""},        // without the flag: must exist
      {"", 0, SHGFI_SYSICONINDEX, list, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Path);
    // New for each row, so an icon or index from the row before cannot pass for an answer.
    SHFILEINFO info;
    EXPECT_EQ(ShellApi::SHGetFileInfo(r.Path, r.Attributes, &info, r.Flags), r.Result);
    EXPECT_EQ(info.iIcon, r.Index);
    if (r.IconSource.empty()) {
      EXPECT_EQ(info.hIcon, nullptr);
      continue;
    }
    const TIconData* icon = Windows::GetIconData(info.hIcon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Source, r.IconSource);
    // The caller owns the icon it was given and has to destroy it.
    EXPECT_TRUE(Windows::DestroyIcon(info.hIcon));
  }
  // Entry 1 belongs to the second row; 0x80 is FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(Calls()[1], "SHGetFileInfo(\"c:\\\\FileTest.cpp\", 0x80, 0x111)");

  // Existing paths, without the attribute flag.
  SHFILEINFO info;
  EXPECT_EQ(ShellApi::SHGetFileInfo(Dir, 0, &info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME |
                                                       SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES),
            list);
  EXPECT_EQ(info.iIcon, 1);
  EXPECT_EQ(info.szTypeName, "File folder");
  EXPECT_EQ(info.szDisplayName, "dir");
  // Masked, because other attribute bits may be set as well.
  EXPECT_EQ(info.dwAttributes & SFGAO_FOLDER, SFGAO_FOLDER);
  // The same info is used again, so the index has to change from 1 to 2 and the type name has to
  // be replaced.
  EXPECT_EQ(ShellApi::SHGetFileInfo(FileB, 0, &info, SHGFI_SYSICONINDEX | SHGFI_TYPENAME), list);
  EXPECT_EQ(info.iIcon, 2);
  EXPECT_EQ(info.szTypeName, "CPP File");
}

TEST_F(ShellTest, FilesGiveTheirIcons) {
  HICON icon = ShellApi::ExtractIcon(nullptr, FileA, 0);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(Windows::GetIconData(icon)->Source, FileA);
  EXPECT_TRUE(Windows::DestroyIcon(icon));
  // The file has a single icon, at index 0.
  EXPECT_EQ(ShellApi::ExtractIcon(nullptr, FileA, 1), nullptr);
  EXPECT_EQ(ShellApi::ExtractIcon(nullptr, Temp / "missing.exe", 0), nullptr);

  // A long name is no problem: nothing is copied into a fixed buffer.
  String longName = Temp.File(String(200, 'n') + "/" + String(200, 'm') + ".txt", "x");
  String path = longName;
  // Starts at 7 so that the 0 expected below can only have been written by the call.
  WORD index = 7;
  icon = ShellApi::ExtractAssociatedIcon(nullptr, path, index);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(path, longName);
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(Windows::DestroyIcon(icon));
  String missing = Temp / "missing.txt";
  EXPECT_EQ(ShellApi::ExtractAssociatedIcon(nullptr, missing, index), nullptr);
  EXPECT_EQ(Calls()[0], "ExtractIcon(" + Q(FileA) + ", 0)");
  // Three ExtractIcon calls fill entries 0 to 2. The 7 is the index as passed in, not the 0 that
  // was handed back.
  EXPECT_EQ(Calls()[3], "ExtractAssociatedIcon(" + Q(longName) + ", 7)");
}

TEST_F(ShellTest, TheDesktopFolderParsesPathsAndAnswersTheFolderAttribute) {
  const String chinese = Temp.Folder("设置 dir");
  struct Row {
    String Name;
    HRESULT Result;
    ULONG Attributes;  // of SFGAO_FOLDER, for a name that parses
  };
  const Row rows[] = {
      {Dir, S_OK, SFGAO_FOLDER},
      {Dir + "/", S_OK, SFGAO_FOLDER},
      {chinese, S_OK, SFGAO_FOLDER},
      {FileA, S_OK, 0},
      {Temp / "missing", E_FILE_NOT_FOUND, 0},
      {"relative/path", E_INVALIDARG, 0},
      {"", E_INVALIDARG, 0},
  };
  IntfPtr<IShellFolder> desktop;
  ASSERT_EQ(ShlObj::SHGetDesktopFolder(desktop), S_OK);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    std::u16string wide = Windows::Utf8ToUtf16(r.Name);
    PItemIDList pidl = nullptr;
    ULONG eaten = 0;
    EXPECT_EQ(desktop->ParseDisplayName(nullptr, nullptr, wide.c_str(), &eaten, &pidl, nullptr),
              r.Result);
    if (r.Result != S_OK) {
      EXPECT_EQ(pidl, nullptr);
      continue;
    }
    // Counted in UTF-16 units, not bytes: "设置 dir" is 6 units but 10 bytes in UTF-8.
    EXPECT_EQ(eaten, wide.size());
    String path;
    EXPECT_TRUE(ShlObj::SHGetPathFromIDList(pidl, path));
    // The list does not keep a trailing separator, so it is put back for the row that has one.
    EXPECT_EQ(path + (r.Name.back() == '/' ? "/" : ""), r.Name);
    // Used both ways: it goes in as the attributes asked about and comes back with those that
    // hold, so a file clears it to 0.
    ULONG attributes = SFGAO_FOLDER;
    EXPECT_EQ(desktop->GetAttributesOf(1, &pidl, &attributes), S_OK);
    EXPECT_EQ(attributes, r.Attributes);
    // The caller owns the parsed list. The pointer keeps its old value, which the next checks use
    // on purpose.
    ShlObj::ILFree(pidl);
    // A freed list is refused, not read.
    EXPECT_EQ(desktop->GetAttributesOf(1, &pidl, &attributes), E_INVALIDARG);
    EXPECT_FALSE(ShlObj::SHGetPathFromIDList(pidl, path));
  }
  EXPECT_EQ(Calls()[0], "ParseDisplayName(" + Q(Dir) + ")");
  EXPECT_EQ(Calls()[1], "GetAttributesOf(" + Q(Dir) + ", 0x20000000)");

  // A failing parse becomes the platform's OLE error with the code's text.
  try {
    ComObj::OleCheck(E_FILE_NOT_FOUND);
    // Reached only if OleCheck returns normally, which would otherwise let the test pass without
    // checking anything.
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.GetErrorCode(), E_FILE_NOT_FOUND);
    EXPECT_EQ(e.Message(), "The system cannot find the file specified");
  }
}

TEST_F(ShellTest, HelpIsShownThroughTheBuiltInHelpLibrary) {
  const String chm = Temp.File("Help/QMHelp.chm", "ITSF");
  // No such file is needed: the name is recognized and answered by the built-in library, and it is
  // kept exactly as given.
  HMODULE hh = Windows::LoadLibrary("C:\\WINDOWS\\System32\\HHCTRL.OCX");
  ASSERT_NE(hh, nullptr);
  EXPECT_EQ(Windows::GetModuleFileName(hh), "C:\\WINDOWS\\System32\\HHCTRL.OCX");
  auto htmlHelp = reinterpret_cast<THtmlHelpA>(Windows::GetProcAddress(hh, "HtmlHelpA"));
  ASSERT_NE(htmlHelp, nullptr);
  // Only the narrow-character entry point exists, but the failed lookup is logged all the same.
  EXPECT_EQ(Windows::GetProcAddress(hh, "HtmlHelpW"), nullptr);
  EXPECT_NE(htmlHelp(nullptr, chm.c_str(), HH_HELP_CONTEXT, 101), nullptr);
  EXPECT_EQ(htmlHelp(nullptr, (Temp / "Help/None.chm").c_str(), HH_HELP_CONTEXT, 1), nullptr);
  const char topic[] = "intro.htm";
  // The last argument depends on the command: a context number for HH_HELP_CONTEXT, a pointer to
  // the topic's name here. The log shows it accordingly as 101 or "intro.htm".
  EXPECT_NE(HtmlHelp::HtmlHelp(nullptr, chm, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topic)),
            nullptr);
  EXPECT_TRUE(Windows::FreeLibrary(hh));
  EXPECT_FALSE(Windows::FreeLibrary(hh));
  // HH_HELP_CONTEXT appears as 15 and HH_DISPLAY_TOPIC as 0. There is one FreeLibrary line for two
  // calls, because the second, which fails, is not logged; neither is GetModuleFileName.
  const std::vector<String> expected = {
      "LoadLibrary(\"C:\\\\WINDOWS\\\\System32\\\\HHCTRL.OCX\")",
      "GetProcAddress(\"C:\\\\WINDOWS\\\\System32\\\\HHCTRL.OCX\", \"HtmlHelpA\")",
      "GetProcAddress(\"C:\\\\WINDOWS\\\\System32\\\\HHCTRL.OCX\", \"HtmlHelpW\")",
      "HtmlHelp(0, " + Q(chm) + ", 15, 101)",
      "HtmlHelp(0, " + Q(Temp / "Help/None.chm") + ", 15, 1)",
      "HtmlHelp(0, " + Q(chm) + ", 0, \"intro.htm\")",
      "FreeLibrary(\"C:\\\\WINDOWS\\\\System32\\\\HHCTRL.OCX\")",
  };
  EXPECT_EQ(Calls(), expected);
}

TEST_F(ShellTest, TheSystemShellHandsOpenToItsOpenerWithoutAShell) {
  const String argsFile = Temp / "opener-args";
  struct Row {
    std::vector<String> Opener;
    std::uintptr_t Result;
  };
  // The name would start a second command if a shell read it. The file itself is never created;
  // only its name matters.
  const String file = Temp / "a file; $(touch pwned) \"q\"";
  // An opener is a program with its leading arguments, and the file is added as the last one. An
  // opener that ends with a code other than 0 gives SE_ERR_NOASSOC, one that cannot be started
  // SE_ERR_FNF.
  const Row rows[] = {
      {{QM_TEST_CHILD, "argsfile=" + argsFile}, SE_SUCCESS},
      {{QM_TEST_CHILD, "exit=4"}, SE_ERR_NOASSOC},
      {{Temp / "no-such-opener"}, SE_ERR_FNF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Opener[0] + " " + r.Opener.back());
    auto system = std::make_unique<TSystemShellService>(r.Opener);
    TSystemShellService* shell = system.get();
    // The fixture's model is held here meanwhile and put back at the end of the row, since
    // TearDown and Model count on it. That also destroys the system service, so shell is valid
    // only up to there.
    auto model = ShellService::SetShellService(std::move(system));
    // The opener runs in the temporary folder, so a shell that ran the touch would leave "pwned"
    // where the last check looks.
    EXPECT_EQ(Code(ShellApi::ShellExecute(nullptr, "open", file, "", Temp.Path(), SW_SHOWNORMAL)),
              r.Result);
    // Other verbs stay the model's.
    EXPECT_EQ(Code(ShellApi::ShellExecute(nullptr, "explore", Dir, "", "", SW_SHOWNORMAL)),
              SE_SUCCESS);
    // Only "explore" opened a window, though both calls are in the log.
    EXPECT_EQ(shell->GetExplorerWindows().size(), 1u);
    EXPECT_EQ(shell->GetCalls().size(), 2u);
    ShellService::SetShellService(std::move(model));
  }
  // One NUL at the very end shows that the name arrived as a single argument, with its blanks and
  // quotes intact.
  EXPECT_EQ(ReadWholeFile(argsFile), file + '\0');
  EXPECT_FALSE(std::filesystem::exists(Temp / "pwned"));
}
