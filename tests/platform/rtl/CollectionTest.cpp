/*
 * Checks that a collection creates its items through a class reference, owns them, and keeps
 * index, identifier and change notices right while items are added, moved, copied and deleted. The
 * item class carries one text, so the order can be compared as a list of strings. Items know their
 * collection, so changes may start from either side: deleting or moving an item updates the
 * collection, and clearing the collection removes its items. A counting subclass shows how often a
 * change is told.
 */
#include "rtl/Classes.h"

#include <gtest/gtest.h>

namespace {

class TColItem : public TCollectionItem {
  QM_CLASS(TColItem, TCollectionItem)
 public:
  explicit TColItem(TCollection* c) : TCollectionItem(c) {}
  String GetText() const { return FText; }
  void SetText(const String& v) { FText = v; }
  // Copies the text only from another item of this class; null and other sources go to the base
  // class. The collection test that assigns one collection to another needs this override for the
  // texts to arrive.
  void Assign(TPersistent* source) override {
    if (source && source->InheritsFrom(TColItem::StaticClass()))
      FText = static_cast<TColItem*>(source)->FText;
    else
      TCollectionItem::Assign(source);
  }

 private:
  String FText;
};

// Counts the change notices it receives.
class TCountingCollection : public TCollection {
  QM_CLASS(TCountingCollection, TCollection)
 public:
  // Passes the item class itself, so it can be created without arguments.
  TCountingCollection() : TCollection(TColItem::StaticClass()) {}
  int Updates = 0;

 protected:
  void Update(TCollectionItem*) override { ++Updates; }
};

}  // namespace

QM_DEFINE_CLASS(TColItem, QM_PUBLISHED(TColItem, Text, GetText, SetText))
QM_DEFINE_CLASS(TCountingCollection)

