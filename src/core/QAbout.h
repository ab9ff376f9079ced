// Unit QAbout: the about box, with a scrolling credits text that shows the add-in's version, the
// product's home page (also a link below the text) and its support address.
//
// The version is the "FileVersion" of the library's own version resource. A library without a
// version resource, or one without that key, shows an empty version: the box opens all the
// same.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TAAScrollText;
class TButton;
class TLabel;

class TFormAbout : public TForm {
  QM_CLASS(TFormAbout, TForm)
 public:
  // Reads the layout "TFORMABOUT" of the library's resources; its creation handler fills the
  // scrolling text.
  explicit TFormAbout(TComponent* owner);

  // Makes the credits, with the library's version, the scrolling text's whole content and starts
  // it from the beginning.
  void FormCreate(TObject* sender);
  // Opens the home page in the shell ("Open", the box's window as owner, normal window).
  void Label1Click(TObject* sender);

  TAAScrollText* AAScrollText = nullptr;
  TLabel* Label1 = nullptr;
  TButton* Button1 = nullptr;
};

namespace QAbout {
// The global of the about box's unit. The box is always made on demand, so it stays null.
extern TFormAbout* FormAbout;

// The version key read from the library's version resource.
inline constexpr const char* VersionKey = "FileVersion";

// The credits' markup for a version, one line per row, each ending with CR LF: a tag in angle
// brackets picks a named font or alignment of the scrolling text (or a label, which stands for
// its text) and is not shown.
String CreditsText(const String& version);

// The "FileVersion" of the version resource of `module`, or "" when it has no version resource
// or no such key.
String LibraryVersion(HINSTANCE module);
}  // namespace QAbout
