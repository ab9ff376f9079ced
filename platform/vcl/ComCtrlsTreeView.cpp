// The tree view of the ComCtrls unit: nodes, the node collection and the control.
//
// Invariants: a node in the tree (FOwner set, reached from FRoots) is in exactly one sibling
// list, its parent's FChildren or the owner's FRoots, and its FParent names that parent;
// FCount is the number of nodes reachable from FRoots. The view's FSelected, FDropTarget,
// FTopItem and FEditNode are null or nodes in the tree.
#include "rtl/SysUtils.h"
#include "vcl/ComCtrls.h"

#include "vcl/ImgList.h"
#include "vcl/QMControlUtils.h"

#include <algorithm>

namespace {

using QMControlUtils::HandlerAlive;
using QMControlUtils::IsDestroying;
using QMControlUtils::IsLoading;

// Tree-view window styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

// Callers index a vector straight after their range check, so this must not return; the attribute
// also lets them end a path here without a return value.
[[noreturn]] void RaiseListIndex(int index) {
  TList::Error(RtlConsts::SListIndexError, index);
}

}  // namespace

// =============================================================================================
// TTreeNode

TTreeNode::TTreeNode(TTreeNodes* owner) : FOwner(owner) {}

// A direct delete passes false, because the object is already being destroyed and must be detached
// but not deleted again. Nodes deleted by FreeSubtree arrive with FOwner null and skip the call.
TTreeNode::~TTreeNode() {
  // Freed by the program (delete): take the node and what is below it out of the tree first.
  if (FOwner && !FDeleting) FOwner->FreeNode(this, false);
}

// Makes this node a deep copy of the source: text, data pointer, image indexes and the whole
// branch below it, replacing the children it had. The expanded state is not copied. Any other kind
// of source goes to the inherited method.
void TTreeNode::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TTreeNode*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  if (s == this || HasAsParent(s)) return;  // copying a node into its own subtree never ends
  // Text and data go through their setters so that a sorting view moves the node to its new place;
  // the plain fields after them do not affect the order.
  SetText(s->FText);
  SetData(s->FData);
  FImageIndex = s->FImageIndex;
  FSelectedIndex = s->FSelectedIndex;
  FStateIndex = s->FStateIndex;
  FOverlayIndex = s->FOverlayIndex;
  FHasChildren = s->FHasChildren;
  DeleteChildren();
  if (!FOwner) return;
  // Each child is linked with empty text and filled by its own Assign, which recurses. In a
  // sorting view the setters there move it from the place found for the empty text.
  std::vector<TTreeNode*> children = s->FChildren;
  for (TTreeNode* child : children) FOwner->AddChild(this, String())->Assign(child);
}

// Null for a node outside any collection, and also for a collection without a view, so callers
// test the result before using it.
TCustomTreeView* TTreeNode::GetTreeView() const { return FOwner ? FOwner->GetOwner() : nullptr; }

// A top-level node has level 0 and its child level 1. The count follows FParent, so it costs the
// depth of the node.
int TTreeNode::GetLevel() const {
  int level = 0;
  for (const TTreeNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TTreeNode* TTreeNode::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndex(index);
  return FChildren[static_cast<std::size_t>(index)];
}

int TTreeNode::IndexOf(const TTreeNode* child) const noexcept {
  auto it = std::find(FChildren.begin(), FChildren.end(), child);
  return it == FChildren.end() ? -1 : static_cast<int>(it - FChildren.begin());
}

// A result of -1 is the test used throughout for "not in the tree". It covers a node without an
// owner as well as one that has an owner but is not linked, such as a new node in AddNode before
// Link. The search is linear in the number of siblings.
int TTreeNode::GetIndex() const {
  if (!FOwner) return -1;
  const auto& siblings = FParent ? FParent->FChildren : FOwner->FRoots;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// Position in a depth-first walk that ignores the expanded state. With roots A and C, and B below
// A, the order is A, B, C and C gives 2. The cost grows with the position.
int TTreeNode::GetAbsoluteIndex() const {
  if (!FOwner) return -1;
  int index = 0;
  for (TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++index)
    if (n == this) return index;
  return -1;
}

TTreeNode* TTreeNode::GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }

TTreeNode* TTreeNode::GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }

TTreeNode* TTreeNode::GetNextSibling() const {
  const int index = GetIndex();
  // This also protects the next line, which uses FOwner without a test: a node without an owner
  // has index -1 and has already left here.
  if (index < 0) return nullptr;
  const auto& siblings = FParent ? FParent->FChildren : FOwner->FRoots;
  return index + 1 < static_cast<int>(siblings.size()) ? siblings[static_cast<std::size_t>(index + 1)]
                                                       : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const int index = GetIndex();
  // Covers two cases at once: -1 for a node outside the tree and 0 for the first sibling.
  if (index <= 0) return nullptr;
  const auto& siblings = FParent ? FParent->FChildren : FOwner->FRoots;
  return siblings[static_cast<std::size_t>(index - 1)];
}

// Depth-first order: the first child, else the next sibling of the node or of its nearest ancestor
// that has one. Null marks the end of the whole tree, not the end of a branch.
TTreeNode* TTreeNode::GetNext() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The exact reverse of GetNext: the previous sibling's last, deepest descendant, or the parent
// when there is no previous sibling. The first root gives null.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return FParent;
  while (!prev->FChildren.empty()) prev = prev->FChildren.back();
  return prev;
}

