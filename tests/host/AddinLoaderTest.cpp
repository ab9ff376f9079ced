#include "AddinLoader.h"

#include "HostFixture.h"
#include "TestSupport.h"
#include "IDEForms.h"
#include "IDEServices.h"

#include "vcl/ActnList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
String TestAddin(int version) {
  return version == 6 ? QM_TEST_ADDIN_C6 : QM_TEST_ADDIN_C5;
}

bool Printed(const std::vector<String>& lines, const String& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const String& l) { return l.find(text) != String::npos; });
}

// A folder made read-only while the object lives: without write permission, and for a process
// that write permission does not stop (the superuser), immutable. Made() tells whether it worked.
class TReadOnlyFolder {
 public:
  explicit TReadOnlyFolder(const String& path) : FPath(path) {
    if (geteuid() != 0) {
      FChmod = ::chmod(path.c_str(), 0555) == 0;
    } else if (int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
      int flags = 0;
      FImmutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                   (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
      ::close(fd);
    }
  }
  ~TReadOnlyFolder() {
    if (FChmod) ::chmod(FPath.c_str(), 0755);
    if (!FImmutable) return;
    if (int fd = ::open(FPath.c_str(), O_RDONLY | O_DIRECTORY); fd >= 0) {
      int flags = 0;
      if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd);
    }
  }
  TReadOnlyFolder(const TReadOnlyFolder&) = delete;
  TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;
  bool Made() const { return FChmod || FImmutable; }

 private:
  String FPath;
  bool FChmod = false;
  bool FImmutable = false;
};

// The IDE model with the loader, its home folder a sub-folder of the test's own.
class LoaderTest : public testing::Test {
 protected:
  void Start(int version) {
    Host = std::make_unique<HostFixture>(version);
    Loader = std::make_unique<TAddinLoader>(*Host->IDE, Host->Home / "home");
  }
  void TearDown() override {
    Loader.reset();
    Host.reset();
  }
  void SetMode(const String& words) { Host->Home.File("home/TestAddin.mode", words); }
  std::vector<String> Log() const { return ReadLines(Loader->GetHome() + "/TestAddin.log"); }
  TIDEServices& Services() const { return Host->IDE->GetServicesObject(); }

  std::unique_ptr<HostFixture> Host;
  std::unique_ptr<TAddinLoader> Loader;
};
}  // namespace

// Each build of the test add-in in the IDE of its version: units, splash, entry, wizard and
// command; then the terminate routine and the finalizations in reverse.
TEST_F(LoaderTest, LoadsThroughTheLinkAndUnloadsInOrder) {
  for (int version : {6, 5}) {
    Start(version);
    ASSERT_TRUE(Loader->Load(TestAddin(version)));
    const String linked =
        Loader->GetHome() + "/" + fs::path(TestAddin(version)).filename().string();
    EXPECT_EQ(Loader->GetLoadedFile(), linked);
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_TRUE(Loader->HasTerminate());
    EXPECT_FALSE(Host->IDE->GetSplashScreen()->GetVisible());
    EXPECT_EQ(Services().GetWizardCount(), 1);
    EXPECT_EQ(Services().GetNotifierCount(), 1);
    ASSERT_NE(Host->IDE->FindMenuItem({"Tools", "Test Command"}), nullptr);

    EXPECT_TRUE(Host->IDE->PressShortCut(Menus::TextToShortCut("Ctrl+Alt+T")));
    Loader->Unload();
    EXPECT_FALSE(Loader->IsLoaded());
    EXPECT_EQ(Host->IDE->FindAction("TestAddinCommand"), nullptr);
    EXPECT_EQ(Host->IDE->FindMenuItem({"Tools", "Test Command"}), nullptr);
    EXPECT_EQ(Services().GetWizardCount(), 0);
    EXPECT_FALSE(Printed(Host->Printed, "warning")) << Host->Printed.front();

    const std::vector<String> expected = {"init A",
                                          "splash visible",
                                          "init B",
                                          "entry",
                                          "base key " + Host->IDE->GetBaseRegistryKey(),
                                          "wizard 0, notifier 0",
                                          "command",
                                          "terminate",
                                          "wizard destroyed",
                                          "notifier destroyed",
                                          "final B",
                                          "final A"};
    EXPECT_EQ(Log(), expected) << "IDE " << version;
    TearDown();
  }
}

