/*
 * Fills the about box when its form is created and opens the home page when the link is clicked.
 * The creation handler finds the module that holds the form's class, reads the version from that
 * module's resource, builds the credits markup around it and hands the text to the scrolling
 * control. A version that cannot be read becomes an empty string, so the box still opens.
 */
#include "core/QAbout.h"

#include "core/QMBuild.h"
#include "ideaccess/VersionInfo.h"
#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "thirdparty/AAFont.h"
#include "vcl/StdCtrls.h"
#include "win/ShellApi.h"
#include "win/Windows.h"

QM_DEFINE_CLASS(TFormAbout, QM_PUBLISHED_METHOD(TFormAbout, FormCreate),
                QM_PUBLISHED_METHOD(TFormAbout, Label1Click))

namespace QAbout {
TFormAbout* FormAbout = nullptr;

namespace {
constexpr const char* LineBreak = "\r\n";

// The rows of the credits after the version, as data: the maker's line, then the credited
// persons and component-pack teams.
constexpr const char* MakerLine = "Quillmate is made by Wrenfield Software, 2002-2004";
constexpr const char* AuthorCredit = " (Ada Brandholt)";
constexpr const char* Credits[] = {
    "Ada Brandholt (design and code)",         "The AAFont team (scrolling text)",
    "The RX Library team (animated GIF)",      "The TinyDB team (favorites store)",
    "The TRegExpr team (regular expressions)", "The TMS team (rule grid)",
};
}  // namespace

String CreditsText(const String& version) {
  String text;
  auto line = [&text](const String& row) { text += row + LineBreak; };
  line("<Center><TitleAbout>Quillmate For BCB");
  line("<TextVer>" + SysUtils::Format("Version %s", {version}) + AuthorCredit);
  line("<Spc>");
  line(String("<Text2>") + MakerLine);
  line("<Spc>");
  line(String("<HomePage><TextAbout>") + QMSettings::HomePageURL);
  line("<Spc>");
  line(String("<Email><TextAbout>Support: ") + QMSettings::SupportEmail);
  line("<Spc>");
  line("<Title1>Credits:");
  // Only the first credit carries the "<Text2>" tag; the rows after it are added bare.
  bool first = true;
  for (const char* credit : Credits) {
    line((first ? String("<Text2>") : String()) + credit);
    first = false;
  }
  line("<Spc>");
  return text;
}

// Only failures derived from Exception become an empty version; anything else passes to the
// caller.
String LibraryVersion(HINSTANCE module) {
  // The reader is a local object: it goes on every way out, a failure included.
  try {
    TVersionInfo info(module);
    return info.GetKeyValue(VersionKey);
  } catch (const Exception&) {
    return String();
  }
}
}  // namespace QAbout

TFormAbout::TFormAbout(TComponent* owner) : TForm(owner) {
  InitInheritedComponent({QM_FIELD(AAScrollText), QM_FIELD(Label1), QM_FIELD(Button1)});
}

void TFormAbout::FormCreate(TObject*) {
  // The module is looked up by the form's class, so the version is the library's and not that of
  // the host program.
  const String version = QAbout::LibraryVersion(Windows::FindClassHInstance(StaticClass()));
  // The text must be in place before ReStart, which sets it scrolling from the top.
  AAScrollText->GetLines()->SetText(QAbout::CreditsText(version));
  AAScrollText->ReStart();
}

void TFormAbout::Label1Click(TObject*) {
  ShellApi::ShellExecute(GetHandle(), "Open", QMSettings::HomePageURL, String(), String(),
                         SW_SHOWNORMAL);
}