namespace {

std::vector<String> Texts(const TCollection& c) {
  std::vector<String> out;
  for (int i = 0; i < c.GetCount(); ++i)
    out.push_back(static_cast<TColItem*>(c.GetItem(i))->GetText());
  return out;
}

TColItem* AddText(TCollection& c, const String& text) {
  // The cast holds only for collections created with TColItem as their item class, since Add
  // returns whatever that class makes.
  auto* item = static_cast<TColItem*>(c.Add());
  item->SetText(text);
  return item;
}

TEST(Collection, ItemsAreMadeThroughTheirClassAndOwned) {
  TCollection c(TColItem::StaticClass());
  TCollectionItem* a = AddText(c, "a");
  EXPECT_EQ(a->ClassType(), TColItem::StaticClass());
  EXPECT_EQ(a->GetCollection(), &c);
  AddText(c, "b");
  AddText(c, "c");
  EXPECT_EQ(c.GetItem(2)->GetIndex(), 2);
  EXPECT_EQ((std::vector<int>{c.GetItem(0)->GetID(), c.GetItem(1)->GetID(), c.GetItem(2)->GetID()}),
            (std::vector<int>{0, 1, 2}));
  delete c.GetItem(1);  // freeing an item takes it out
  EXPECT_EQ(Texts(c), (std::vector<String>{"a", "c"}));
  // Identifiers stay with their items while indexes close up: the item with identifier 2 is now at
  // index 1.
  EXPECT_EQ(c.FindItemID(2), c.GetItem(1));
  EXPECT_EQ(c.FindItemID(1), nullptr);
  EXPECT_EQ(AddText(c, "d")->GetID(), 3);  // identifiers are never reused
  c.Delete(0);
  EXPECT_EQ(Texts(c), (std::vector<String>{"c", "d"}));
  c.Clear();
  EXPECT_EQ(c.GetCount(), 0);
}

TEST(Collection, InsertAndMoveKeepOrder) {
  TCollection c(TColItem::StaticClass());
  AddText(c, "a");
  AddText(c, "c");
  static_cast<TColItem*>(c.Insert(1))->SetText("b");
  // An index equal to the count appends.
  static_cast<TColItem*>(c.Insert(3))->SetText("d");
  EXPECT_EQ(Texts(c), (std::vector<String>{"a", "b", "c", "d"}));
  // The item is taken out before it goes in at 3, so the other three move up.
  c.GetItem(0)->SetIndex(3);
  EXPECT_EQ(Texts(c), (std::vector<String>{"b", "c", "d", "a"}));
  c.GetItem(3)->SetIndex(-1);  // a negative index leaves the item in place
  EXPECT_EQ(Texts(c), (std::vector<String>{"b", "c", "d", "a"}));
  // Four items allow moves to 0 through 3; unlike Insert, a move does not accept the count.
  EXPECT_THROW(c.GetItem(0)->SetIndex(4), EListError);
  EXPECT_EQ(Texts(c), (std::vector<String>{"b", "c", "d", "a"}));
}

TEST(Collection, IndexesOutOfRangeRaiseListErrors) {
  TCollection c(TColItem::StaticClass());
  AddText(c, "a");
  for (int index : {-1, 1}) {
    try {
      c.GetItem(index);
      ADD_FAILURE();
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
  EXPECT_THROW(c.Delete(1), EListError);
  EXPECT_THROW(c.Insert(2), EListError);
  EXPECT_THROW(c.Insert(-1), EListError);
  EXPECT_EQ(c.GetCount(), 1);  // a refused insert adds nothing
}

TEST(Collection, ItemMovesBetweenCollections) {
  TCollection a(TColItem::StaticClass()), b(TColItem::StaticClass());
  TCollectionItem* item = AddText(a, "x");
  item->SetCollection(&b);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(b.GetItem(0), item);
  // Without a collection the item has index -1 and no owner, so the test has to delete it.
  item->SetCollection(nullptr);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_EQ(item->GetIndex(), -1);
  delete item;
}

TEST(Collection, AssignCopiesItemByItem) {
  TCollection a(TColItem::StaticClass()), b(TColItem::StaticClass());
  AddText(a, "1");
  AddText(a, "2");
  AddText(b, "old");
  b.Assign(&a);
  EXPECT_EQ(Texts(b), (std::vector<String>{"1", "2"}));
  // The texts are equal but the items are new ones, so each collection owns its own.
  EXPECT_NE(b.GetItem(0), a.GetItem(0));
  // Assigning to itself must not clear the items before they are copied.
  b.Assign(&b);
  EXPECT_EQ(Texts(b), (std::vector<String>{"1", "2"}));
  TStringList notACollection;
  EXPECT_THROW(b.Assign(&notACollection), EConvertError);
}

TEST(Collection, ChangesAreToldOnceUnderUpdate) {
  TCountingCollection c;
  c.Add();
  c.Add();
  EXPECT_EQ(c.Updates, 2);
  c.Updates = 0;
  c.BeginUpdate();
  c.Add();
  c.GetItem(0)->SetIndex(2);
  c.Delete(1);
  c.BeginUpdate();
  // The inner pair ends while the outer update is still open, so nothing is told yet. The three
  // changes above are told once, by the outer EndUpdate.
  c.EndUpdate();
  EXPECT_EQ(c.Updates, 0);
  c.EndUpdate();
  EXPECT_EQ(c.Updates, 1);
  c.Updates = 0;
  // Two items are left, yet removing both is told once.
  c.Clear();
  EXPECT_EQ(c.Updates, 1);
}

TEST(Collection, NamePathCountsTheItem) {
  TCollection c(TColItem::StaticClass());
  AddText(c, "a");
  TCollectionItem* second = AddText(c, "b");
  EXPECT_EQ(second->GetDisplayName(), "TColItem");
  EXPECT_NE(second->GetNamePath().find("[1]"), String::npos);
  // An item without a collection has no index to show, so its path is just the class name.
  TColItem loose(nullptr);
  EXPECT_EQ(loose.GetNamePath(), "TColItem");
}

TEST(Collection, ItemClassThatIsNoItemIsRefused) {
  TCollection c(TStringList::StaticClass());
  // The item class is checked when an item is added, not in the constructor, and the failed Add
  // leaves the collection empty.
  EXPECT_THROW(c.Add(), EInvalidOperation);
  EXPECT_EQ(c.GetCount(), 0);
}

}  // namespace