// The three ways a load goes wrong, each shown as the IDE shows it.
TEST_F(LoaderTest, FailuresAreShown) {
  struct Case {
    const char* Mode;
    int IDE;
    int Build;
    bool Loaded;
    const char* Shown;
    std::vector<String> Log;  // after unloading, when loaded
  };
  const Case cases[] = {
      {"unit-raises",
       6,
       6,
       false,
       "error: TestUnitB failed",
       {"init A", "splash visible", "final A"}},
      {"entry-raises",
       6,
       6,
       true,
       "error: the test add-in's entry failed",
       {"init A", "splash visible", "init B", "entry", "final B", "final A"}},
      // Built for IDE 6, loaded into IDE 5: the general IDE services are refused.
      {"",
       5,
       6,
       true,
       "error: Interface not supported",
       {"init A", "splash visible", "init B", "entry", "final B", "final A"}},
      {"",
       6,
       5,
       true,
       "error: Interface not supported",
       {"init A", "splash visible", "init B", "entry", "final B", "final A"}},
  };
  for (const Case& c : cases) {
    Start(c.IDE);
    SetMode(c.Mode);
    EXPECT_EQ(Loader->Load(TestAddin(c.Build)), c.Loaded) << c.Mode;
    EXPECT_EQ(Loader->IsLoaded(), c.Loaded);
    EXPECT_FALSE(Loader->HasTerminate());
    EXPECT_TRUE(Printed(Host->Printed, c.Shown))
        << c.Mode << ": " << (Host->Printed.empty() ? "" : Host->Printed[0]);
    EXPECT_FALSE(Host->IDE->GetSplashScreen()->GetVisible());
    EXPECT_EQ(Services().GetWizardCount(), 0);
    EXPECT_EQ(Host->IDE->FindAction("TestAddinCommand"), nullptr);
    if (Loader->IsLoaded()) Loader->Unload();
    EXPECT_EQ(Log(), c.Log) << c.Mode << " IDE " << c.IDE << " build " << c.Build;
    TearDown();
  }
}

// What the add-in leaves behind can no longer reach its code once it goes: an action it made stays
// in the IDE (its class and virtual table are the class library's), but the handlers bound to the
// add-in are cleared, with a warning.
TEST_F(LoaderTest, LeftoversAreTakenBackAtUnload) {
  Start(6);
  SetMode("leave-behind");
  ASSERT_TRUE(Loader->Load(TestAddin(6)));
  Loader->Unload();
  TAction* left = dynamic_cast<TAction*>(Host->IDE->FindAction("TestAddinCommand"));
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->GetOnExecute().IsEmpty());
  EXPECT_TRUE(Printed(Host->Printed, "warning: unload found OnExecute of TestAddinCommand"));
  // Pressing its shortcut now reaches no code of the gone library.
  Host->IDE->PressShortCut(Menus::TextToShortCut("Ctrl+Alt+T"));
  EXPECT_EQ(Log().back(), "final A");
}

