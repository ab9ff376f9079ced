/*
 * Drives a tree view and its nodes through gtest: moving, ancestry, deletion, sorting, hit
 * testing, selection, in-place editing and dragging. Most tests start from one small tree built by
 * the fixture and compare its whole structure at once as a string such as R1(A(A1),B),R2. Tests
 * that run a table rebuild that tree for each row that changes it, clearing the old nodes first
 * and then fetching fresh pointers. Selection changes are logged to a shared list, which such
 * tests empty just before the step they check.
 */
#include "vcl/ComCtrls.h"

#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

// Siblings are joined by commas and children follow their node in parentheses, level by level. A
// leaf gets no parentheses and an empty list gives an empty string, so an empty tree reads as "".
String Describe(const std::vector<TTreeNode*>& nodes) {
  String r;
  for (TTreeNode* n : nodes) {
    if (!r.empty()) r += ",";
    r += n->GetText();
    if (n->GetCount() > 0) {
      std::vector<TTreeNode*> children;
      for (int i = 0; i < n->GetCount(); ++i) children.push_back(n->GetItem(i));
      r += "(" + Describe(children) + ")";
    }
  }
  return r;
}

// A tree view, 150 by 100, holding
//   R1
//     A
//       A1
//     B
//   R2
class TreeFixture : public ::testing::Test {
 protected:
  // Runs before each test and again by hand inside some of them. It only adds nodes, so a repeat
  // call needs GetItems()->Clear() first, or the tree would hold ten nodes.
  void SetUp() override {
    tree->SetBounds(0, 0, 150, 100);
    TTreeNodes* items = tree->GetItems();
    r1 = items->AddChild(nullptr, "R1");
    a = items->AddChild(r1, "A");
    a1 = items->AddChild(a, "A1");
    b = items->AddChild(r1, "B");
    r2 = items->AddChild(nullptr, "R2");
    // The "" key lets a table row name the null node. A misspelt name would also read as null,
    // because operator[] inserts a missing key with a null pointer.
    nodes = {{"R1", r1}, {"A", a}, {"A1", a1}, {"B", b}, {"R2", r2}, {"", nullptr}};
    tree->SetOnChange([this](TObject*, TTreeNode* node) {
      changes.push_back(node ? node->GetText() : String("none"));
    });
  }
  String Tree() {
    std::vector<TTreeNode*> roots;
    for (int i = 0; i < tree->GetItems()->GetRootCount(); ++i)
      roots.push_back(tree->GetItems()->GetRoot(i));
    return Describe(roots);
  }

  std::unique_ptr<TTreeView> tree = std::make_unique<TTreeView>(nullptr);
  // Borrowed from the tree, which owns its nodes: these pointers and the map dangle after Clear()
  // until SetUp() assigns them again.
  TTreeNode *r1, *a, *a1, *b, *r2;
  std::map<String, TTreeNode*> nodes;
  std::vector<String> changes;
};

// ---------------------------------------------------------------------------------------------
struct MoveCase {
  const char* node;
  const char* destination;  // "" for null
  TNodeAttachMode mode;
  const char* expected;
};

// Each row starts from R1(A(A1),B),R2. naAdd and naAddFirst place the node last or first among the
// destination's siblings, naAddChild and naAddChildFirst among its children, and naInsert right
// before it. With a null destination the node ends up last at the root level, as "B" with naInsert
// shows. A node takes its subtree along, so A arrives as A(A1).
TEST_F(TreeFixture, MoveToEveryMode) {
  const MoveCase cases[] = {
      {"A", "R2", naAdd, "R1(B),R2,A(A1)"},
      {"A", "R2", naAddFirst, "A(A1),R1(B),R2"},
      {"B", "A", naAddChild, "R1(A(A1,B)),R2"},
      {"B", "A", naAddChildFirst, "R1(A(B,A1)),R2"},
      {"R2", "A1", naInsert, "R1(A(R2,A1),B)"},
      {"B", "A", naInsert, "R1(B,A(A1)),R2"},
      {"B", "", naInsert, "R1(A(A1)),R2,B"},
      {"A", "", naAddChild, "R1(B),R2,A(A1)"},
      {"A", "A1", naAddChild, "R1(A(A1),B),R2"},  // below itself: nothing
      {"A", "A", naAddChild, "R1(A(A1),B),R2"},   // onto itself: nothing
      {"R1", "B", naAdd, "R1(A(A1),B),R2"},       // beside its own child: nothing
  };
  for (const MoveCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.node << " to " << tc.destination << " mode " << tc.mode);
    tree->GetItems()->Clear();
    SetUp();
    // Only the address matters: the moved node must still carry the same data pointer.
    int data = 7;
    nodes[tc.node]->SetData(&data);
    tree->SetSelected(nodes[tc.node]);
    changes.clear();
    nodes[tc.node]->MoveTo(nodes[tc.destination], tc.mode);
    EXPECT_EQ(Tree(), tc.expected);
    // The count covers nodes at all levels, so a move that lost or duplicated one would show here.
    EXPECT_EQ(tree->GetItems()->GetCount(), 5);
    EXPECT_EQ(nodes[tc.node]->GetData(), &data);
    EXPECT_EQ(tree->GetSelected(), nodes[tc.node]);
    // The selected node moved but stayed selected, so no change may be reported.
    EXPECT_TRUE(changes.empty());
  }
  tree->GetItems()->Clear();
  SetUp();
  b->MoveTo(a1, naAddChild);
  // Levels count from 0 at a root: R1 0, A 1, A1 2, B 3. The absolute index counts nodes from the
  // top, parents before children, and here gives B 3 as well.
  EXPECT_EQ(b->GetLevel(), 3);
  EXPECT_EQ(b->GetParent(), a1);
  EXPECT_EQ(b->GetAbsoluteIndex(), 3);
}