// Like GetNext, but it enters only expanded nodes, so collapsed branches are stepped over. It does
// not check that the starting node is itself visible.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (FExpanded && !FChildren.empty()) return FChildren.front();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return FParent;
  while (prev->FExpanded && !prev->FChildren.empty()) prev = prev->FChildren.back();
  return prev;
}

// Looks at ancestors only, so a node is not its own parent, and null gives false.
bool TTreeNode::HasAsParent(const TTreeNode* node) const {
  if (!node) return false;
  for (const TTreeNode* p = FParent; p; p = p->FParent)
    if (p == node) return true;
  return false;
}

void TTreeNode::SetText(const String& text) {
  if (text == FText) return;
  FText = text;
  // The sort order first: finding the node among its siblings costs their number.
  if (TCustomTreeView* tv = GetTreeView();
      tv && (tv->FSortType == stText || tv->FSortType == stBoth) && GetIndex() >= 0)
    tv->KeepSorted(this);
}

// Only the pointer is compared. Changing the object behind the same pointer does not move the node
// in a view sorted by data; that needs an explicit sort.
void TTreeNode::SetData(void* data) {
  if (data == FData) return;
  FData = data;
  if (TCustomTreeView* tv = GetTreeView();
      tv && (tv->FSortType == stData || tv->FSortType == stBoth) && GetIndex() >= 0)
    tv->KeepSorted(this);
}

void TTreeNode::SetExpanded(bool v) {
  if (v)
    Expand(false);
  else
    Collapse(false);
}

// OnExpanding may refuse through CanExpand. The recursion runs even when this node was already
// open, had nothing to open or was refused, so its descendants can still be expanded.
void TTreeNode::Expand(bool recurse) {
  TCustomTreeView* tv = GetTreeView();
  if (!FExpanded && GetHasChildren() && (!tv || tv->CanExpand(this))) {
    // Set before the view is told, so that an OnExpanded handler already finds the node expanded.
    FExpanded = true;
    if (tv) tv->Expand(this);
  }
  if (recurse) {
    // Walks a copy, since the handlers may add or free children and so change FChildren. IndexOf
    // only compares pointers, so a child that has gone is skipped without being touched.
    std::vector<TTreeNode*> children = FChildren;
    for (TTreeNode* child : children)
      if (IndexOf(child) >= 0) child->Expand(true);
  }
}

void TTreeNode::Collapse(bool recurse) {
  TCustomTreeView* tv = GetTreeView();
  if (FExpanded && (!tv || tv->CanCollapse(this))) {
    // Cleared before the selection moves. SetSelected then makes this node visible, which expands
    // its parents only, so the node itself stays collapsed. OnChanging may refuse that move, and
    // the selection then stays on the hidden node.
    FExpanded = false;
    if (tv) {
      // A selection hidden below the node moves to the node.
      if (tv->FSelected && tv->FSelected->HasAsParent(this)) tv->SetSelected(this);
      tv->Collapse(this);
    }
  }
  if (recurse) {
    std::vector<TTreeNode*> children = FChildren;
    for (TTreeNode* child : children)
      if (IndexOf(child) >= 0) child->Collapse(true);
  }
}

// Tells whether all ancestors are expanded, not whether the row is scrolled into view. A top-level
// node has no ancestors and gives true.
bool TTreeNode::IsVisible() const {
  for (const TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->FExpanded) return false;
  return true;
}

// Opens the ancestors from the outermost inwards, so each one is already showing when its
// OnExpanding runs. A handler may refuse, so the node can still be hidden afterwards.
void TTreeNode::MakeVisible() {
  std::vector<TTreeNode*> parents;
  for (TTreeNode* p = FParent; p; p = p->FParent) parents.push_back(p);
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->Expand(false);
}

bool TTreeNode::GetSelected() const {
  TCustomTreeView* tv = GetTreeView();
  return tv && tv->FSelected == this;
}

// Passing false clears the selection only if this node holds it; another node's selection is left
// alone.
void TTreeNode::SetSelected(bool v) {
  TCustomTreeView* tv = GetTreeView();
  if (!tv || GetIndex() < 0) return;
  if (v)
    tv->SetSelected(this);
  else if (tv->FSelected == this)
    tv->SetSelected(nullptr);
}

bool TTreeNode::GetDropTarget() const {
  TCustomTreeView* tv = GetTreeView();
  return tv && tv->FDropTarget == this;
}

void TTreeNode::SetDropTarget(bool v) {
  TCustomTreeView* tv = GetTreeView();
  if (!tv) return;
  if (v)
    tv->FDropTarget = this;
  else if (tv->FDropTarget == this)
    tv->FDropTarget = nullptr;
}

