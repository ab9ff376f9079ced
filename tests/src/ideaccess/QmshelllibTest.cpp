/*
 * Tests the shell helpers against a model shell that records its calls and keeps a list of open
 * windows, so no real desktop is needed. The fixture installs a new shell and a temporary folder
 * before each test, and puts the former shell back afterwards. A test calls a helper, then looks
 * at the windows, the recorded calls or the origin stored with an icon. Item lists obtained from
 * the shell are freed by the test that asked for them.
 */
#include "ideaccess/Qmshelllib.h"

#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "win/ComObj.h"
#include "win/ShellService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The model's shell, except that every "explore" also opens a window on a second folder after
// the one asked for, as a user's own Explorer window may appear meanwhile.
class TBusyShell : public TModelShellService {
 public:
  // While this is empty, no extra window opens, so only a test that sets it sees the second one.
  String Elsewhere;
  HINSTANCE ShellExecute(HWND window, const String& verb, const String& file,
                         const String& parameters, const String& folder, int show) override {
    // The requested window has to be opened first, so that the extra one becomes the newest. A
    // helper that just took the latest window would then select the file in the wrong folder.
    HINSTANCE result =
        TModelShellService::ShellExecute(window, verb, file, parameters, folder, show);
    if (!Elsewhere.empty()) OpenExplorer(Elsewhere);
    return result;
  }
};

// A fresh shell for each test and a folder with files to point it at.
class QmshelllibTest : public testing::Test {
 protected:
  void SetUp() override {
    String pattern = (std::filesystem::temp_directory_path() / "qm-shelllib-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer it is given, so the text is the real
    // folder name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Root = pattern;
    Dir = Root + "/dir";
    Other = Root + "/other";
    std::filesystem::create_directories(Dir);
    std::filesystem::create_directories(Other);
    File = Dir + "/Unit1.cpp";
    std::ofstream(File) << "x";
    auto shell = std::make_unique<TBusyShell>();
    // The plain pointer is taken before ownership moves to the service on the next line. It stays
    // usable until TearDown installs the previous shell again.
    Shell = shell.get();
    FPrevious = ShellService::SetShellService(std::move(shell));
  }
  void TearDown() override {
    ShellService::SetShellService(std::move(FPrevious));
    std::error_code ec;
    // With an error code passed in, a failed clean-up is ignored instead of throwing out of
    // TearDown.
    std::filesystem::remove_all(Root, ec);
  }

  String Root, Dir, Other, File;
  TBusyShell* Shell = nullptr;

 private:
  std::unique_ptr<TShellService> FPrevious;
};

TEST_F(QmshelllibTest, ExploreFileSelectsTheFileInTheWindowOfItsFolder) {
  Shell->Elsewhere = Other;
  Qmshelllib::ExploreFile(File);
  auto windows = Shell->GetExplorerWindows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0]->Folder, Dir);
  EXPECT_EQ(windows[0]->Selected, std::vector<String>{File});
  EXPECT_EQ(windows[0]->Focused, File);
  EXPECT_TRUE(windows[1]->Selected.empty());  // the newest window shows another folder
  // The call names the folder with a trailing slash, while the window reports it without one.
  EXPECT_EQ(Shell->GetCalls().front().ToString(),
            "ShellExecute(0, \"explore\", " + TShellCall::Quote(Dir + "/") + ", \"\", \"\", 1)");
}

TEST_F(QmshelllibTest, ExploreFileOfAMissingFileRaisesAndOpensNothing) {
  const String missing = Dir + "/missing.cpp";
  try {
    Qmshelllib::ExploreFile(missing);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), missing + " does not exist");
  }
  // No window and no recorded call: the file is checked before the shell is asked for anything.
  EXPECT_TRUE(Shell->GetExplorerWindows().empty());
  EXPECT_TRUE(Shell->GetCalls().empty());
  // A folder is no file either.
  EXPECT_THROW(Qmshelllib::ExploreFile(Dir), Exception);
  EXPECT_TRUE(Shell->GetExplorerWindows().empty());
}

