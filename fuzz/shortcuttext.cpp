// Arbitrary bytes as a setting's text, read as the add-in reads values from the registry and its
// files: a shortcut's text, an integer (a shortcut's number in the shortcut table, a count), a
// floating-point number and a boolean. No reading may fail other than by its result or its
// conversion error, and what a reading accepts must convert back to the same value.
#include "ideaccess/Qmstrlib.h"

#include "rtl/SysUtils.h"
#include "vcl/Menus.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const String text(reinterpret_cast<const char*>(data), size);

  const TShortCut shortCut = Menus::TextToShortCut(text);
  if (shortCut != 0) {
    const String name = Menus::ShortCutToText(shortCut);
    Check(!name.empty(), "a shortcut read from a text has a text");
    Check(Menus::TextToShortCut(name) == shortCut, "a shortcut's text reads back the same");
  }

  Integer number = 0;
  const bool isNumber = SysUtils::TryStrToInt(text, number);
  Check(SysUtils::StrToIntDef(text, 7) == (isNumber ? number : 7), "StrToIntDef agrees");
  if (isNumber) {
    Check(SysUtils::StrToInt(SysUtils::IntToStr(number)) == number, "an integer reads back");
    (void)Menus::ShortCutToText(static_cast<TShortCut>(number));  // a table line's number
  }
  Check(Qmstrlib::IsInt(text) == (isNumber && text.find('.') == String::npos), "IsInt agrees");

  double value = 0;
  const bool isFloat = SysUtils::TryStrToFloat(text, value);
  if (isFloat) Check(std::isfinite(value), "a float read is finite");
  Check(Qmstrlib::IsFloat(text) == (isFloat && text.find('.') != String::npos), "IsFloat agrees");

  Check(Qmstrlib::BoolToStr(text) == (SysUtils::UpperCase(text) == "TRUE"), "BoolToStr agrees");
  bool flag = false;
  if (SysUtils::TryStrToBool(text, flag))
    Check(SysUtils::StrToBool(text) == flag, "StrToBool agrees");
  return 0;
}
