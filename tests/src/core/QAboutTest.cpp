// The about box, with the version read from the library's version resource (or an empty one
// when there is none), and the splash logo on the IDE's splash window, which goes away with the
// library when the window stays.
#include "core/QAbout.h"

#include "IDEForms.h"
#include "core/QMBuild.h"
#include "core/QMExperts.h"
#include "core/QMSplash.h"
#include "ideaccess/VersionInfo.h"
#include "rtl/Classes.h"
#include "src/core/CoreFixture.h"
#include "thirdparty/AAFont.h"
#include "thirdparty/GIFCtrl.h"
#include "vcl/QMHostHooks.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A version block holding the keys given (none: a block without any string table).
std::vector<Byte> VersionBlock(const std::vector<std::pair<String, String>>& keys) {
  // The root "VS_VERSION_INFO" with its fixed part and nothing else.
  std::vector<Byte> root = {92, 0, 52, 0, 0, 0};
  // Each character becomes a 16-bit unit, low byte first. The total of 92 in the header is 6
  // header bytes, 30 for these 15 characters, 4 zeros and the 52 bytes of the fixed part.
  for (char ch : String("VS_VERSION_INFO")) root.insert(root.end(), {static_cast<Byte>(ch), 0});
  root.insert(root.end(), {0, 0, 0, 0});  // the key's end and the padding to 4 bytes
  // The eleven values left out are zero. The array must stay 13 values long, since the header
  // above declares a value of 52 bytes.
  const DWORD fixed[13] = {0xFEEF04BD, 0x00010000};
  const auto* bytes = reinterpret_cast<const Byte*>(fixed);
  root.insert(root.end(), bytes, bytes + sizeof fixed);
  TVersionInfo info(root.data(), root.size());
  for (const auto& [name, value] : keys) info.SetKeyValue(name, value);
  TMemoryStream stream;
  info.SaveToStream(&stream);
  // The bytes are copied out because the stream's memory goes with the stream on return.
  return std::vector<Byte>(stream.GetMemory(), stream.GetMemory() + stream.GetSize());
}

String Lines(TStrings* lines) {
  return lines->GetText();
}

// Adds the experts manager and the splash logo to what the fixture takes down. Experts stays null
// unless a test creates the manager.
class QAboutTest : public CoreFixture {
 protected:
  // A failed ASSERT leaves the test body early but still comes through here, so the manager and
  // the logo are released while the IDE they live in exists. Tests that already called
  // QMSplash::Finalize reach it a second time.
  void TearDown() override {
    Experts.reset();
    QMSplash::Finalize();
    CoreFixture::TearDown();
  }
  TForm* Splash() const { return IDE().GetSplashScreen(); }
  IntfPtr<IOTAWizard> Experts;
};