struct ParentCase {
  const char* node;
  const char* candidate;
  bool expected;
};

// The test is strict: a node is not its own parent, and null is nobody's parent. Siblings and
// descendants give false too.
TEST_F(TreeFixture, HasAsParentLooksAtEveryAncestor) {
  const ParentCase cases[] = {{"A1", "R1", true}, {"A1", "A", true}, {"A1", "A1", false},
                              {"A1", "B", false}, {"A1", "", false}, {"R1", "A", false},
                              {"B", "R1", true},  {"R2", "R1", false}};
  for (const ParentCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.node << " below " << tc.candidate);
    EXPECT_EQ(nodes[tc.node]->HasAsParent(nodes[tc.candidate]), tc.expected);
  }
}

// ---------------------------------------------------------------------------------------------
struct DeleteCase {
  const char* selected;
  const char* deleted;
  const char* tree;
  // Texts in the order the deletion event reports them, children before their parent: deleting R1
  // gives A1, A, B, R1.
  std::vector<String> deletions;
  const char* selection;  // "none" when nothing is selected, "" when no change was run
};

// When the selected node goes, itself or with an ancestor, the selection passes to the deleted
// node's next sibling, else its previous sibling, else its parent. Deleting A selects B, deleting
// B selects A, and deleting the only child A1 selects A. Deleting an unselected branch reports no
// change.
TEST_F(TreeFixture, DeletingASubtreeFreesItAllAndMovesTheSelection) {
  const DeleteCase cases[] = {
      {"A1", "A", "R1(B),R2", {"A1", "A"}, "B"},
      {"B", "B", "R1(A(A1)),R2", {"B"}, "A"},
      {"A1", "A1", "R1(A,B),R2", {"A1"}, "A"},
      {"A", "R1", "R2", {"A1", "A", "B", "R1"}, "R2"},
      {"R2", "R2", "R1(A(A1),B)", {"R2"}, "R1"},
      {"A1", "B", "R1(A(A1)),R2", {"B"}, ""},
  };
  for (const DeleteCase& tc : cases) {
    SCOPED_TRACE(testing::Message() << "delete " << tc.deleted << " with " << tc.selected
                                    << " selected");
    tree->GetItems()->Clear();
    SetUp();
    tree->SetSelected(nodes[tc.selected]);
    changes.clear();
    std::vector<String> deletions;
    // Attached after the rebuild, so that only this row's deletion is recorded. The handler reads
    // the text, so the event has to come while the node is still intact.
    tree->SetOnDeletion([&](TObject*, TTreeNode* n) { deletions.push_back(n->GetText()); });
    nodes[tc.deleted]->Delete();
    EXPECT_EQ(Tree(), tc.tree);
    EXPECT_EQ(deletions, tc.deletions);
    EXPECT_EQ(changes, String(tc.selection).empty() ? std::vector<String>{}
                                                    : std::vector<String>{tc.selection});
    // The handler refers to this iteration's local list, which is gone by the time the next
    // Clear() deletes nodes.
    tree->SetOnDeletion(nullptr);
  }
  tree->GetItems()->Clear();
  SetUp();
  tree->SetSelected(r2);
  r1->Delete();
  changes.clear();
  r2->Delete();  // the last node: nothing is left to select
  EXPECT_EQ(changes, std::vector<String>{"none"});
  EXPECT_EQ(tree->GetItems()->GetCount(), 0);
}

