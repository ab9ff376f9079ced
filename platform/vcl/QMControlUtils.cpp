/*
 * Passes unused dialog keys through a form's controls, tells whether an event handler may still
 * run, and turns code points and text into UTF-8 bytes and lines. SendDialogKey fills one message
 * and OfferDialogKey carries it down the tree, so the Result of the control asked last decides
 * whether the walk ends.
 */
#include "vcl/QMControlUtils.h"

#include "vcl/Forms.h"

namespace QMControlUtils {

bool HandlerAlive(const TMethod& handler) {
  if (handler.IsEmpty()) return false;
  auto* c = dynamic_cast<TComponent*>(handler.DataObject());
  // An object that is not a TComponent has no destroying state to ask, so its handler counts as
  // alive.
  return !c || !IsDestroying(c);
}

namespace {
bool OfferDialogKey(TWinControl* parent, TMessage& message) {
  // Collected first: a click may change the controls.
  std::vector<TControl*> children;
  for (int i = 0; i < parent->GetControlCount(); ++i) children.push_back(parent->GetControl(i));
  for (TControl* c : children) {
    // A hidden or disabled control is skipped together with everything inside it.
    if (!c->GetVisible() || !c->GetEnabled()) continue;
    message.Result = c->Perform(CM_DIALOGKEY, message.WParam, message.LParam);
    if (message.Result != 0) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && OfferDialogKey(w, message)) return true;
  }
  return false;
}
}  // namespace

bool SendDialogKey(TControl* from, Word key, LPARAM keyData) {
  TCustomForm* form = Forms::GetParentForm(from);
  if (!form) return false;
  TMessage message;
  message.Msg = CM_DIALOGKEY;
  message.WParam = key;
  message.LParam = keyData;
  return OfferDialogKey(form, message);
}

String Utf8(unsigned cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  String s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC gives E2 82 AC: 2, 2 and 0x2C behind the marker bits.
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

std::vector<String> SplitLines(const String& text) {
  std::vector<String> lines;
  String current;
  // Set by a character and cleared by a break, so "a\n" gives one line and "a\n\nb" three.
  bool pending = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(current);
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      current += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(current);
  return lines;
}

}  // namespace QMControlUtils