// Moves the node with its whole branch. A null destination means the top level. An index left at
// -1 means the end of the list, which is what naAdd and naAddChild use.
void TTreeNode::MoveTo(TTreeNode* destination, TNodeAttachMode mode) {
  if (!FOwner || GetIndex() < 0) return;
  // Moving a node below itself or one of its descendants would cut the branch off from the roots
  // and close it into a loop.
  if (destination == this || (destination && destination->HasAsParent(this))) return;
  // The destination must be linked in the same collection; nodes do not move between trees here.
  if (destination && (destination->FOwner != FOwner || destination->GetIndex() < 0)) return;
  TTreeNode* parent = nullptr;
  int index = -1;
  switch (mode) {
    case naAdd:
      parent = destination ? destination->FParent : nullptr;
      break;
    case naAddFirst:
      parent = destination ? destination->FParent : nullptr;
      index = 0;
      break;
    case naAddChild:
      parent = destination;
      break;
    case naAddChildFirst:
      parent = destination;
      index = 0;
      break;
    case naInsert:
      parent = destination ? destination->FParent : nullptr;
      break;
  }
  TCustomTreeView* tv = GetTreeView();
  // While this count is above zero, CanChange and Change raise no selection events. It is a count
  // rather than a flag so that moves can nest, and each way out below lowers it again.
  if (tv) ++tv->FMoving;
  try {
    // Unlink leaves FSelected and the view's other node pointers alone, so a selected node stays
    // selected through the move.
    FOwner->Unlink(this);
    // Read after the unlink, which may have shifted the destination. Moving A before C in A, B, C
    // leaves B, C with C at 1, giving B, A, C; the earlier index 2 would have put A after C.
    if (mode == naInsert && destination) index = destination->GetIndex();
    // In a sorting view the sort order decides the place, whatever the mode asked for. The node
    // must be out of the list while its position is searched.
    if (tv && tv->FSortType != stNone)
      index = tv->SortedPosition(FOwner->SiblingsOf(parent), this);
    FOwner->Link(this, parent, index);
  } catch (...) {
    // The node always lands somewhere: at the end of its new siblings.
    if (GetIndex() < 0) FOwner->Link(this, parent, -1);
    if (tv) --tv->FMoving;
    throw;
  }
  if (tv) --tv->FMoving;
}

// The object is gone on return, so the caller must not use the pointer again.
void TTreeNode::Delete() { delete this; }

// No iterator is kept: deleting a child makes its destructor unlink it from FChildren, and that is
// what shortens the list and ends the loop.
void TTreeNode::DeleteChildren() {
  while (!FChildren.empty()) delete FChildren.front();
}

bool TTreeNode::EditText() {
  TCustomTreeView* tv = GetTreeView();
  return tv && GetIndex() >= 0 && tv->StartEdit(this);
}

// Does nothing unless this very node is being edited, so another node's edit is not ended by
// mistake.
void TTreeNode::EndEdit(bool cancel) {
  if (TCustomTreeView* tv = GetTreeView(); tv && tv->FEditNode == this) tv->EndEdit(cancel);
}

// Gives an empty rectangle for a node that is outside the tree, below a collapsed parent or above
// the top item. Rows are counted from the top item: with an item height of 16 the third row spans
// 32 to 48. The result may lie below the client area, as rows are not cut off there.
TRect TTreeNode::DisplayRect(bool textOnly) const {
  TCustomTreeView* tv = GetTreeView();
  if (!tv || GetIndex() < 0 || !IsVisible()) return {};
  std::vector<TTreeNode*> rows = tv->VisibleNodes();
  auto it = std::find(rows.begin(), rows.end(), this);
  if (it == rows.end()) return {};
  const int top = static_cast<int>(it - rows.begin()) * tv->FItemHeight;
  if (!textOnly) return {0, top, tv->GetClientWidth(), top + tv->FItemHeight};
  const int left = tv->TextLeft(this);
  // The 4 pixels of extra width match the right edge of the label in GetHitTestInfoAt; change both
  // together.
  return {left, top, left + TCanvas::TextWidthOf(tv->GetFont(), FText) + 4, top + tv->FItemHeight};
}

// Sorts the children of this node, not the node among its siblings. The null compare function
// selects the view's CompareNodes.
bool TTreeNode::AlphaSort(bool recurse) { return CustomSort(nullptr, 0, recurse); }

bool TTreeNode::CustomSort(TTVCompare compare, NativeInt data, bool recurse) {
  TCustomTreeView* tv = GetTreeView();
  if (!tv) return false;
  tv->SortLevel(FChildren, compare, data, recurse);
  return true;
}

// =============================================================================================
// TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}

// Every linked node is owned by the collection and freed with it.
TTreeNodes::~TTreeNodes() { Clear(); }

TPersistent* TTreeNodes::GetOwnerPersistent() { return FOwner; }

// Walks depth-first from the first root, so a loop over all indexes costs quadratic time.
// GetFirstNode followed by GetNext visits the same nodes in one pass.
TTreeNode* TTreeNodes::GetItem(int index) const {
  if (index < 0 || index >= FCount) RaiseListIndex(index);
  TTreeNode* n = GetFirstNode();
  for (int i = 0; i < index && n; ++i) n = n->GetNext();
  if (!n) RaiseListIndex(index);
  return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }

TTreeNode* TTreeNodes::GetRoot(int index) const {
  if (index < 0 || index >= GetRootCount()) RaiseListIndex(index);
  return FRoots[static_cast<std::size_t>(index)];
}

// Returns the live list, not a copy, so changes made through it change the tree. A null parent
// stands for the top level.
std::vector<TTreeNode*>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
  return parent ? parent->FChildren : FRoots;
}

namespace {
// Counts the node itself too, so a leaf gives 1. Link and Unlink need the whole branch because
// MoveTo moves branches, not single nodes.
int CountSubtree(const TTreeNode* node) {
  int n = 1;
  for (int i = 0; i < node->GetCount(); ++i) n += CountSubtree(node->GetItem(i));
  return n;
}
}  // namespace