// A handler bound to the add-in on an IDE object of the IDE's own is cleared.
TEST_F(LoaderTest, HandlersBoundToTheAddinAreCleared) {
  Start(6);
  SetMode("hook-copy");
  ASSERT_TRUE(Loader->Load(TestAddin(6)));
  TAction* copy = Host->IDE->FindAction("EditCopyCommand");
  Loader->Unload();
  EXPECT_TRUE(copy->GetOnExecute());  // the terminate routine gave the IDE's handler back
  Host->Printed.clear();
  ASSERT_TRUE(Loader->Load(TestAddin(6)));
  Host->Home.File("home/TestAddin.mode", "hook-copy\nleave-behind\n");
  Loader->Unload();
  EXPECT_FALSE(copy->GetOnExecute());
  EXPECT_TRUE(Printed(
      Host->Printed,
      "warning: unload found OnExecute of EditCopyCommand (TAction) bound to the add-in; cleared"));
}

TEST_F(LoaderTest, InstallLinksTheLibraryAndCopiesTheInstalledFiles) {
  Start(6);
  const String dist = Host->Home / "dist";
  fs::create_directories(dist);
  const String library = dist + "/TestAddin.so";
  fs::copy_file(TestAddin(6), library);
  Host->Home.File("dist/Favorites.dat", "empty table");
  Host->Home.File("dist/Help/QMHelp.chm", "help");
  Host->Home.File("home/Favorites.dat", "the user's favorites");

  EXPECT_EQ(Loader->Install(library), Loader->GetHome() + "/TestAddin.so");
  EXPECT_EQ(fs::read_symlink(Loader->GetHome() + "/TestAddin.so").string(), library);
  EXPECT_EQ(ReadWholeFile(Loader->GetHome() + "/Favorites.dat"), "the user's favorites");
  EXPECT_EQ(ReadWholeFile(Loader->GetHome() + "/Help/QMHelp.chm"), "help");
  // Installing again keeps the link; a library in the home folder is used where it is.
  EXPECT_NO_THROW(Loader->Install(library));
  EXPECT_EQ(Loader->Install(Loader->GetHome() + "/Favorites.dat"),
            Loader->GetHome() + "/Favorites.dat");

  EXPECT_THROW(Loader->Install(dist + "/Missing.so"), EInOutError);
  Host->Home.File("home/Other.so", "a file, no link");
  Host->Home.File("dist/Other.so", "library");
  EXPECT_THROW(Loader->Install(dist + "/Other.so"), EInOutError);
}

// In a home folder that may not be written, the link made before leads to the library and is
// used as it is; a link that leads elsewhere cannot be replaced, which is reported with the
// link's path and the system's reason.
TEST_F(LoaderTest, AReadOnlyHomeFolderKeepsItsLinkToTheLibrary) {
  Start(6);
  const String link = Loader->Install(TestAddin(6));
  const String dist = Host->Home / "dist";
  fs::create_directories(dist);
  fs::copy_file(TestAddin(6), dist + "/" + fs::path(link).filename().string());
  TReadOnlyFolder readOnly(Loader->GetHome());
  if (!readOnly.Made()) GTEST_SKIP() << "the home folder cannot be made read-only here";

  EXPECT_EQ(Loader->Install(TestAddin(6)), link);
  EXPECT_EQ(fs::read_symlink(link).string(), TestAddin(6));
  const String message =
      MessageOf<EInOutError>([&] { Loader->Install(dist + "/" + fs::path(link).filename().string()); });
  EXPECT_EQ(message.rfind("Cannot link the add-in into " + Loader->GetHome() + ": cannot remove " +
                              link + ": ",
                          0),
            0u)
      << message;
  EXPECT_GT(message.size(), message.rfind(": ") + 2) << message;
  EXPECT_EQ(fs::read_symlink(link).string(), TestAddin(6));
}

TEST_F(LoaderTest, OneLibraryAtATime) {
  Start(6);
  EXPECT_THROW(Loader->Unload(), EInvalidOperation);
  ASSERT_TRUE(Loader->Load(TestAddin(6)));
  EXPECT_THROW(Loader->Load(TestAddin(6)), EInvalidOperation);
  // The loader unloads what is still loaded when it goes.
  Loader.reset();
  EXPECT_EQ(ReadLines(Host->Home / "home/TestAddin.log").back(), "final A");
}