TEST_F(QAboutTest, TheBoxComesFromItsLayout) {
  auto box = std::make_unique<TFormAbout>(Application);
  EXPECT_EQ(box->GetCaption(), "About Quillmate");
  EXPECT_EQ(box->GetBorderStyle(), bsDialog);
  EXPECT_EQ(box->GetBorderIcons(), TBorderIcons{biSystemMenu});
  EXPECT_EQ(box->GetClientWidth(), 441);
  EXPECT_EQ(box->GetClientHeight(), 366);
  EXPECT_EQ(box->GetPixelsPerInch(), 120);
  EXPECT_EQ(box->GetPosition(), poScreenCenter);
  EXPECT_EQ(box->GetFont()->GetName(), "MS Sans Serif");
  TAAScrollText* text = box->AAScrollText;
  EXPECT_EQ(text->GetAlign(), alTop);
  EXPECT_EQ(text->GetWidth(), 441);
  EXPECT_EQ(text->GetHeight(), 305);
  EXPECT_EQ(text->GetScrollDelay(), 30);
  EXPECT_EQ(text->GetRepeatDelay(), 1000);
  EXPECT_EQ(text->GetRowPitch(), 21);
  EXPECT_EQ(text->GetColor(), clInfoBk);
  EXPECT_EQ(text->GetFont()->GetName(), "宋体");
  EXPECT_EQ(text->GetFont()->GetCharset(), GB2312_CHARSET);
  // A negative height measures the characters without the leading above them. At the 120 pixels
  // per inch checked above, 15 pixels are 15 * 72 / 120 = 9 points.
  EXPECT_EQ(text->GetFont()->GetHeight(), -15);
  // Lines of the credits text select these styles by name in angle brackets, so a style renamed in
  // the layout has to be renamed there too.
  for (const char* name : {"Title1", "Title2", "Title3", "Text1", "Text2", "TitleAbout",
                           "TextAbout", "TextVer", "Spc"})
    EXPECT_NE(text->GetFonts()->Find(name), nullptr) << name;
  TAAFontLabel* title = text->GetFonts()->Find("Title1");
  EXPECT_EQ(title->GetFont()->GetName(), "黑体");
  EXPECT_EQ(title->GetFont()->GetStyle(), TFontStyles{fsBold});
  TAAFontLabel* titleAbout = text->GetFonts()->Find("TitleAbout");
  EXPECT_EQ(titleAbout->GetFont()->GetHeight(), -29);
  EXPECT_EQ(titleAbout->GetEffect()->GetBlur(), 50);
  EXPECT_TRUE(titleAbout->GetEffect()->GetOutline());
  EXPECT_TRUE(titleAbout->GetEffect()->GetShadow()->GetEnabled());
  EXPECT_TRUE(titleAbout->GetEffect()->GetGradient()->GetEnabled());
  EXPECT_EQ(text->GetFonts()->Find("Text2")->GetFont()->GetColor(), clTeal);
  EXPECT_EQ(text->GetFonts()->Find("TextAbout")->GetEffect()->GetGradient()->GetStyle(),
            gsTopToBottom);
  for (const char* name : {"Ver", "UpdateDate", "Email", "HomePage"}) {
    TAAUserLabel* label = text->GetLabels()->Find(name);
    // Stops here on a missing label, as the next checks dereference it.
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->GetStyle(), lsCustom);
    EXPECT_EQ(label->GetText(), "");
  }
  EXPECT_EQ(text->GetLabels()->Find("Center")->GetStyle(), lsCenter);
  EXPECT_EQ(text->GetLabels()->Find("AppTitle")->GetStyle(), lsAppTitle);
  EXPECT_EQ(box->Label1->GetCaption(), QMSettings::HomePageURL);
  EXPECT_EQ(box->Label1->GetFont()->GetColor(), clBlue);
  EXPECT_EQ(box->Label1->GetFont()->GetStyle(), TFontStyles{fsUnderline});
  EXPECT_EQ(box->Label1->GetCursor(), crHandPoint);
  EXPECT_EQ(box->Button1->GetCaption(), "OK");
  EXPECT_EQ(box->Button1->GetModalResult(), mrOk);
}