TEST_F(QmshelllibTest, IsFolderAsksTheShellAndFailsSafe) {
  IntfPtr<IShellFolder> desktop;
  ComObj::OleCheck(ShlObj::SHGetDesktopFolder(desktop));
  auto parse = [&](const String& path) {
    // Each char becomes one UTF-16 unit, which is correct for ASCII paths.
    std::u16string name(path.begin(), path.end());
    PItemIDList pidl = nullptr;
    ComObj::OleCheck(
        desktop->ParseDisplayName(nullptr, nullptr, name.c_str(), nullptr, &pidl, nullptr));
    return pidl;
  };
  PItemIDList folder = parse(Dir);
  PItemIDList file = parse(File);
  EXPECT_TRUE(Qmshelllib::IsFolder(desktop.get(), folder));
  EXPECT_FALSE(Qmshelllib::IsFolder(desktop.get(), file));
  EXPECT_FALSE(Qmshelllib::IsFolder(nullptr, folder));
  ShlObj::ILFree(folder);
  // A list that is no longer live: the shell refuses it, and that is no folder.
  EXPECT_FALSE(Qmshelllib::IsFolder(desktop.get(), folder));
  ShlObj::ILFree(file);
}

TEST_F(QmshelllibTest, TheSystemImageListIsSharedNotOwned) {
  TImageList list(nullptr);
  Qmshelllib::SetSysImageList(&list);
  // The handle belongs to the shell. Marked as shared, it is not destroyed together with this
  // image list.
  EXPECT_TRUE(list.GetShareImages());
  EXPECT_EQ(list.GetHandle(), TModelShellService::SystemImageList());
  EXPECT_EQ(Shell->GetCalls().back().ToString(), "SHGetFileInfo(\"\", 0x0, 0x4001)");
  // A null list is accepted and nothing is raised.
  Qmshelllib::SetSysImageList(nullptr);
}

TEST_F(QmshelllibTest, IconsOfAFileTypeAndOfAFile) {
  // The caller owns the returned icon. For a file type, the shell is asked about a made-up name
  // with that extension, which the test never creates.
  std::unique_ptr<TIcon> type(Qmshelllib::GetExtAssocIcon(".cpp"));
  ASSERT_NE(type->GetHandle(), nullptr);
  EXPECT_EQ(Windows::GetIconData(type->GetHandle())->Source, "shell:.cpp small");
  EXPECT_EQ(Shell->GetCalls().back().ToString(), "SHGetFileInfo(\"/FileTest.cpp\", 0x80, 0x111)");

  std::unique_ptr<TIcon> file(Qmshelllib::GetFileAssocIcon(File));
  ASSERT_NE(file->GetHandle(), nullptr);
  EXPECT_EQ(Windows::GetIconData(file->GetHandle())->Source, File);

  std::unique_ptr<TIcon> missing(Qmshelllib::GetFileAssocIcon(Dir + "/missing.cpp"));
  // A missing file gives an icon object that is empty, not a null pointer or an exception.
  EXPECT_TRUE(missing->GetEmpty());

  // A name far longer than the platform's old path limit reaches the shell whole.
  String deep = Dir;
  // Each step adds 33 characters, so eight steps and "/Unit1.cpp" make 274. With /tmp as the
  // temporary folder, Dir adds 27, which gives 301 and just passes the check below.
  for (int i = 0; i < 8; ++i) deep += "/folder-with-a-rather-long-name-" + std::to_string(i);
  std::filesystem::create_directories(deep);
  const String longName = deep + "/Unit1.cpp";
  std::ofstream(longName) << "x";
  ASSERT_GT(longName.size(), 300u);
  std::unique_ptr<TIcon> far(Qmshelllib::GetFileAssocIcon(longName));
  ASSERT_NE(far->GetHandle(), nullptr);
  EXPECT_EQ(Windows::GetIconData(far->GetHandle())->Source, longName);
}

TEST_F(QmshelllibTest, DisplayNameToPIDLParsesAbsolutePathsAndRaisesOtherwise) {
  PItemIDList list = Qmshelllib::DisplayNameToPIDL(File);
  String path;
  EXPECT_TRUE(ShlObj::SHGetPathFromIDList(list, path));
  EXPECT_EQ(path, File);
  ShlObj::ILFree(list);
  // The shell refuses missing and relative names, and that comes out as EOleSysError. The byte
  // 0xFF cannot occur in UTF-8, so the last name already fails while being converted, with
  // EConvertError.
  EXPECT_THROW(Qmshelllib::DisplayNameToPIDL(Dir + "/missing.cpp"), EOleSysError);
  EXPECT_THROW(Qmshelllib::DisplayNameToPIDL("relative/name"), EOleSysError);
  EXPECT_THROW(Qmshelllib::DisplayNameToPIDL("/bad\xFF"), EConvertError);
}

}  // namespace
