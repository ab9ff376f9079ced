// Unit QMUILib: small routines on the class library's menus, action lists, memos and forms, with
// which the core and the features find IDE objects by component name and embed a form in another
// control. They keep no state. Names are compared exactly (case-sensitive); "nothing" is a null
// pointer.
#pragma once

#include "rtl/System.h"
#include "vcl/Controls.h"

class TCustomAction;
class TCustomActionList;
class TForm;
class TMemo;
class TMenu;
class TMenuItem;
class TWinControl;

namespace QMUILib {
// Deletes the memo's selection, inserts `text` at the caret and puts the caret directly behind
// the inserted text. Positions count bytes, a line break as its two bytes CR LF.
void InsertTextToMemo(TMemo* memo, const String& text);

// When `parent` has no direct child named `name`: a new separator (caption "-") owned by the
// parent, named `name`, appended as the parent's last child. Otherwise null, and nothing is
// added. (The name is spelled as the add-in has always called it.)
TMenuItem* AddSepeartorToMenu(TMenuItem* parent, const String& name);

// The first of the screen's forms, front to back, that is of class `formClass` or derives from
// it; null if none.
TForm* FindFormByClass(TClass formClass);

// Embeds `form` in `container`: the form loses its border and border icons and becomes the
// container's child, aligned by `align`, or, for alNone, moved by the container's client origin.
// Its auto-scroll setting is kept and its Visible becomes `visible`. The container does not
// realign while the form is placed, and realigns again also when placing raised.
void MergeForm(TWinControl* container, TForm* form, TAlign align, bool visible);

// The first top-level item of the menu named `name`; null when the menu is null or has none.
TMenuItem* GetMenuItemByName(TMenu* menu, const String& name);
// The first direct child of the item named `name` (one level only); null when the item is null
// or has none.
TMenuItem* GetMenuItemByName(TMenuItem* item, const String& name);
// The first top-level item of the menu whose Tag is `tag`; null when the menu is null or has
// none.
TMenuItem* GetMenuItemByTag(TMenu* menu, int tag);

// The first action of the list, in list order, whose component name is `name` exactly. Null when
// there is none, when that action is not a custom action (one with caption, shortcut and the
// other action properties) and, since the list must exist, for a null list.
TCustomAction* GetActionByName(TCustomActionList* list, const String& name);
}  // namespace QMUILib
