// Unit QMSwapEquation: the tool expert that exchanges the two sides of assignments in the code
// editor, ‹x = y;› becoming ‹y = x;›, on every line of the editor's selection or, with nothing
// (or only blanks) selected, on the caret's line.
//
// The core reaches the expert only through the tool-expert registry and the framework's
// interfaces; the command runs from the expert's own action. The expert has no settings of its
// own: its registry section holds the base values "Active" and "ShortCut" (0, no shortcut, by
// default).
#pragma once

#include "core/QMExpert.h"
#include "rtl/System.h"

class TObject;

class TQMSwapEquExpert : public TCustomQMExpert {
  QM_CLASS(TQMSwapEquExpert, TCustomQMExpert)
 public:
  // The base creates the action in the IDE's main action list; this gives it its caption, name,
  // hint and both handlers.
  TQMSwapEquExpert();

  String GetRegPath() override;
  String GetIDString() override;
  String GetName() override;
  String GetIconResID() override;

  // The command: swaps the sides on each selected line, or on the caret's line, of the editor in
  // front. Each line is written back even when it did not change; all of them in one edit, so
  // one undo takes the command back.
  void OnExecute(TObject* sender);
  // Enabled exactly while a source editor with at least one view is current, the expert is
  // active and the current file is not a form file (QMOTALib::IsForm: ".dfm" in any case).
  void OnUpdate(TObject* sender);

  // `line` with the two sides of its assignment exchanged, or `line` unchanged when it holds no
  // complete assignment. The left side runs from the first token that is not junk to the last
  // token before the first single "=" (so ‹if (a == b) x = y;› gives ‹y = if (a == b) x;›); the
  // right side from the first token after the "=" to the last before a ";" or the line's end.
  // What stands before the left side, between the sides and behind the right side stays where
  // it is, and the result has the line's length. A line whose left or right side is empty
  // (‹= y;›, ‹x = ;›) and a line without a single "=" (‹x == y;›, ‹a /= b;›, ‹x += y;›) come
  // back unchanged; so does a line the tokenizer cannot read (an unknown character before the
  // sides end).
  static String SwapEquation(const String& line);

 protected:
  ~TQMSwapEquExpert() override = default;
};

namespace QMSwapEquation {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallSwapEqu";
inline constexpr const char* RegSection = "SwapEquExpert";
inline constexpr const char* IDString = "Quillmate.SwapEquExpert";
inline constexpr const char* DisplayName = "Swap Equation Expert";
inline constexpr const char* ActionCaption = "Swap Equation";
inline constexpr const char* ActionName = "SwapEquAction";
inline constexpr const char* ActionHint = "Swap Equation Expert";
inline constexpr const char* IconResID = "IDI_SwapEquation";

// The unit's initialization: when the install switch reads true, the expert is made and
// registered with the tool experts. The finalization has nothing of its own to do (the
// registry releases the expert).
void Initialize();
void Finalize();
}  // namespace QMSwapEquation
