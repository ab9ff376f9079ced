/*
 * Checks an edit's text against regular expressions, both while the user types and as a whole.
 * WndProc shows each WM_CHAR to ProcessInput first, and a refused one never reaches the inherited
 * handling; GetValid judges the complete text on request. Both go through Matches and one engine
 * object, which also serves the setters' trial compilation. The engine keeps just the last pattern
 * it was given, so Matches has to set its own before each search.
 */
#include "core/REEdit.h"

#include "rtl/Classes.h"
#include "thirdparty/RegExpr.h"
#include "vcl/Messages.h"
#include "vcl/QMControlUtils.h"

QM_DEFINE_CLASS(TREEdit, QM_PUBLISHED(TREEdit, Text, GetText, SetText),
                QM_PUBLISHED(TREEdit, Expression, GetExpression, SetExpression),
                QM_PUBLISHED(TREEdit, InputExpression, GetInputExpression, SetInputExpression),
                QM_PUBLISHED_READONLY(TREEdit, Valid, GetValid),
                QM_PUBLISHED(TREEdit, ErrorMessage, GetErrorMessage, SetErrorMessage),
                QM_PUBLISHED_DEFAULT(TREEdit, CanEmpty, GetCanEmpty, SetCanEmpty, true),
                QM_PUBLISHED_READONLY(TREEdit, Empty, GetEmpty),
                QM_PUBLISHED_DEFAULT(TREEdit, EditAlign, GetEditAlign, SetAlign, eaLeft))

namespace {
constexpr unsigned Space = 0x20;
// Ctrl+Backspace arrives as this character, which lies above the other control codes and needs its
// own test.
constexpr unsigned Delete = 0x7F;

bool IsControlCharacter(unsigned code) {
  return code < Space || code == Delete;
}
}  // namespace

TREEdit::TREEdit(TComponent* owner) : TCustomEdit(owner), FRegExpr(std::make_unique<TRegExpr>()) {}

// Defined here, where TRegExpr is a complete type: the header only declares it, and the unique_ptr
// must be able to delete it.
TREEdit::~TREEdit() = default;

bool TREEdit::IsExprValid(const String& pattern) {
  if (pattern.empty()) return false;
  try {
    FRegExpr->SetExpression(pattern);
    FRegExpr->Compile();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

void TREEdit::SetExpression(const String& pattern) {
  if (pattern == FExpression) return;
  // The empty pattern is let past first, because IsExprValid answers false for it although here it
  // means "no expression".
  if (!pattern.empty() && !IsExprValid(pattern)) throw Exception(REEdit::SInvalidExpression);
  FExpression = pattern;
}

void TREEdit::SetInputExpression(const String& pattern) {
  if (pattern == FInputExpression) return;
  if (!pattern.empty() && !IsExprValid(pattern)) throw Exception(REEdit::SInvalidInputExpression);
  FInputExpression = pattern;
}

void TREEdit::SetAlign(TEditAlign value) {
  if (value == FEditAlign) return;
  // Stored before the window is made anew, since CreateParams reads the field during that
  // creation.
  FEditAlign = value;
  RecreateWnd();
}

void TREEdit::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  if (FEditAlign == eaRight) params.Style |= ES_RIGHT;
}

bool TREEdit::GetValid() {
  const String text = GetText();
  // CanEmpty lifts this one test only: an empty text still has to match Expression, so "^\d+$"
  // makes it invalid even when CanEmpty is true.
  if (!FCanEmpty && text.empty()) return false;
  if (FExpression.empty()) return true;
  // A text the engine cannot take (longer than it searches) is not valid; no error escapes.
  return Matches(FExpression, text);
}

bool TREEdit::Matches(const String& pattern, const String& text) {
  try {
    FRegExpr->SetExpression(pattern);
    return FRegExpr->Exec(text);
  } catch (const ERegExpr&) {
    return false;
  }
}

bool TREEdit::ProcessInput(TMessage& message) {
  const auto code = static_cast<unsigned>(message.WParam);
  if (IsControlCharacter(code)) return true;
  if (GetSelLength() > 0) ClearSelection();
  // A WParam above 255 is a code point; below, one byte of the text being typed.
  const String typed =
      code > 0xFF ? QMControlUtils::Utf8(code) : String(1, static_cast<char>(code));
  // The text is read after the selection has gone: with "abc", "bc" selected and "x" typed, "ax"
  // is tested.
  if (FInputExpression.empty() || Matches(FInputExpression, GetText() + typed)) return true;
  message.Result = 0;
  return false;
}

void TREEdit::WndProc(TMessage& message) {
  if (message.Msg == WM_CHAR && !ProcessInput(message)) return;
  TCustomEdit::WndProc(message);
}

namespace REEdit {
void Register() {
  Classes::RegisterClass(TREEdit::StaticClass());
}

void Initialize() {
  Classes::RegisterClass(TREEdit::StaticClass());
}

void Finalize() {
  Classes::UnRegisterClass(TREEdit::StaticClass());
}
}  // namespace REEdit
