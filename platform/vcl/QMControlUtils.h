// Small helpers shared by the model's standard and common controls (StdCtrls, ComCtrls,
// Buttons, the panels of ExtCtrls). Not a unit of the class library.
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "vcl/Controls.h"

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

// Offers a dialog key (Enter, Escape) that a control did not use to the controls of its form,
// as CM_DIALOGKEY with the key in WParam, depth first in Controls order, until one answers a
// non-zero Result (a Default or Cancel button clicks). True when one took it.
bool SendDialogKey(TControl* from, Word key, LPARAM keyData);

// The UTF-8 bytes of a code point (U+FFFD for one beyond U+10FFFF or a surrogate).
String Utf8(unsigned codePoint);
// The lines of a text broken at CR LF, CR or LF; "" gives no line, a final break no empty line.
std::vector<String> SplitLines(const String& text);

// A stable merge sort of `items` by `less`, which may be a handler of the program: whatever it
// answers (an order that is no order at all included) the sort stays inside the vector and ends;
// when it raises, `items` is left as it was.
template <class T, class Less>
void StableSort(std::vector<T>& items, Less less) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<T> a = items;
  std::vector<T> b(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = lo + width < n ? lo + width : n;
      const std::size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) b[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
      while (i < mid) b[k++] = a[i++];
      while (j < hi) b[k++] = a[j++];
    }
    a.swap(b);
  }
  items.swap(a);
}
}  // namespace QMControlUtils
