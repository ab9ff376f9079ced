// Unit REEdit: TREEdit, a single-line edit that checks its text against regular expressions.
//
// Two expressions, both checked when they are set (a pattern that does not compile is refused):
// InputExpression filters typing: a printable character is refused when the text with that
// character appended at its end holds no match of it; Expression is what Valid checks the whole
// text against (the check that guards a dialog's OK). Matching follows the regular-expression
// engine (TRegExpr): a match anywhere in the text counts unless the pattern is anchored.
//
// Control characters (backspace, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, ...) reach the edit untouched,
// before anything else: copying a selection copies it, pasting pastes whatever the clipboard
// holds (Valid is what checks the result). For a printable character, a selection is deleted
// first, then the character is checked, so a refused character still removes the selection.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"
#include "vcl/StdCtrls.h"

#include <memory>

class TRegExpr;

QM_ENUM(TEditAlign, eaLeft, eaRight)

class TREEdit : public TCustomEdit {
  QM_CLASS(TREEdit, TCustomEdit)
 public:
  explicit TREEdit(TComponent* owner);
  ~TREEdit() override;

  // False for an empty text while CanEmpty is false; otherwise true without Expression, else
  // whether the text holds a match of Expression (compiled anew for each call). A text the
  // engine cannot search (longer than TRegExpr::MaxInputLength bytes) is not valid; nothing
  // raises.
  bool GetValid();
  bool GetEmpty() const { return GetText().empty(); }

  const String& GetExpression() const noexcept { return FExpression; }
  // A new pattern: refused with Exception "Invalid regular expression" (the old one kept) when
  // it is not empty and does not compile; the empty text clears the expression.
  void SetExpression(const String& pattern);
  const String& GetInputExpression() const noexcept { return FInputExpression; }
  // The same, with Exception "Invalid input regular expression".
  void SetInputExpression(const String& pattern);
  // Stored and published; the control does not show it.
  const String& GetErrorMessage() const noexcept { return FErrorMessage; }
  void SetErrorMessage(const String& message) { FErrorMessage = message; }
  bool GetCanEmpty() const noexcept { return FCanEmpty; }
  void SetCanEmpty(bool value) noexcept { FCanEmpty = value; }
  TEditAlign GetEditAlign() const noexcept { return FEditAlign; }
  // A change makes the window anew (the right alignment is a style of its creation).
  void SetAlign(TEditAlign value);

  // False for the empty pattern; otherwise whether it compiles (the engine's error is
  // swallowed). The engine keeps the pattern.
  bool IsExprValid(const String& pattern);
  // One typed character (WM_CHAR): answers whether the edit may handle it as usual; a refused
  // character gets Result 0 and is typed nowhere (see the unit's notes).
  bool ProcessInput(TMessage& message);

  void WndProc(TMessage& message) override;

 protected:
  // Adds ES_RIGHT for eaRight.
  void CreateParams(TCreateParams& params) override;

 private:
  // Whether `text` holds a match of `pattern`; a text the engine cannot search counts as none.
  bool Matches(const String& pattern, const String& text);
  std::unique_ptr<TRegExpr> FRegExpr;
  String FExpression;
  String FInputExpression;
  String FErrorMessage;
  bool FCanEmpty = true;
  TEditAlign FEditAlign = eaLeft;
};

namespace REEdit {
inline constexpr const char* SInvalidExpression = "Invalid regular expression";
inline constexpr const char* SInvalidInputExpression = "Invalid input regular expression";
// The component palette page the control is installed on.
inline constexpr const char* PalettePage = "Brandholt";
// Installs the control for a designer: its class becomes known to the component stream reader.
// The add-in does not call it; its unit initialization registers the class (below).
void Register();
// The unit's initialization registers TREEdit with the component stream reader; the
// finalization takes it out again before the library goes.
void Initialize();
void Finalize();
}  // namespace REEdit
