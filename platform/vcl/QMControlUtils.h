// Small helpers shared by the model's standard and common controls (StdCtrls, ComCtrls,
// Buttons, the panels of ExtCtrls). Not a unit of the class library.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"

#include <vector>

namespace QMControlUtils {
// The component is being read from a layout (its properties may come in any order, its form's
// fields are not bound yet) / is being destroyed (it runs no events).
inline bool IsLoading(const TComponent* c) {
  return c->GetComponentState().Contains(csLoading);
}
inline bool IsDestroying(const TComponent* c) {
  return c->GetComponentState().Contains(csDestroying);
}

// An event handler whose object is a component being destroyed must not run: by then the
// derived part of that object (a form whose controls are freed by its base destructor) is gone.
bool HandlerAlive(const TMethod& handler);

// The UTF-8 bytes of a code point (U+FFFD for one beyond U+10FFFF or a surrogate).
String Utf8(unsigned codePoint);
// The lines of a text broken at CR LF, CR or LF; "" gives no line, a final break no empty line.
std::vector<String> SplitLines(const String& text);
// Compares ignoring the case of ASCII letters, then, for texts equal so, bytewise: negative,
// zero or positive.
int CompareText(const String& a, const String& b);
// Compares as the list controls of the model sort: ignoring case first, then, between texts
// that differ only in case, lower case first (the order of the system's word sort).
int CompareNatural(const String& a, const String& b);
// One "%d" of `format` replaced by `value`.
String Format1(const char* format, int value);
}  // namespace QMControlUtils