// A component that keeps data for nodes and frees it when they go.
class TNodeKeeper : public TComponent {
 public:
  using TComponent::TComponent;
  void NodeDeleted(TObject*, TTreeNode*) { ++Deleted; }
  // Static, so that the count can still be read after the keeper itself has been deleted.
  static inline int Deleted = 0;
};

// The keeper is both the tree's owner and the object behind its handler, so the order in which the
// two die decides whether the handler may still be called.
TEST(TreeView, DeletionRunsUnlessTheTreeGoesWithTheHandlersComponent) {
  {
    TNodeKeeper keeper(nullptr);
    auto* tree = new TTreeView(&keeper);
    tree->SetOnDeletion(TTVExpandedEvent(&keeper, &TNodeKeeper::NodeDeleted));
    tree->GetItems()->AddChild(tree->GetItems()->AddChild(nullptr, "root"), "child");
    TNodeKeeper::Deleted = 0;
    delete tree;  // the keeper lives on: it hears both nodes go
    EXPECT_EQ(TNodeKeeper::Deleted, 2);
  }
  {
    auto* keeper = new TNodeKeeper(nullptr);
    auto* tree = new TTreeView(keeper);
    tree->SetOnDeletion(TTVExpandedEvent(keeper, &TNodeKeeper::NodeDeleted));
    tree->GetItems()->AddChild(nullptr, "root");
    TNodeKeeper::Deleted = 0;
    delete keeper;  // the tree goes with its owner, whose handler must not run any more
    EXPECT_EQ(TNodeKeeper::Deleted, 0);
  }
  {
    TNodeKeeper keeper(nullptr);
    auto* tree = new TTreeView(&keeper);
    tree->SetOnDeletion(TTVExpandedEvent(&keeper, &TNodeKeeper::NodeDeleted));
    tree->GetItems()->AddChild(nullptr, "root");
    TNodeKeeper::Deleted = 0;
    // Destroying() marks the keeper without freeing it. That mark alone must not silence the
    // event, so clearing the one node still counts 1.
    keeper.Destroying();  // what a form's OnDestroy sees: still whole, clearing its tree
    tree->GetItems()->Clear();
    EXPECT_EQ(TNodeKeeper::Deleted, 1);
  }
}

// ---------------------------------------------------------------------------------------------
TEST_F(TreeFixture, SortingByTextOrByOnCompare) {
  TTreeNodes* items = tree->GetItems();
  items->AddChild(r2, "b");
  items->AddChild(r2, "C");
  items->AddChild(r2, "a");
  // Sorts the children of R2 ignoring case. By character code "C" would come before "a" and "b".
  r2->AlphaSort();
  EXPECT_EQ(Tree(), "R1(A(A1),B),R2(a,b,C)");

  // Entries (data set) after categories (no data), then by text ignoring case, as a manager of
  // favorites orders them.
  int entry = 0;
  // Item 0 is "a" after the sort above, so "a" becomes the one entry and must move behind b and C.
  r2->GetItem(0)->SetData(&entry);
  tree->SetOnCompare([](TObject*, TTreeNode* x, TTreeNode* y, int, int& result) {
    const bool xe = x->GetData() != nullptr, ye = y->GetData() != nullptr;
    // A positive result puts x after y: an entry against a category gives 1, the reverse -1, and
    // two of a kind fall back to their texts.
    result = xe != ye ? (xe ? 1 : -1) : SysUtils::AnsiCompareText(x->GetText(), y->GetText());
  });
  tree->AlphaSort();
  EXPECT_EQ(Tree(), "R1(A(A1),B),R2(b,C,a)");

  // A sorted tree keeps new nodes, moved nodes and changed texts in order.
  tree->SetOnCompare(nullptr);
  // Setting the sort type sorts at once, and with no handler the data no longer counts, so "a"
  // returns to the front.
  tree->SetSortType(stText);
  EXPECT_EQ(Tree(), "R1(A(A1),B),R2(a,b,C)");
  // B2 lands between b and C, A1 between a and b, and renaming R1 to Z1 moves that root behind R2.
  items->AddChild(r2, "B2");
  a1->MoveTo(r2, naAddChild);
  r1->SetText("Z1");
  EXPECT_EQ(Tree(), "R2(a,A1,b,B2,C),Z1(A,B)");

  // A comparison that raises leaves the order as it was.
  tree->SetOnCompare([](TObject*, TTreeNode*, TTreeNode*, int, int&) { throw Exception("bad"); });
  EXPECT_THROW(tree->AlphaSort(), Exception);
  EXPECT_EQ(Tree(), "R2(a,A1,b,B2,C),Z1(A,B)");
}

