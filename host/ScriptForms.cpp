/*
 * Drives and prints the controls of a form for the script runner. An acting step resolves a
 * component name to a control that is showing and enabled, then turns the row, node or tab
 * argument into an index or object. For list views, list boxes, trees and tabs that becomes a
 * client point which receives mouse messages, so the control reacts through its own message
 * handling. The printout is a separate recursive walk that appends finished lines to one shared
 * vector, indenting deeper at each level. Misuse ends in Fail, whose exception abandons the step,
 * and nothing is remembered between calls.
 */
#include "ScriptForms.h"

#include "Script.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "thirdparty/AdvGrid.h"
#include "vcl/ComCtrls.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"

#include <functional>

using namespace SysUtils;

namespace {
String Quoted(const String& text) {
  return "\"" + text + "\"";
}

// Being noreturn, it lets functions with a result, such as RowIndex and OnOff, end in a call to it
// without a return statement.
[[noreturn]] void Fail(const String& reason) {
  throw EScriptError(reason);
}

TComponent* FindOwned(const TComponent* owner, const String& name) {
  // The direct components of an owner are tried before any descent, so a name found here wins over
  // the same name further down.
  if (TComponent* found = owner->FindComponent(name)) return found;
  for (int i = 0; i < owner->GetComponentCount(); ++i)
    if (TComponent* found = FindOwned(owner->GetComponent(i), name)) return found;
  return nullptr;
}

// A control of the form by name, visible and enabled, as the user can reach it.
TControl* UsableControl(TCustomForm* form, const String& name) {
  // The cast also turns a component that is no control, such as a menu item, into null, so it gets
  // the same message as an unknown name.
  auto* control = dynamic_cast<TControl*>(ScriptForms::FindComponent(form, name));
  if (!control) Fail("the form has no control \"" + name + "\"");
  // Showing, unlike GetVisible, also depends on the parents, so a visible control on a page that
  // is not shown is refused as hidden. A control both hidden and disabled is reported as hidden.
  if (!control->Showing() || !control->GetEnabled())
    Fail("control \"" + name + "\" is " + (control->Showing() ? "disabled" : "hidden"));
  return control;
}

// An index from 0, or the position of the caption among `count` captions.
int RowIndex(const String& row, int count, const std::function<String(int)>& caption,
             const String& name) {
  int index = -1;
  // A row that reads as a number is taken as an index and nothing else: with 3 rows, "5" fails
  // even if some row has the caption "5". Such a row has to be given by its position.
  if (TryStrToInt(row, index)) {
    if (index < 0 || index >= count)
      Fail("\"" + name + "\" has no row " + row + " (" + IntToStr(count) + " rows)");
    return index;
  }
  // The comparison is exact, case included, and the first of several equal captions wins.
  for (int i = 0; i < count; ++i)
    if (caption(i) == row) return i;
  Fail("\"" + name + "\" has no row \"" + row + "\"");
}

bool OnOff(const String& word) {
  if (SameText(word, "on")) return true;
  if (SameText(word, "off")) return false;
  Fail("\"" + word + "\" is neither on nor off");
}

// The check box a `check NAME on|off` clicks: the control itself when it is a check box or a
// radio button, else the check box it owns and holds as a child (a group box whose caption is a
// check box), or null.
TButtonControl* CheckBoxOf(TControl* control) {
  if (dynamic_cast<TCustomCheckBox*>(control) || dynamic_cast<TRadioButton*>(control))
    return static_cast<TButtonControl*>(control);
  auto* container = dynamic_cast<TWinControl*>(control);
  if (!container) return nullptr;
  // A group box can hold ordinary check boxes too. Those placed on it by a form are owned by the
  // form, so the owner test tells the caption's check box from them.
  for (int i = 0; i < container->GetControlCount(); ++i) {
    auto* box = dynamic_cast<TCustomCheckBox*>(container->GetControl(i));
    if (box && box->GetOwner() == control) return box;
  }
  return nullptr;
}

// A left click at a client point of the control.
void ClickAt(TControl* control, int x, int y) {
  // The messages go straight to the control without any hit test, so the point must already be in
  // its own client coordinates. The release carries no button flag because no button is down any
  // more.
  control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
  control->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
}

int ListViewRow(TCustomListView* list, const String& row, const String& name) {
  return RowIndex(
      row, list->GetItems()->GetCount(),
      [list](int i) { return list->GetItems()->GetItem(i)->GetCaption(); }, name);
}

// The point of a row: its check box, or its text beyond the check box.
TPoint RowPoint(TListItem* item, bool checkBox) {
  // Scrolling comes first because the rectangle depends on the scroll position. For a rectangle
  // with Left 0, Top 34 and Bottom 51 the point is y = 42, with x = 8 on the check box, 20 for the
  // text beside a check box, or 4 in a list without check boxes.
  item->MakeVisible(false);
  const TRect rect = item->DisplayRect();
  const int y = (rect.Top + rect.Bottom) / 2;
  const bool hasCheckBox = item->GetListView()->GetCheckboxes();
  return {rect.Left + (checkBox ? 8 : hasCheckBox ? 20 : 4), y};
}

// A tree's node by absolute index or by caption path "A|B|C".
TTreeNode* TreeNode(TCustomTreeView* tree, const String& path, const String& name) {
  TTreeNodes* nodes = tree->GetItems();
  int index = -1;
  // As with rows, a number is an absolute index over all nodes, so a top-level node whose caption
  // is a number cannot be reached by that caption alone.
  if (TryStrToInt(path, index)) {
    if (index < 0 || index >= nodes->GetCount())
      Fail("\"" + name + "\" has no node " + path + " (" + IntToStr(nodes->GetCount()) +
           " nodes)");
    return nodes->GetItem(index);
  }
  TTreeNode* node = nullptr;
  std::size_t start = 0;
  // Each pass matches one caption among the children of the node found so far, or among the roots
  // at first. "A|B" has its bar at 1, so "A" is sought among the roots, then start becomes 2 and
  // "B" is sought below A. The first sibling that matches is kept without backtracking: with two
  // roots "A", only the first one's children are searched.
  for (;;) {
    const std::size_t bar = path.find('|', start);
    const String caption = path.substr(start, bar == String::npos ? String::npos : bar - start);
    TTreeNode* found = nullptr;
    const int count = node ? node->GetCount() : nodes->GetRootCount();
    for (int i = 0; i < count && !found; ++i) {
      TTreeNode* child = node ? node->GetItem(i) : nodes->GetRoot(i);
      if (child->GetText() == caption) found = child;
    }
    if (!found) Fail("\"" + name + "\" has no node \"" + path + "\"");
    node = found;
    if (bar == String::npos) return node;
    start = bar + 1;
  }
}

// The point of a node's text, the node made visible first.
TPoint NodePoint(TTreeNode* node) {
  // Both calls can scroll the tree, so they must precede DisplayRect, and a point taken earlier
  // for another node may no longer lie on it. Passing true asks for the text's rectangle alone, so
  // the point misses the expand button and the image.
  node->MakeVisible();
  node->GetTreeView()->SetTopItem(node);
  const TRect rect = node->DisplayRect(true);
  return {rect.Left + 2, (rect.Top + rect.Bottom) / 2};
}

TCustomTreeView* UsableTree(TCustomForm* form, const String& name) {
  auto* tree = dynamic_cast<TCustomTreeView*>(UsableControl(form, name));
  if (!tree) Fail("\"" + name + "\" is no tree view");
  return tree;
}

void DescribeNodes(TTreeNode* node, const String& indent, std::vector<String>& lines) {
  lines.push_back(indent + "node " + Quoted(node->GetText()) +
                  " image=" + IntToStr(node->GetImageIndex()) +
                  (node->GetExpanded() ? " expanded" : "") +
                  (node->GetSelected() ? " selected" : ""));
  // Children are listed whether or not the node is expanded; the expanded mark is what tells the
  // two cases apart.
  for (int i = 0; i < node->GetCount(); ++i)
    DescribeNodes(node->GetItem(i), indent + "  ", lines);
}

// Builds the part of a control's line after its visibility. The order of the tests fixes the order
// of the fields, which expectations in scripts may depend on.
String Extras(TControl* control) {
  String out;
  if (auto* box = dynamic_cast<TCustomCheckBox*>(control))
    out += box->GetChecked() ? " checked" : " unchecked";
  else if (auto* radio = dynamic_cast<TRadioButton*>(control))
    out += radio->GetChecked() ? " checked" : " unchecked";
  if (dynamic_cast<TCustomEdit*>(control)) out += " text=" + Quoted(control->GetText());
  if (auto* combo = dynamic_cast<TCustomComboBox*>(control))
    out += " text=" + Quoted(combo->GetText()) +
           " items=" + IntToStr(combo->GetItems()->GetCount()) +
           " index=" + IntToStr(combo->GetItemIndex());
  if (auto* hotKey = dynamic_cast<THotKey*>(control))
    out += " hotkey=" + Quoted(Menus::ShortCutToText(hotKey->GetHotKey()));
  // A page control is itself a tab control, so it has to be tested first; otherwise it would print
  // a tab number instead of its page's caption.
  if (auto* pages = dynamic_cast<TPageControl*>(control))
    out += pages->GetActivePage() ? " page=" + Quoted(pages->GetActivePage()->GetCaption())
                                  : String(" page=none");
  else if (auto* tabs = dynamic_cast<TCustomTabControl*>(control))
    out += " tab=" + IntToStr(tabs->GetTabIndex());
  return out;
}

bool ShowsCaption(TControl* control) {
  return !dynamic_cast<TCustomEdit*>(control) && !dynamic_cast<TCustomComboBox*>(control) &&
         !dynamic_cast<THotKey*>(control) && !control->GetText().empty();
}

// Adds the lines below a control's own line; a control of none of these kinds adds nothing. The
// published Lines are handled apart from the chain of kinds, so a control may give both.
void DescribeRows(TControl* control, const String& indent, std::vector<String>& lines) {
  // A control that publishes its text as Lines (other than an edit, whose text is shown
  // already): one line of it per printed line.
  if (!dynamic_cast<TCustomEdit*>(control) && TypInfo::IsPublishedProp(control, "Lines")) {
    // The property is looked up by name at run time, so the check that it is published has to come
    // first. The cast skips a Lines property that holds something other than a string list.
    if (auto* text = dynamic_cast<TStrings*>(TypInfo::GetObjectProp(control, "Lines")))
      for (int i = 0; i < text->GetCount(); ++i)
        lines.push_back(indent + "line " + IntToStr(i) + " " + Quoted(text->Get(i)));
  }
  if (auto* list = dynamic_cast<TCustomListView*>(control)) {
    for (int i = 0; i < list->GetItems()->GetCount(); ++i) {
      TListItem* item = list->GetItems()->GetItem(i);
      String line = indent + "row " + IntToStr(i);
      if (list->GetCheckboxes()) line += item->GetChecked() ? " [x]" : " [ ]";
      line += " " + Quoted(item->GetCaption());
      // Sub-items are printed without quotes, unlike the caption, as in: row 0 [x] "Name" | 12
      // selected
      for (int k = 0; k < item->GetSubItems()->GetCount(); ++k)
        line += " | " + item->GetSubItems()->Get(k);
      if (item->GetSelected()) line += " selected";
      lines.push_back(line);
    }
  } else if (auto* tree = dynamic_cast<TCustomTreeView*>(control)) {
    // Starting from the roots is enough, since DescribeNodes goes down by itself; a loop over all
    // nodes would print the lower ones repeatedly.
    for (int i = 0; i < tree->GetItems()->GetRootCount(); ++i)
      DescribeNodes(tree->GetItems()->GetRoot(i), indent, lines);
  } else if (auto* box = dynamic_cast<TCustomListBox*>(control)) {
    for (int i = 0; i < box->GetItems()->GetCount(); ++i)
      lines.push_back(indent + "row " + IntToStr(i) + " " + Quoted(box->GetItems()->Get(i)) +
                      (box->GetSelected(i) ? " selected" : ""));
  } else if (auto* grid = dynamic_cast<TAdvStringGrid*>(control)) {
    // Every row, header rows included; a check box cell shows its state.
    for (int row = 0; row < grid->GetRowCount(); ++row) {
      String line = indent + "row " + IntToStr(row);
      for (int col = 0; col < grid->GetColCount(); ++col) {
        bool state = false;
        line += col == 0 ? " " : " | ";
        // The result says whether the cell has a check box at all, and state receives its value. A
        // row of two cells can thus read: row 1 [x] | "abc" current col=1
        line += grid->GetCheckBoxState(col, row, state) ? String(state ? "[x]" : "[ ]")
                                                        : Quoted(grid->GetCells(col, row));
      }
      if (row == grid->GetRow()) line += " current col=" + IntToStr(grid->GetCol());
      lines.push_back(line);
    }
  }
}

// A page control's children are its pages, shown in page order; any other control's in its
// Controls order.
std::vector<TControl*> Children(TWinControl* parent) {
  std::vector<TControl*> children;
  // Every page is included, also those whose tab is hidden, so the printout can show more pages
  // than `select` accepts.
  if (auto* pages = dynamic_cast<TPageControl*>(parent))
    for (int i = 0; i < pages->GetPageCount(); ++i) children.push_back(pages->GetPage(i));
  else
    for (int i = 0; i < parent->GetControlCount(); ++i) children.push_back(parent->GetControl(i));
  return children;
}

void DescribeChildren(TWinControl* parent, const String& indent, std::vector<String>& lines) {
  for (TControl* control : Children(parent)) {
    String line = indent + (control->GetName().empty() ? String("(unnamed)") : control->GetName()) +
                  " " + control->ClassName();
    if (ShowsCaption(control)) line += " " + Quoted(control->GetText());
    line += control->GetEnabled() ? " enabled" : " disabled";
    // This is the control's own flag, not whether it can be seen: a control inside a hidden parent
    // can be printed as visible and still be refused as hidden by a step.
    line += control->GetVisible() ? " visible" : " hidden";
    line += Extras(control);
    lines.push_back(line);
    DescribeRows(control, indent + "  ", lines);
    // Rows and child controls share the same indentation, with the rows first.
    if (auto* inner = dynamic_cast<TWinControl*>(control))
      DescribeChildren(inner, indent + "  ", lines);
  }
}
}  // namespace