// The node must not be in any list at this point; that is not checked here. A negative or too
// large index appends. The node and its whole branch are added to FCount.
void TTreeNodes::Link(TTreeNode* node, TTreeNode* parent, int index) {
  auto& siblings = SiblingsOf(parent);
  if (index < 0 || index > static_cast<int>(siblings.size()))
    index = static_cast<int>(siblings.size());
  siblings.insert(siblings.begin() + index, node);
  node->FParent = parent;
  FCount += CountSubtree(node);
}

void TTreeNodes::Unlink(TTreeNode* node) {
  auto& siblings = SiblingsOf(node->FParent);
  // Searched from the end, where a branch being freed takes its nodes from.
  auto at = std::find(siblings.rbegin(), siblings.rend(), node);
  // A node that is not in the list leaves FCount and FParent as they were.
  if (at == siblings.rend()) return;
  // The base of a reverse iterator points one past its element, so it is advanced once first. For
  // the last of three nodes, at.base() is the end, and the base after next is index 2, the node
  // itself.
  siblings.erase(std::next(at).base());
  FCount -= CountSubtree(node);
  node->FParent = nullptr;
}

// All the adding and inserting methods end here. A parent that belongs to another collection or is
// not linked is replaced by null, so the node becomes a top-level one. In a sorting view the index
// passed in is overridden.
TTreeNode* TTreeNodes::AddNode(TTreeNode* parent, int index, const String& s, void* data) {
  if (parent && (parent->FOwner != this || parent->GetIndex() < 0)) parent = nullptr;
  auto* node = new TTreeNode(this);
  node->FText = s;
  node->FData = data;
  try {
    if (FOwner && FOwner->FSortType != stNone)
      index = FOwner->SortedPosition(SiblingsOf(parent), node);
  } catch (...) {
    // The node was never linked, so with FOwner cleared its destructor just releases it and does
    // not go through FreeNode.
    node->FOwner = nullptr;
    delete node;
    throw;
  }
  Link(node, parent, index);
  return node;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const String& s) {
  return AddObject(sibling, s, nullptr);
}