// ---------------------------------------------------------------------------------------------
// One row per node shown, 16 pixels each.
struct RowCase {
  int x, y;
  const char* node;
};

TEST_F(TreeFixture, GetNodeAtCountsTheRowsShown) {
  // Opens R1 but not A, so four rows show and A1 has none. The row is y / 16: 15 still hits R1, 16
  // hits A, and 64 is past the last row. x = 150 is already outside, as the width is 150.
  r1->Expand(false);
  const RowCase expanded[] = {{5, 0, "R1"}, {140, 15, "R1"}, {5, 16, "A"}, {5, 32, "B"},
                              {5, 48, "R2"}, {5, 64, ""},    {150, 5, ""}, {-1, 5, ""},
                              {5, -1, ""}};
  for (const RowCase& tc : expanded) {
    SCOPED_TRACE(testing::Message() << "(" << tc.x << ", " << tc.y << ")");
    EXPECT_EQ(tree->GetNodeAt(tc.x, tc.y), nodes[tc.node]);
  }
  a->Expand(false);
  EXPECT_EQ(tree->GetNodeAt(5, 32), a1);
  r1->Collapse(false);
  EXPECT_EQ(tree->GetNodeAt(5, 16), r2);
  // A node hidden under a collapsed parent has no row and gives an empty rectangle.
  EXPECT_EQ(a1->DisplayRect(false), TRect{});
  // R2 is now in row 1, so it spans y 16 to 32. Passing true asks for the text part only, which
  // starts at x 19 instead of the left edge.
  EXPECT_EQ(r2->DisplayRect(true), (TRect{19, 16, 19 + 12 + 4, 32}));
}

TEST_F(TreeFixture, SelectionEventsAndExpansion) {
  bool allow = true;
  tree->SetOnChanging([&](TObject*, TTreeNode*, bool& a) { a = allow; });
  tree->SetSelected(a1);  // its parents are expanded to show it
  EXPECT_TRUE(r1->GetExpanded());
  EXPECT_TRUE(a->GetExpanded());
  // A refused change keeps the old selection and logs nothing, which is why B is absent from the
  // final list.
  allow = false;
  tree->SetSelected(b);
  EXPECT_EQ(tree->GetSelected(), a1);
  allow = true;
  r1->Collapse(true);  // a selection hidden below moves to the collapsed node
  EXPECT_EQ(tree->GetSelected(), r1);
  // With R1 collapsed, R2 is in row 1, which starts at y = 16.
  tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 16));  // the user's press on R2
  EXPECT_EQ(changes, (std::vector<String>{"A1", "R1", "R2"}));
}

TEST_F(TreeFixture, InPlaceEditing) {
  tree->SetOnEditing([this](TObject*, TTreeNode* node, bool& allow) { allow = node != r1; });
  // The text arrives by reference and what the handler leaves in it is what the node gets. The
  // search also finds nothing in an empty text, so that counts as blank too.
  tree->SetOnEdited([](TObject*, TTreeNode*, String& s) {
    if (s.find_first_not_of(' ') == String::npos) s = "B";  // blank: back to the old name
  });
  EXPECT_FALSE(r1->EditText());
  ASSERT_TRUE(b->EditText());
  EXPECT_EQ(tree->GetEditText(), "B");
  tree->SetEditText("   ");
  tree->EndEdit(false);
  EXPECT_EQ(b->GetText(), "B");
  ASSERT_TRUE(b->EditText());
  tree->SetEditText("Renamed");
  tree->EndEdit(false);
  EXPECT_EQ(b->GetText(), "Renamed");
  ASSERT_TRUE(b->EditText());
  tree->SetEditText("Lost");
  // True cancels the edit: "Lost" is dropped and the node keeps "Renamed".
  b->EndEdit(true);
  EXPECT_EQ(b->GetText(), "Renamed");
  ASSERT_TRUE(b->EditText());
  b->Delete();  // freeing the node ends its edit
  EXPECT_FALSE(tree->IsEditing());
}