namespace ScriptForms {

TCustomForm* FindForm(const String& className) {
  for (int i = 0; i < Screen->GetCustomFormCount(); ++i)
    if (SameText(Screen->GetCustomForm(i)->ClassName(), className)) return Screen->GetCustomForm(i);
  return nullptr;
}

std::vector<String> Describe(TCustomForm* form) {
  std::vector<String> lines{"form " + form->ClassName() + " " + Quoted(form->GetCaption()) +
                            (form->GetVisible() ? " visible" : " hidden")};
  DescribeChildren(form, "  ", lines);
  return lines;
}

void Check(TCustomForm* form, const std::vector<String>& args) {
  // Two arguments mean a check box and three a list row; in both cases the last one is the wanted
  // state.
  if (args.size() < 2 || args.size() > 3) Fail("usage: check NAME [ROW] on|off");
  TControl* control = UsableControl(form, args[0]);
  const bool on = OnOff(args.back());
  if (args.size() == 2) {
    TButtonControl* box = CheckBoxOf(control);
    if (!box) Fail("\"" + args[0] + "\" is no check box (give a row for a list)");
    // The box may be a child of the named control, and UsableControl has looked at the enabled
    // state of the named control only.
    if (!box->GetEnabled()) Fail("the check box of \"" + args[0] + "\" is disabled");
    // A click toggles the box, so it is sent only when the state differs; repeating a step then
    // leaves the box as it is.
    if (box->GetChecked() != on) box->Perform(BM_CLICK);
    return;
  }
  auto* list = dynamic_cast<TCustomListView*>(control);
  if (!list || !list->GetCheckboxes()) Fail("\"" + args[0] + "\" is no list with check boxes");
  TListItem* item = list->GetItems()->GetItem(ListViewRow(list, args[1], args[0]));
  // Here too a click would toggle, so a row already in the wanted state is left alone, without a
  // click that could also move the selection.
  if (item->GetChecked() == on) return;
  const TPoint p = RowPoint(item, true);
  ClickAt(list, p.x, p.y);
}

// Finds the kind of control by a chain of casts and clicks the row's point. The page control must
// stay ahead of the general tab control it derives from, or its hidden tabs would be counted.
void Select(TCustomForm* form, const String& name, const String& row) {
  TControl* control = UsableControl(form, name);
  if (auto* list = dynamic_cast<TCustomListView*>(control)) {
    TListItem* item = list->GetItems()->GetItem(ListViewRow(list, row, name));
    const TPoint p = RowPoint(item, false);
    ClickAt(list, p.x, p.y);
  } else if (auto* tree = dynamic_cast<TCustomTreeView*>(control)) {
    const TPoint p = NodePoint(TreeNode(tree, row, name));
    ClickAt(tree, p.x, p.y);
  } else if (auto* pages = dynamic_cast<TPageControl*>(control)) {
    std::vector<TTabSheet*> shown;
    // Positions count the visible tabs only. With pages A, B and C where B's tab is hidden, "1"
    // means C, and "B" fails as a row that does not exist.
    for (int i = 0; i < pages->GetPageCount(); ++i)
      if (pages->GetPage(i)->GetTabVisible()) shown.push_back(pages->GetPage(i));
    const int tab = RowIndex(
        row, static_cast<int>(shown.size()), [&shown](int i) { return shown[i]->GetCaption(); },
        name);
    const TRect rect = pages->TabRect(tab);
    ClickAt(pages, (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
  } else if (auto* tabs = dynamic_cast<TCustomTabControl*>(control)) {
    const int tab = RowIndex(
        row, tabs->GetTabs()->GetCount(), [tabs](int i) { return tabs->GetTabs()->Get(i); }, name);
    const TRect rect = tabs->TabRect(tab);
    ClickAt(tabs, (rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    // A combo box gets the index directly instead of a click at a point, so its list need not be
    // dropped down.
    combo->Select(RowIndex(
        row, combo->GetItems()->GetCount(), [combo](int i) { return combo->GetItems()->Get(i); },
        name));
  } else if (auto* box = dynamic_cast<TCustomListBox*>(control)) {
    const int index = RowIndex(
        row, box->GetItems()->GetCount(), [box](int i) { return box->GetItems()->Get(i); }, name);
    // The item is scrolled to first, because ItemRect depends on the scroll position and the
    // rectangle of an item out of view would put the click outside the box.
    box->SetTopIndex(index);
    const TRect rect = box->ItemRect(index);
    ClickAt(box, rect.Left + 4, (rect.Top + rect.Bottom) / 2);
  } else {
    Fail("\"" + name + "\" has no rows, items or tabs to select");
  }
}
TComponent* FindComponent(TCustomForm* form, const String& name) {
  // Unnamed components have an empty name, so without this test an empty argument could match an
  // unnamed form.
  if (name.empty()) return nullptr;
  if (SameText(name, form->GetName())) return form;
  return FindOwned(form, name);
}

void EndEdit(TCustomForm* form, const String& name, const String& text) {
  TCustomTreeView* tree = UsableTree(form, name);
  // The step finishes an edit but does not start one, so the script has to bring the node into
  // editing beforehand.
  if (!tree->IsEditing()) Fail("\"" + name + "\" is not editing a node");
  tree->SetEditText(text);
  tree->EndEdit(false);
}

void Drag(TCustomForm* form, const String& name, const String& from, const String& to) {
  TCustomTreeView* tree = UsableTree(form, name);
  // Both nodes are resolved before the button goes down, so a wrong path fails without leaving a
  // drag half done.
  TTreeNode* source = TreeNode(tree, from, name);
  TTreeNode* target = TreeNode(tree, to, name);
  const TPoint start = NodePoint(source);
  tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(start.x, start.y));
  // The target's point is taken only after the press, since NodePoint scrolls the tree and would
  // move the source away from under start. From here on start serves just as the origin for
  // passing the threshold.
  const TPoint end = NodePoint(target);
  // The mouse moves past the drag threshold first, as a hand does, then onto the target.
  tree->Perform(WM_MOUSEMOVE, MK_LBUTTON,
                MakeLParam(start.x + Controls::DragThreshold, start.y + Controls::DragThreshold));
  // The move above may not have begun a drag, in which case there is nothing to carry to the
  // target. The release is sent either way, so the press is always matched.
  if (Controls::DragSource() == tree) Controls::DragTo(tree, end.x, end.y);
  tree->Perform(WM_LBUTTONUP, 0, MakeLParam(end.x, end.y));
}
}  // namespace ScriptForms