TEST_F(QAboutTest, TheCreditsShowTheLibrarysFileVersionOrNone) {
  // The test program that links the units has no version resource of its own.
  EXPECT_EQ(QAbout::LibraryVersion(HInstance), "");
  const auto withVersion = VersionBlock({{"FileVersion", "2.5.0.7"}, {"ProductVersion", "6.0"}});
  const auto withoutKey = VersionBlock({{"ProductVersion", "6.0"}});
  struct TCase {
    const std::vector<Byte>* Block;
    const char* Version;
  };
  // No resource at all, a resource without the key, and one with it: the first two must both give
  // an empty version. ProductVersion in the second shows that no other key is taken instead.
  const TCase cases[] = {{nullptr, ""}, {&withoutKey, ""}, {&withVersion, "2.5.0.7"}};
  for (const TCase& c : cases) {
    // Declared before the box, so it is destroyed after it and the resource stays registered for
    // the box's whole life. It ends with each pass, which leaves the next case only its own block.
    std::unique_ptr<TResourceRegistration> resources;
    if (c.Block)
      resources.reset(new TResourceRegistration(
          HInstance, {{RT_VERSION, MAKEINTRESOURCE(1), c.Block->data(), c.Block->size()}}));
    EXPECT_EQ(QAbout::LibraryVersion(HInstance), c.Version);
    auto box = std::make_unique<TFormAbout>(Application);
    // The box is given no version, so equal text shows that it looked the version up itself.
    EXPECT_EQ(Lines(box->AAScrollText->GetLines()), QAbout::CreditsText(c.Version));
    EXPECT_EQ(box->AAScrollText->GetScrollPos(), 0);
  }
  // A missing resource or key is an ordinary case and must not reach the IDE as an error.
  EXPECT_EQ(Printed(), std::vector<String>{});

  const String credits = QAbout::CreditsText("2.5.0.7");
  // Splitting through TStringList takes the final line break as the end of the last line, not as
  // the start of an empty one, so the last entry is still the spacer line.
  const std::vector<String> lines = [&] {
    std::vector<String> out;
    TStringList list;
    list.SetText(credits);
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
    return out;
  }();
  // Guards the fixed indexes below, which go up to 10, and the separate last line.
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "<Center><TitleAbout>Quillmate For BCB");
  EXPECT_TRUE(lines[1].starts_with("<TextVer>Version 2.5.0.7 ("));
  EXPECT_EQ(lines[2], "<Spc>");
  EXPECT_TRUE(lines[3].starts_with("<Text2>"));
  EXPECT_EQ(lines[5], String("<HomePage><TextAbout>") + QMSettings::HomePageURL);
  EXPECT_EQ(lines[7], String("<Email><TextAbout>Support: ") + QMSettings::SupportEmail);
  EXPECT_EQ(lines[9], "<Title1>Credits:");
  EXPECT_TRUE(lines[10].starts_with("<Text2>"));
  EXPECT_EQ(lines.back(), "<Spc>");
  EXPECT_TRUE(credits.ends_with("<Spc>\r\n"));
}

TEST_F(QAboutTest, TheLinkOpensTheHomePage) {
  auto box = std::make_unique<TFormAbout>(Application);
  box->Label1->Click();
  const std::vector<String> calls = ShellCalls();
  ASSERT_EQ(calls.size(), 1u);
  // The match starts at the operation, leaving the window handle before it open. The two empty
  // strings are the parameters and the folder, and 1 is SW_SHOWNORMAL.
  EXPECT_NE(
      calls[0].find(String(", \"Open\", \"") + QMSettings::HomePageURL + "\", \"\", \"\", 1)"),
      String::npos)
      << calls[0];
}

TEST_F(QAboutTest, AboutShowsTheBoxModallyAndFreesIt) {
  // The manager brings the Help menu clicked below. Holding it in the fixture lets TearDown
  // release it even when a check fails.
  Experts = IntfPtr<IOTAWizard>(new TQMExperts);
  QMHostHooks::TScope scope;
  String shown;
  // The menu click does not return while the box is open, so the box has to be worked from inside
  // this hook. Other forms are answered with false, and clicking the button, whose modal result is
  // mrOk, ends the box.
  QMHostHooks::Hooks().ModalStep = [&](TCustomForm* form) {
    auto* box = dynamic_cast<TFormAbout*>(form);
    if (!box) return false;
    shown = box->GetCaption();
    // 300 is ten times the scroll delay of 30 set in the layout, enough for the position to leave
    // 0.
    Application->AdvanceClock(300);  // the credits scroll while the box is shown
    EXPECT_GT(box->AAScrollText->GetScrollPos(), 0);
    box->Button1->Click();
    return true;
  };
  QMExperts::GlobalExperts->GetActionManager()->GetHelpMenu()->Find("About...")->Click();
  // The caption is still empty if the hook never met the box, so this also proves that it was
  // shown.
  EXPECT_EQ(shown, "About Quillmate");
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    EXPECT_NE(Screen->GetCustomForm(i)->ClassName(), "TFormAbout");
}

