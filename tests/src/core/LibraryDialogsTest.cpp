// The real library of this build, loaded by the IDE model's loader: it carries its version
// resource, which its about box shows; its logo goes on the splash window the IDE shows while
// loading and leaves it when the library is unloaded; its configuration dialog switches its
// probe expert off for good.
#include "AddinLoader.h"
#include "IDEForms.h"
#include "IDEModel.h"
#include "core/QMBuild.h"
#include "host/HostFixture.h"
#include "ideaccess/Qmiolib.h"
#include "ideaccess/VersionInfo.h"
#include "rtl/SysUtils.h"
#include "thirdparty/AAFont.h"
#include "vcl/ComCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

namespace {
// The version src/CMakeLists.txt gives both libraries.
constexpr const char* LibraryVersion = "1.0.0.1";

String LibraryFile(const String& suffix = String()) {
  return Qmiolib::GetDllPath() + "../addin/" + QMBuild::LibraryName + suffix + ".so";
}

TMenuItem* Item(const TIDEModel& ide, const std::vector<String>& path) {
  return ide.FindMenuItem(path);
}

TEST(LibraryDialogsTest, TheLibraryCarriesItsVersionAndItsAboutBoxShowsIt) {
  HostFixture host(QMBuild::IDEVersion);
  TAddinLoader loader(*host.IDE, host.Home.Path());
  ASSERT_TRUE(loader.Load(LibraryFile()));
  {
    TVersionInfo info(loader.GetModule());
    EXPECT_EQ(info.GetKeyValue("FileVersion"), LibraryVersion);
    EXPECT_EQ(info.GetKeyValue("InternalName"), QMBuild::LibraryName);
    EXPECT_EQ(info.GetKeyValue("OriginalFilename"), String(QMBuild::LibraryName) + ".so");
  }
  QMHostHooks::TScope scope;
  String credits;
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
    if (form->ClassName() != "TFormAbout") return false;
    auto* text = dynamic_cast<TAAScrollText*>(form->FindComponent("AAScrollText"));
    if (text) credits = text->GetLines()->GetText();
    dynamic_cast<TButton*>(form->FindComponent("Button1"))->Click();
    return true;
  };
  TMenuItem* about = Item(*host.IDE, {"Quillmate", "Help...", "About..."});
  ASSERT_NE(about, nullptr);
  about->Click();
  EXPECT_NE(credits.find(String("<TextVer>Version ") + LibraryVersion + " ("), String::npos)
      << credits;
  loader.Unload();
  EXPECT_EQ(host.Printed, std::vector<String>{});
}

TEST(LibraryDialogsTest, TheLogoLeavesTheSplashWindowWithTheLibrary) {
  HostFixture host(QMBuild::IDEVersion);
  TForm* splash = host.IDE->GetSplashScreen();
  TAddinLoader loader(*host.IDE, host.Home.Path());
  ASSERT_TRUE(loader.Load(LibraryFile()));
  // The splash window was shown while the library loaded, and is hidden again; it keeps the
  // logo until the library goes.
  EXPECT_FALSE(splash->GetVisible());
  ASSERT_EQ(splash->GetControlCount(), 1);
  EXPECT_EQ(splash->GetControl(0)->ClassName(), "TRxGIFAnimator");
  loader.Unload();
  EXPECT_EQ(splash->GetControlCount(), 0);
  EXPECT_EQ(splash->GetComponentCount(), 0);
  // Nothing had to be taken back by the IDE.
  EXPECT_EQ(host.Printed, std::vector<String>{});
}

TEST(LibraryDialogsTest, AnExpertSwitchedOffInTheDialogStaysOffAfterANewLoad) {
  HostFixture host(QMBuild::IDEVersion);
  // The add-in's own features switched off: the probe is the only tool expert.
  String switches = "[Quillmate]\r\n";
  for (const char* feature :
       {"Favorites", "CodeFormat", "RunNoDebug", "Prefix", "CorProp", "WarpableSearch", "SwapEqu",
        "RCCompile", "InspEnh", "EditorEnh", "FormEnh", "MiscEnh", "MainEnh"})
    switches += "Install" + String(feature) + "=false\r\n";
  host.Home.File("Quillmate.ini", switches);
  TAddinLoader loader(*host.IDE, host.Home.Path());
  ASSERT_TRUE(loader.Load(LibraryFile("Probe")));
  TMenuItem* probe = Item(*host.IDE, {"Quillmate", "Probe"});
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->GetVisible());
  {
    QMHostHooks::TScope scope;
    int step = 0;
    QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
      if (form->ClassName() != "TFormConfig") return false;
      auto* list = dynamic_cast<TListView*>(form->FindComponent("lvExperts"));
      if (step++ == 0) {
        EXPECT_EQ(list->GetItems()->GetItem(0)->GetCaption(), "Probe");
        list->GetItems()->GetItem(0)->SetChecked(false);
      } else {
        dynamic_cast<TButton*>(form->FindComponent("btnOK"))->Click();
      }
      return true;
    };
    Item(*host.IDE, {"Quillmate", "Configuration..."})->Click();
  }
  EXPECT_FALSE(probe->GetVisible());
  loader.Unload();
  ASSERT_TRUE(loader.Load(LibraryFile("Probe")));
  probe = Item(*host.IDE, {"Quillmate", "Probe"});
  ASSERT_NE(probe, nullptr);
  EXPECT_FALSE(probe->GetVisible());
  loader.Unload();
  EXPECT_EQ(host.Printed, std::vector<String>{});
}
}  // namespace