// The sibling only names the level: the node goes to the end of that level, not next to the
// sibling. Null means the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const String& s, void* data) {
  return AddNode(sibling ? sibling->FParent : nullptr, -1, s, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const String& s) {
  return AddObjectFirst(sibling, s, nullptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* sibling, const String& s, void* data) {
  return AddNode(sibling ? sibling->FParent : nullptr, 0, s, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const String& s) {
  return AddChildObject(parent, s, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const String& s, void* data) {
  return AddNode(parent, -1, s, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const String& s) {
  return AddChildObjectFirst(parent, s, nullptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const String& s, void* data) {
  return AddNode(parent, 0, s, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const String& s) {
  return InsertObject(sibling, s, nullptr);
}

// Puts the node directly before the sibling, unless the view sorts. A null, foreign or unlinked
// sibling makes it the last top-level node instead.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const String& s, void* data) {
  if (!sibling || sibling->FOwner != this || sibling->GetIndex() < 0)
    return AddNode(nullptr, -1, s, data);
  return AddNode(sibling->FParent, sibling->GetIndex(), s, data);
}

// Null and nodes of another collection are ignored.
void TTreeNodes::Delete(TTreeNode* node) {
  if (node && node->FOwner == this) delete node;
}

void TTreeNodes::Clear() {
  if (FRoots.empty()) return;
  // One selection change for the whole clearing, not one per top-level node.
  const bool hadSelection = FOwner && FOwner->FSelected;
  // With no selection left, FreeNode finds nothing to move for each root, and the single Change
  // below reports the loss. OnChanging is not asked.
  if (FOwner) FOwner->FSelected = nullptr;
  while (!FRoots.empty()) delete FRoots.front();
  if (hadSelection && FOwner->Firing()) FOwner->Change(nullptr);
}

void TTreeNodes::BeginUpdate() {
  if (FOwner) ++FOwner->FUpdateCount;
}

void TTreeNodes::EndUpdate() {
  // The test keeps an unmatched EndUpdate from taking the count below zero.
  if (FOwner && FOwner->FUpdateCount > 0) --FOwner->FUpdateCount;
}

void TTreeNodes::Assign(TPersistent* source) {
  auto* s = dynamic_cast<TTreeNodes*>(source);
  if (!s) {
    inherited::Assign(source);
    return;
  }
  // Without this test, assigning the collection to itself would clear the nodes it is about to
  // copy.
  if (s == this) return;
  Clear();
  std::vector<TTreeNode*> roots = s->FRoots;
  for (TTreeNode* root : roots) AddChild(nullptr, String())->Assign(root);
}

void TTreeNodes::FreeSubtree(TTreeNode* node, bool freeIt) {
  // Bottom up, along a path kept here rather than on the call stack, so a branch of any depth
  // is freed. Each node's children go first to last, each with its own OnDeletion; a handler
  // may free nodes of the subtree. While they go, the node's list is held in reverse, so that
  // the one going next leaves from its end in constant time.
  struct TFrame {
    TTreeNode* Node;
    bool Free;
  };
  // After the reversal A, B, C is held as C, B, A: A still goes first, and Unlink, which searches
  // from the end, finds it at once.
  auto begin = [](TTreeNode* n) {
    n->FDeleting = true;
    std::reverse(n->FChildren.begin(), n->FChildren.end());
  };
  begin(node);
  std::vector<TFrame> path{{node, freeIt}};
  try {
    // Each round goes one level down or frees one node. For N with children A and B, and X below
    // A, the path grows to N, A, X, and the nodes go in the order X, A, B, N.
    while (!path.empty()) {
      TTreeNode* top = path.back().Node;
      std::vector<TTreeNode*>& children = top->FChildren;
      if (!children.empty()) {
        TTreeNode* child = children.back();
        if (child->FDeleting) {
          children.pop_back();
          continue;
        }
        begin(child);
        path.push_back({child, true});
        continue;
      }
      const bool free = path.back().Free;
      path.pop_back();
      // Called while the node is still linked, so an OnDeletion handler can read its parent and
      // siblings; its own children have gone by then.
      if (FOwner) FOwner->NodeRemoving(top);
      Unlink(top);
      // Cleared before the delete, so that the destructor does not call FreeNode again. Only the
      // branch's own top node can have Free false, when its destructor is what started this.
      top->FOwner = nullptr;
      if (free) delete top;
    }
  } catch (...) {
    // The nodes that stay keep their order.
    for (const TFrame& f : path) std::reverse(f.Node->FChildren.begin(), f.Node->FChildren.end());
    throw;
  }
}

void TTreeNodes::FreeNode(TTreeNode* node, bool freeIt) {
  // A node already being freed or never linked is only detached: no OnDeletion and no change of
  // selection.
  if (node->FDeleting || node->GetIndex() < 0) {
    node->FOwner = nullptr;
    if (freeIt) delete node;
    return;
  }
  TCustomTreeView* tv = FOwner;
  // Where the selection goes when it is in the subtree being freed.
  TTreeNode* replacement = nullptr;
  bool moveSelection = false;
  if (tv && tv->FSelected && (tv->FSelected == node || tv->FSelected->HasAsParent(node))) {
    moveSelection = true;
    // The order is next sibling, previous sibling, parent. Freeing B in A, B, C selects C; freeing
    // the last of them selects the one before it; an only child gives its parent, and a lone root
    // gives null.
    replacement = node->GetNextSibling();
    if (!replacement) replacement = node->GetPrevSibling();
    if (!replacement) replacement = node->FParent;
    tv->FSelected = nullptr;
  }
  FreeSubtree(node, freeIt);
  if (moveSelection && tv) {
    // A handler may have freed the replacement meanwhile.
    if (replacement && (replacement->FOwner != this || replacement->GetIndex() < 0))
      replacement = nullptr;
    // Set directly rather than through SetSelected: the old selection is gone, so OnChanging gets
    // no chance to refuse, and no parents are expanded.
    tv->FSelected = replacement;
    if (tv->Firing()) tv->Change(replacement);
  }
}

// =============================================================================================
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner), FItems(new TTreeNodes(this)), FCanvas(new TCanvas) {
  SetBounds(GetLeft(), GetTop(), 121, 97);
  SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView() {
  // Both steps come before the nodes go: FFreeing makes Delete check that the OnDeletion handler
  // is still alive, and Destroying makes Firing return false, which silences the other events.
  FFreeing = true;
  Destroying();
  FEditNode = nullptr;
  FSelected = nullptr;
  // The nodes call back into the view through NodeRemoving, so they must go while its fields still
  // exist. FSelected is already null, so no new selection is looked for.
  delete FItems;
  FItems = nullptr;
  delete FCanvas;
  FCanvas = nullptr;
}

bool TCustomTreeView::Firing() const { return !IsDestroying(this); }

// Copies the nodes into the view's own collection; the view does not take over the one passed in.
void TCustomTreeView::SetItems(TTreeNodes* items) { FItems->Assign(items); }

void TCustomTreeView::SetSelected(TTreeNode* node) {
  if (node && (node->FOwner != FItems || node->GetIndex() < 0)) return;
  if (node == FSelected) return;
  // Null is a valid request to clear the selection, and OnChanging is asked about that too.
  if (!CanChange(node)) return;
  // A handler may have freed the node meanwhile.
  if (node && (node->FOwner != FItems || node->GetIndex() < 0)) return;
  FSelected = node;
  if (node) node->MakeVisible();
  // Expanding the parents runs handlers that may select something else. That nested call has
  // raised its own OnChange, so none is raised here for a node no longer selected.
  if (FSelected == node) Change(node);
}

// A top item hidden by a collapsed parent is passed over but not forgotten: it counts again once
// the parent is expanded.
TTreeNode* TCustomTreeView::GetTopItem() const {
  if (FTopItem && FTopItem->FOwner == FItems && FTopItem->IsVisible()) return FTopItem;
  return FItems->GetFirstNode();
}

void TCustomTreeView::SetTopItem(TTreeNode* node) {
  if (node && node->FOwner != FItems) return;
  if (node) node->MakeVisible();
  FTopItem = node;
}

void TCustomTreeView::SetImages(TCustomImageList* images) {
  if (FImages == images) return;
  FImages = images;
  // The view does not own the list. This asks to be told when it is freed, so that Notification
  // can clear the pointer.
  if (images) images->FreeNotification(this);
}

void TCustomTreeView::SetStateImages(TCustomImageList* images) {
  if (FStateImages == images) return;
  FStateImages = images;
  if (images) images->FreeNotification(this);
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation) {
  inherited::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FImages) FImages = nullptr;
  // Tested separately from the line before, as one list may serve as both.
  if (component == FStateImages) FStateImages = nullptr;
}

void TCustomTreeView::SetSortType(TSortType v) {
  if (FSortType == v) return;
  FSortType = v;
  // Switching to stNone keeps the present order. During loading nothing is sorted here.
  if (v != stNone && !IsLoading(this)) AlphaSort(true);
}

std::vector<TTreeNode*> TCustomTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> rows;
  for (TTreeNode* n = GetTopItem(); n; n = n->GetNextVisible()) rows.push_back(n);
  return rows;
}

// At level 1 with FShowRoot, an indent of 19 and images 16 wide, the text starts at 19 * 2 + 16 +
// 3 = 57.
int TCustomTreeView::TextLeft(const TTreeNode* node) const {
  int left = FIndent * (node->GetLevel() + (FShowRoot ? 1 : 0));
  if (FImages) left += FImages->GetWidth() + 3;
  return left;
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= GetClientWidth() || y >= GetClientHeight()) return nullptr;
  // Rows are counted from the top item: with an item height of 16, y = 40 falls in row 2, the
  // third one. FItemHeight must not be zero.
  const int row = y / FItemHeight;
  int i = 0;
  for (TTreeNode* n = GetTopItem(); n; n = n->GetNextVisible(), ++i)
    if (i == row) return n;
  return nullptr;
}

THitTests TCustomTreeView::GetHitTestInfoAt(int x, int y) const {
  THitTests result;
  if (y < 0) result << htAbove;
  if (y >= GetClientHeight()) result << htBelow;
  if (x < 0) result << htToLeft;
  if (x >= GetClientWidth()) result << htToRight;
  // A point outside the client area gets only the side flags, and a corner can have two, such as
  // htAbove with htToLeft.
  if (!result.Empty()) return result;
  TTreeNode* node = GetNodeAt(x, y);
  if (!node) return THitTests{htNowhere};
  const int textLeft = TextLeft(node);
  const int indentEnd = FIndent * (node->GetLevel() + (FShowRoot ? 1 : 0));
  const int textRight = textLeft + TCanvas::TextWidthOf(GetFont(), node->FText) + 4;
  if (x < indentEnd) {
    result << htOnIndent;
    // The button fills the last indent step before the icon or text: with an indent of 19 at level
    // 1 with FShowRoot, x from 19 to 37. A root without FShowRoot has no indent and so no button.
    if (node->GetHasChildren() && FShowButtons && x >= indentEnd - FIndent) result << htOnButton;
  } else if (x < textLeft) {
    result << htOnIcon << htOnItem;
  } else if (x < textRight) {
    result << htOnLabel << htOnItem;
  } else {
    result << htOnRight;
  }
  return result;
}

// Negative puts a before b. A handler that leaves the result alone declares the nodes equal.
// Without a handler the text decides, even when the sort type is stData.
int TCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b, int data) {
  if (FOnCompare && Firing()) {
    int result = 0;
    FOnCompare(this, a, b, data, result);
    return result;
  }
  return SysUtils::AnsiCompareStr(a->FText, b->FText);
}

void TCustomTreeView::SortLevel(std::vector<TTreeNode*>& siblings, TTVCompare compare,
                                NativeInt data, bool recurse) {
  // Sorts a copy, because the compare function or handler may change the tree while the sort runs.
  // Equal nodes keep their order.
  std::vector<TTreeNode*> sorted = siblings;
  QMControlUtils::StableSort(sorted, [&](TTreeNode* a, TTreeNode* b) {
    const int r = compare ? compare(reinterpret_cast<NativeInt>(a), reinterpret_cast<NativeInt>(b), data)
                          : CompareNodes(a, b, static_cast<int>(data));
    // Must be strictly less: returning true for equal nodes would break the ordering rule that
    // sorting relies on.
    return r < 0;
  });
  // Only the order changes: the same nodes, unless a handler changed them meanwhile.
  if (sorted.size() == siblings.size() &&
      std::is_permutation(sorted.begin(), sorted.end(), siblings.begin()))
    siblings = std::move(sorted);
  if (recurse) {
    std::vector<TTreeNode*> nodes = siblings;
    for (TTreeNode* n : nodes)
      if (n->FOwner == FItems && n->GetIndex() >= 0 && !n->FChildren.empty())
        SortLevel(n->FChildren, compare, data, true);
  }
}

bool TCustomTreeView::AlphaSort(bool recurse) { return CustomSort(nullptr, 0, recurse); }

bool TCustomTreeView::CustomSort(TTVCompare compare, NativeInt data, bool recurse) {
  SortLevel(FItems->FRoots, compare, data, recurse);
  return true;
}

int TCustomTreeView::SortedPosition(const std::vector<TTreeNode*>& siblings, TTreeNode* node) {
  // After the last sibling that does not sort after the node (a binary search of a sorted row).
  // The end is tried first: a tree filled in its own order puts every node there at the cost of
  // one comparison.
  if (siblings.empty() || CompareNodes(node, siblings.back(), 0) >= 0)
    return static_cast<int>(siblings.size());
  // The last sibling is already known to sort after the node, so hi starts on it. For 20 in 10,
  // 20, 20, 30: lo 0, hi 3; mid 1 is equal, lo 2; mid 2 is equal, lo 3. The node goes after both
  // equal ones.
  std::size_t lo = 0, hi = siblings.size() - 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (CompareNodes(node, siblings[mid], 0) < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return static_cast<int>(lo);
}

// Takes the node out of the list and puts it back directly, not through Unlink and Link, since its
// parent and FCount do not change. While the comparisons run its GetIndex is -1.
void TCustomTreeView::KeepSorted(TTreeNode* node) {
  auto& siblings = FItems->SiblingsOf(node->FParent);
  auto it = std::find(siblings.begin(), siblings.end(), node);
  if (it == siblings.end()) return;
  siblings.erase(it);
  int index = static_cast<int>(siblings.size());
  try {
    index = SortedPosition(siblings, node);
  } catch (...) {
    // A throwing compare handler must not lose the node, so it goes to the end of its siblings.
    siblings.push_back(node);
    throw;
  }
  siblings.insert(siblings.begin() + index, node);
}

void TCustomTreeView::FullExpand() {
  std::vector<TTreeNode*> roots = FItems->FRoots;
  for (TTreeNode* n : roots)
    if (n->FOwner == FItems && n->GetIndex() >= 0) n->Expand(true);
}

void TCustomTreeView::FullCollapse() {
  std::vector<TTreeNode*> roots = FItems->FRoots;
  for (TTreeNode* n : roots)
    if (n->FOwner == FItems && n->GetIndex() >= 0) n->Collapse(true);
}

// With no handler, during destruction or while a node is being moved, the answer is yes.
bool TCustomTreeView::CanChange(TTreeNode* node) {
  bool allow = true;
  if (FOnChanging && Firing() && FMoving == 0) FOnChanging(this, node, allow);
  return allow;
}

void TCustomTreeView::Change(TTreeNode* node) {
  if (FOnChange && Firing() && FMoving == 0) FOnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node) {
  bool allow = true;
  if (FOnExpanding && Firing()) FOnExpanding(this, node, allow);
  return allow;
}

void TCustomTreeView::Expand(TTreeNode* node) {
  if (FOnExpanded && Firing()) FOnExpanded(this, node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* node) {
  bool allow = true;
  if (FOnCollapsing && Firing()) FOnCollapsing(this, node, allow);
  return allow;
}

void TCustomTreeView::Collapse(TTreeNode* node) {
  if (FOnCollapsed && Firing()) FOnCollapsed(this, node);
}

bool TCustomTreeView::CanEdit(TTreeNode* node) {
  // A read-only view refuses without asking the handler.
  if (FReadOnly) return false;
  bool allow = true;
  if (FOnEditing && Firing()) FOnEditing(this, node, allow);
  return allow;
}

bool TCustomTreeView::StartEdit(TTreeNode* node) {
  // An edit still running is cancelled, so its text is dropped rather than stored.
  if (FEditNode) EndEdit(true);
  if (!CanEdit(node) || node->FOwner != FItems || node->GetIndex() < 0) return false;
  FEditNode = node;
  FEditText = node->FText;
  return true;
}

void TCustomTreeView::EndEdit(bool cancel) {
  TTreeNode* node = FEditNode;
  if (!node) return;
  // Cleared before the handler runs, so an EndEdit called from within OnEdited finds no edit and
  // returns.
  FEditNode = nullptr;
  if (cancel || !Firing()) return;
  String s = FEditText;
  // The handler receives a copy it may alter; what it leaves in s becomes the node's text, and
  // SetText then also keeps the sort order.
  if (FOnEdited) FOnEdited(this, node, s);
  if (node->FOwner == FItems && node->GetIndex() >= 0) node->SetText(s);
}

// Only raises OnDeletion; FreeSubtree does the actual removal. Unlike the other events it still
// fires while the view is being destroyed, provided its handler is alive.
void TCustomTreeView::Delete(TTreeNode* node) {
  if (FOnDeletion && (!FFreeing || HandlerAlive(FOnDeletion))) FOnDeletion(this, node);
}

void TCustomTreeView::NodeRemoving(TTreeNode* node) {
  // The handler runs first, so that if it makes this node the selection, drop target or top item,
  // the lines below still clear the pointer.
  Delete(node);
  if (FEditNode == node) FEditNode = nullptr;
  if (FDropTarget == node) FDropTarget = nullptr;
  if (FTopItem == node) FTopItem = nullptr;
  if (FSelected == node) FSelected = nullptr;
}

// A click on empty space or an arrow key with nowhere to go passes null, which keeps the
// selection.
void TCustomTreeView::UserSelect(TTreeNode* node) {
  if (node) SetSelected(node);
}

void TCustomTreeView::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  inherited::DragOver(source, x, y, state, accept);
  // Evaluated after the inherited call, which may have changed accept. Leaving the control or a
  // refused drag clears the target.
  FDropTarget = state != dsDragLeave && accept ? GetNodeAt(x, y) : nullptr;
}

void TCustomTreeView::DragDrop(TObject* source, int x, int y) {
  FDropTarget = nullptr;
  inherited::DragDrop(source, x, y);
}

void TCustomTreeView::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (GetEnabled() && (message.Msg == WM_LBUTTONDOWN || FRightClickSelect))
        UserSelect(GetNodeAt(LoWordSigned(message.LParam), HiWordSigned(message.LParam)));
      break;
    case WM_LBUTTONDBLCLK:
      if (GetEnabled()) {
        TTreeNode* node = GetNodeAt(LoWordSigned(message.LParam), HiWordSigned(message.LParam));
        UserSelect(node);
        // Selecting the node runs handlers that may have removed it, so it is checked again before
        // it is toggled.
        if (node && node->FOwner == FItems && node->GetIndex() >= 0 && node->GetHasChildren()) {
          if (node->FExpanded)
            node->Collapse(false);
          else
            node->Expand(false);
        }
      }
      break;
    case WM_KEYDOWN: {
      // A true result means the key is dealt with, so the navigation below is skipped.
      if (DoKeyDown(message)) return;
      const Word key = static_cast<Word>(message.WParam);
      TTreeNode* node = FSelected;
      if (!node) {
        if (key == VK_UP || key == VK_DOWN || key == VK_HOME) UserSelect(FItems->GetFirstNode());
      } else if (key == VK_UP) {
        UserSelect(node->GetPrevVisible());
      } else if (key == VK_DOWN) {
        UserSelect(node->GetNextVisible());
      } else if (key == VK_RIGHT) {
        node->Expand(false);
      } else if (key == VK_LEFT) {
        // Left closes an open node first; on a closed one it goes to the parent. On a closed root
        // the parent is null and nothing changes.
        if (node->FExpanded)
          node->Collapse(false);
        else
          UserSelect(node->FParent);
      } else if (key == VK_F2) {
        node->EditText();
      }
      // A key press ends here and does not reach the inherited procedure, unlike the mouse
      // messages.
      message.Result = 0;
      return;
    }
    default:
      break;
  }
  inherited::WndProc(message);
}

