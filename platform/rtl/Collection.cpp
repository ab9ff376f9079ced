// TCollection and TCollectionItem of the Classes unit.
//
// Invariants: every item in FItems has FCollection == this collection, and an item with a
// collection is in that collection's FItems exactly once. Items are owned by their collection:
// freeing an item takes it out, freeing or clearing the collection frees its items (last first).
// Update(nullptr) tells the collection that its items changed, except while updates are held
// with BeginUpdate (EndUpdate of the last hold tells it once).
#include "rtl/Classes.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseIndexError(int index) {
  String msg = RtlConsts::SListIndexError;
  msg.replace(msg.find("%d"), 2, std::to_string(index));
  throw EListError(msg);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TCollectionItem::TCollectionItem(TCollection* collection) {
  if (collection) SetCollection(collection);
}

TCollectionItem::~TCollectionItem() {
  SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* c) {
  if (c == FCollection) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (c) c->InsertItem(this);
}

int TCollectionItem::GetIndex() const {
  if (!FCollection) return -1;
  const auto& items = FCollection->FItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

// A negative index or the item's own leaves it in place, as in the class library; an index
// beyond the last raises EListError.
void TCollectionItem::SetIndex(int index) {
  int current = GetIndex();
  if (current < 0 || index < 0 || index == current) return;
  auto& items = FCollection->FItems;
  if (index >= static_cast<int>(items.size())) RaiseIndexError(index);
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  if (FCollection->FUpdateCount == 0) FCollection->Update(nullptr);
}

String TCollectionItem::GetDisplayName() const {
  return ClassName();
}

String TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(GetIndex()) + "]";
}

// ---------------------------------------------------------------------------------------------
TCollection::TCollection(TClass itemClass) : FItemClass(itemClass) {}

TCollection::~TCollection() {
  ++FUpdateCount;  // a class being destroyed hears no more of its items
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

// The item is made through its class information (a collection item class is made without a
// collection; see QMRtti::Factory) and then taken in.
TCollectionItem* TCollection::Add() {
  if (!FItemClass || !FItemClass->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation(String("Invalid collection item class ") +
                            (FItemClass ? FItemClass->Name : "nil"));
  TObject* made = FItemClass->NewInstance(nullptr);
  if (!made) throw EInvalidOperation(String("Cannot create an instance of ") + FItemClass->Name);
  auto* item = static_cast<TCollectionItem*>(made);
  item->SetCollection(this);
  return item;
}

// An index outside 0..Count raises EListError before anything is made.
TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > GetCount()) RaiseIndexError(index);
  TCollectionItem* item = Add();
  item->SetIndex(index);
  return item;
}

void TCollection::Delete(int index) {
  delete GetItem(index);
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == id) return item;
  return nullptr;
}

// Copies another collection item by item (each through the item's Assign); other sources go to
// TPersistent::Assign.
void TCollection::Assign(TPersistent* source) {
  if (source == this) return;
  if (!source || !source->InheritsFrom(TCollection::StaticClass())) {
    TPersistent::Assign(source);
    return;
  }
  auto* other = static_cast<TCollection*>(source);
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* item : other->FItems) Add()->Assign(item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item) {
  FItems.push_back(item);
  item->FCollection = this;
  item->FID = FNextID++;
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  item->FCollection = nullptr;
  if (FUpdateCount == 0) Update(nullptr);
}
