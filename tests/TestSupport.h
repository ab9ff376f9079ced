// Small helpers shared by the test suites.
#pragma once

#include "rtl/System.h"

#include <utility>

// The message of the exception of type E that `op` raises, or "" when it raises none.
template <class E = Exception, class F>
String MessageOf(F&& op) {
  try {
    std::forward<F>(op)();
  } catch (const E& e) {
    return e.Message();
  }
  return String();
}