void TCustomTreeView::CreateParams(TCreateParams& params) {
  inherited::CreateParams(params);
  params.WinClassName = "SysTreeView32";
  params.Style |= WS_TABSTOP;
  if (FShowButtons) params.Style |= TVS_HASBUTTONS;
  if (FShowLines) params.Style |= TVS_HASLINES;
  if (FShowRoot) params.Style |= TVS_LINESATROOT;
  // Here and in the next two lines the property is the opposite of the style, so the style is set
  // when the property is off.
  if (!FReadOnly) params.Style |= TVS_EDITLABELS;
  if (!FHideSelection) params.Style |= TVS_SHOWSELALWAYS;
  if (!FToolTips) params.Style |= TVS_NOTOOLTIPS;
  if (FRowSelect) params.Style |= TVS_FULLROWSELECT;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

// =============================================================================================

QM_DEFINE_CLASS(TTreeNode)
QM_DEFINE_CLASS(TTreeNodes)
QM_DEFINE_CLASS(TCustomTreeView)
QM_DEFINE_CLASS(TTreeView,
                QM_PUBLISHED(TTreeView, AutoExpand, GetAutoExpand, SetAutoExpand),
                QM_PUBLISHED(TTreeView, BorderStyle, GetBorderStyle, SetBorderStyle),
                QM_PUBLISHED(TTreeView, HideSelection, GetHideSelection, SetHideSelection),
                QM_PUBLISHED(TTreeView, HotTrack, GetHotTrack, SetHotTrack),
                QM_PUBLISHED(TTreeView, Images, GetImages, SetImages),
                QM_PUBLISHED(TTreeView, Indent, GetIndent, SetIndent),
                QM_PUBLISHED(TTreeView, ReadOnly, GetReadOnly, SetReadOnly),
                QM_PUBLISHED(TTreeView, RightClickSelect, GetRightClickSelect, SetRightClickSelect),
                QM_PUBLISHED(TTreeView, RowSelect, GetRowSelect, SetRowSelect),
                QM_PUBLISHED(TTreeView, ShowButtons, GetShowButtons, SetShowButtons),
                QM_PUBLISHED(TTreeView, ShowLines, GetShowLines, SetShowLines),
                QM_PUBLISHED(TTreeView, ShowRoot, GetShowRoot, SetShowRoot),
                QM_PUBLISHED(TTreeView, SortType, GetSortType, SetSortType),
                QM_PUBLISHED(TTreeView, StateImages, GetStateImages, SetStateImages),
                QM_PUBLISHED(TTreeView, ToolTips, GetToolTips, SetToolTips),
                QM_PUBLISHED(TTreeView, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TTreeView, OnChanging, GetOnChanging, SetOnChanging),
                QM_PUBLISHED(TTreeView, OnCollapsed, GetOnCollapsed, SetOnCollapsed),
                QM_PUBLISHED(TTreeView, OnCollapsing, GetOnCollapsing, SetOnCollapsing),
                QM_PUBLISHED(TTreeView, OnCompare, GetOnCompare, SetOnCompare),
                QM_PUBLISHED(TTreeView, OnDeletion, GetOnDeletion, SetOnDeletion),
                QM_PUBLISHED(TTreeView, OnEdited, GetOnEdited, SetOnEdited),
                QM_PUBLISHED(TTreeView, OnEditing, GetOnEditing, SetOnEditing),
                QM_PUBLISHED(TTreeView, OnExpanded, GetOnExpanded, SetOnExpanded),
                QM_PUBLISHED(TTreeView, OnExpanding, GetOnExpanding, SetOnExpanding),
                QM_PUBLISHED(TTreeView, OnGetImageIndex, GetOnGetImageIndex, SetOnGetImageIndex),
                QM_PUBLISHED(TTreeView, OnGetSelectedIndex, GetOnGetSelectedIndex,
                             SetOnGetSelectedIndex))