// ---------------------------------------------------------------------------------------------
// Drag and drop inside the tree, as a manager of favorites does it: a press remembers the node
// and starts a drag that begins once the mouse moved; the drag object is the application's.
class TDragNode : public TDragObject {
 public:
  explicit TDragNode(TTreeNode* node) : Node(node) {}
  TCursor GetDragCursor(bool accepted, int x, int y) override {
    if (!accepted) return TDragObject::GetDragCursor(accepted, x, y);
    return Node->GetCount() > 0 ? crMultiDrag : crDrag;
  }
  // Borrowed: the tree owns the node, which must outlive the drag.
  TTreeNode* Node;
};

TEST_F(TreeFixture, DragOverDecidesAndDropMovesTheNode) {
  r1->Expand(true);
  // The test owns the drag object and the control is handed only a raw pointer, so it has to live
  // until the end-drag event resets it.
  std::unique_ptr<TDragNode> dragObject;
  TTreeNode* pressed = nullptr;
  std::vector<String> log;
  tree->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int x, int y) {
    pressed = tree->GetNodeAt(x, y);
    // False delays the start: the button press only arms the drag, and the start event, which
    // reads pressed, comes with a later mouse move.
    if (pressed) tree->BeginDrag(false);
  });
  tree->SetOnStartDrag([&](TObject*, TDragObject*& object) {
    dragObject = std::make_unique<TDragNode>(pressed);
    object = dragObject.get();
  });
  tree->SetOnDragOver([&](TObject*, TObject* source, int x, int y, TDragState, bool& accept) {
    auto* drag = dynamic_cast<TDragNode*>(source);
    TTreeNode* target = tree->GetNodeAt(x, y);
    // Refuses blank space, the node itself, its present parent, where a drop would not change the
    // parent, and its own descendants.
    accept = drag && target && target != drag->Node && target != drag->Node->GetParent() &&
             !target->HasAsParent(drag->Node);
  });
  tree->SetOnDragDrop([&](TObject*, TObject* source, int x, int y) {
    // The static cast relies on the drag-over handler, which accepts no source other than a
    // TDragNode.
    auto* drag = static_cast<TDragNode*>(source);
    drag->Node->MoveTo(tree->GetNodeAt(x, y), naAddChild);
    log.push_back("drop");
  });
  tree->SetOnEndDrag([&](TObject*, TObject* target, int, int) {
    // The target is the tree only after an accepted drop. This event follows the drop event, so
    // the drop handler can still use the drag object.
    log.push_back(target == tree.get() ? "end on tree" : "end nowhere");
    dragObject.reset();
  });

  // Rows: R1 0, A 16, A1 32, B 48, R2 64. Drag A (with its child) about.
  tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 20));
  EXPECT_TRUE(tree->Dragging());
  EXPECT_EQ(dragObject, nullptr);  // not begun before the mouse moves
  tree->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 30));
  ASSERT_NE(dragObject, nullptr);
  EXPECT_FALSE(Controls::DragTo(tree.get(), 5, 36));  // its own child
  EXPECT_EQ(tree->GetDropTarget(), nullptr);
  EXPECT_FALSE(Controls::DragTo(tree.get(), 5, 4));   // its parent
  EXPECT_TRUE(Controls::DragTo(tree.get(), 5, 52));   // B
  EXPECT_EQ(tree->GetDropTarget(), b);
  // A has a child, so the accepted cursor is the multiple one. A refused position goes to the base
  // class, which gives crNoDrop.
  EXPECT_EQ(dragObject->GetDragCursor(true, 5, 52), crMultiDrag);
  EXPECT_EQ(dragObject->GetDragCursor(false, 5, 52), crNoDrop);
  tree->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 52));
  EXPECT_FALSE(tree->Dragging());
  EXPECT_EQ(Tree(), "R1(B(A(A1))),R2");
  EXPECT_EQ(tree->GetDropTarget(), nullptr);
  EXPECT_EQ(log, (std::vector<String>{"drop", "end on tree"}));

  // A drag released where it is refused drops nothing.
  log.clear();
  r1->Expand(true);  // rows: R1 0, B 16, A 32, A1 48, R2 64
  // y = 68 is in row 4, so R2 is dragged. The release at y = 200 lies below the 100-pixel-high
  // tree, where no node can accept it.
  tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 68));
  tree->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, 80));
  EXPECT_FALSE(Controls::DragTo(tree.get(), 5, 200));
  tree->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 200));
  EXPECT_FALSE(tree->Dragging());
  EXPECT_EQ(log, (std::vector<String>{"end nowhere"}));
  EXPECT_EQ(Tree(), "R1(B(A(A1))),R2");
}

}  // namespace
