// The assertions of the access layer as its tests read them.
#pragma once

#include "rtl/System.h"

// The text of the assertion of unit QMOTALib that `op` fails, without the unit and line the
// message ends with; "" when it fails none, "<unit>" for an assertion of another unit.
template <class F>
String AssertionOf(F&& op) {
  try {
    op();
  } catch (const EAssertionFailed& e) {
    if (e.UnitName() != "QMOTALib") return "<" + e.UnitName() + ">";
    const String& m = e.Message();
    return m.substr(0, m.rfind(" ("));
  }
  return String();
}
