// The class library's selection list.
#include "ota/DesignIntf.h"

#include <gtest/gtest.h>

// Equality goes position by position: {a} differs from {a, b}, and {b, a} differs from {a, b}
// although both hold the same two pointers.
TEST(DesignIntf, SelectionListKeepsOrderAndComparesByContent) {
  TPersistent a, b;
  IntfPtr<IDesignerSelections> list = CreateSelectionList();
  EXPECT_EQ(list->Add(&a), 0);
  EXPECT_EQ(list->Add(&b), 1);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->Get(1), &b);

  IntfPtr<IDesignerSelections> same = CreateSelectionList();
  same->Add(&a);
  EXPECT_FALSE(list->Equals(same));
  same->Add(&b);
  EXPECT_TRUE(list->Equals(same));
  IntfPtr<IDesignerSelections> reversed = CreateSelectionList();
  reversed->Add(&b);
  reversed->Add(&a);
  EXPECT_FALSE(list->Equals(reversed));
}

TEST(DesignIntf, SelectionListIndexOutOfRangeRaises) {
  IntfPtr<IDesignerSelections> list = CreateSelectionList();
  // A new list has no valid index, so 0 is already past the end and raises just as -1 does.
  EXPECT_THROW(list->Get(0), EListError);
  EXPECT_THROW(list->Get(-1), EListError);
  EXPECT_TRUE(list->Equals(CreateSelectionList()));
}