// ---------------------------------------------------------------------------------------------
TEST_F(QAboutTest, TheLogoGoesOnAVisibleSplashWindowCentred) {
  struct TCase {
    int SplashWidth;
    // The expected value is (width - 96) / 2 in integer division, which drops the fraction towards
    // zero: 305 / 2 gives 152, -46 / 2 gives -23, and -1 / 2 gives 0 where rounding down would
    // give -1.
    int Left;
  };
  // The logo is 96 pixels wide; a narrower window cuts it off on both sides equally.
  const TCase cases[] = {{400, 152}, {401, 152}, {50, -23}, {95, 0}};
  for (const TCase& c : cases) {
    // Width and visibility have to be set before Initialize, which places the logo according to
    // them.
    Splash()->SetWidth(c.SplashWidth);
    Splash()->Show();
    QMSplash::Initialize();
    TRxGIFAnimator* logo = QMSplash::QMSplashExpert->GetLogo();
    ASSERT_NE(logo, nullptr);
    // The window is both owner and parent, so after Finalize the logo must be gone from its
    // components as well as from its controls.
    EXPECT_EQ(logo->GetOwner(), Splash());
    EXPECT_EQ(logo->GetParent(), Splash());
    EXPECT_EQ(logo->GetLeft(), c.Left) << c.SplashWidth;
    EXPECT_EQ(logo->GetTop(), 50);
    EXPECT_TRUE(logo->GetAnimate());
    EXPECT_TRUE(logo->GetVisible());
    EXPECT_EQ(logo->GetImage()->GetWidth(), 96);
    // With a single frame, the animation switched on above would show nothing moving.
    EXPECT_GT(logo->GetImage()->GetCount(), 1);
    // Unloading while the splash window stays takes the logo off it.
    QMSplash::Finalize();
    EXPECT_EQ(Splash()->GetControlCount(), 0);
    EXPECT_EQ(Splash()->GetComponentCount(), 0);
  }
}

TEST_F(QAboutTest, WithoutAVisibleSplashWindowNoLogoIsPlaced) {
  Splash()->Hide();
  QMSplash::Initialize();
  ASSERT_NE(QMSplash::QMSplashExpert, nullptr);
  // The splash expert itself exists either way; only its logo is missing.
  EXPECT_EQ(QMSplash::QMSplashExpert->GetLogo(), nullptr);
  QMSplash::Finalize();
  // A splash window under another name is not the IDE's splash window.
  Splash()->SetName("OtherSplash");
  // Shown this time, so the name alone can be the reason that no logo appears.
  Splash()->Show();
  QMSplash::Initialize();
  EXPECT_EQ(QMSplash::QMSplashExpert->GetLogo(), nullptr);
  EXPECT_EQ(Splash()->GetComponentCount(), 0);
  QMSplash::Finalize();
  Splash()->SetName("SplashScreen");
}

TEST_F(QAboutTest, ALogoThatWentWithItsWindowIsForgotten) {
  Splash()->Show();
  QMSplash::Initialize();
  ASSERT_NE(QMSplash::QMSplashExpert->GetLogo(), nullptr);
  // The IDE frees what its splash window owns when it closes the window.
  Splash()->DestroyComponents();
  // The window freed the logo, not the expert, so the expert's pointer must have been cleared or
  // it would dangle.
  EXPECT_EQ(QMSplash::QMSplashExpert->GetLogo(), nullptr);
  // Must cope with the logo already gone, without freeing it a second time.
  QMSplash::Finalize();
}
}  // namespace
