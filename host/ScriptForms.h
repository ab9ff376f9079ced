// What the script runner does with the controls of a form: the dialog steps `check` and
// `select`, and the printout of `print form` (and of the dialog step `print`).
//
// Controls are found by component name among the form's components (then below them: the
// controls of a form embedded in it, such as a settings page). The steps act as the user
// does: `check` clicks a check box (or the check box a control owns as its caption, such as a
// check group box's), or a list view row's check box, when its state differs;
// `select` clicks a list view row, a list box item, a tree view node, or a tab of a tab or page
// control, and picks a combo box item. A row, item or tab is given by its index from 0 or by its
// caption (exactly); a tree node by its absolute index from 0 or by the captions of its path
// from the top level, joined by '|' ("Favorites|Tools").
// Misuse (no such control, a control of another kind, a row that does not exist, a hidden or
// disabled control) raises EScriptError with the reason.
//
// `print form` prints the form, then each of its controls, depth first in the parent's Controls
// order (a page control's pages in page order), indented two blanks per level:
//   form <class> "<caption>" visible|hidden
//   <name> <class> ["<caption>"] enabled|disabled visible|hidden [checked|unchecked]
//       [text="<text>"] [hotkey="<shortcut>"] [page="<caption>"|page=none] [tab=<index>]
//       [items=<count> index=<index>]
// and below a list view or list box one line per row:
//   row <index> [[x]|[ ]] "<caption>"[ | <sub-item>...] [selected]
// and below a string grid one line per row, header rows included, a check box cell as its state:
//   row <index> "<cell>"|[x]|[ ] | ... [current col=<index>]
// and below a tree view one line per node, depth first, indented two more blanks per level:
//   node "<text>" image=<index> [expanded] [selected]
// and below a control that publishes its text as Lines (a scrolling text, say) one per line:
//   line <index> "<text>"
// Captions are shown for controls whose caption is their text (not for edits and combo boxes,
// whose text is shown as text=); checked/unchecked only for check boxes and radio buttons.
#pragma once

#include "rtl/System.h"

#include <vector>

class TComponent;
class TCustomForm;

namespace ScriptForms {
// The first of the screen's forms, front to back, of that class name (ignoring case), or null.
TCustomForm* FindForm(const String& className);
// The lines of the printout.
std::vector<String> Describe(TCustomForm* form);
// `check NAME on|off` (a check box) and `check NAME ROW on|off` (a list view's row).
void Check(TCustomForm* form, const std::vector<String>& args);
// `select NAME ROW`.
void Select(TCustomForm* form, const String& name, const String& row);
// `edit NAME TEXT`: the tree's in-place edit in progress gets TEXT and ends as Enter ends it.
void EndEdit(TCustomForm* form, const String& name, const String& text);
// `drag NAME FROM TO`: a left press on the tree's node FROM, the mouse moved onto node TO, and
// the button released there (the drop happens when the tree accepts it).
void Drag(TCustomForm* form, const String& name, const String& from, const String& to);
// The component a dialog step names: the form itself by its own name, else the form's component
// of that name, else the first of that name found depth first below the components the form
// owns (the controls of a form embedded in the dialog, such as a settings page owned by a tab
// sheet); null when there is none. Names compare ignoring case.
TComponent* FindComponent(TCustomForm* form, const String& name);
}  // namespace ScriptForms
