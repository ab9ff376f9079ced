/*
 * Keeps selected objects as plain pointers in the order they were added; adding one twice gives
 * two entries.
 */
#include "ota/DesignIntf.h"

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"

QM_DEFINE_CLASS(TDesignerSelections)

int TDesignerSelections::Add(TPersistent* item) {
  FItems.push_back(item);
  return static_cast<int>(FItems.size()) - 1;
}

bool TDesignerSelections::Equals(const IntfPtr<IDesignerSelections>& list) {
  // A null list counts as an empty one.
  if (!list) return FItems.empty();
  // Comparing the counts first keeps the loop's indexes within both lists.
  if (list->GetCount() != GetCount()) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (list->Get(i) != FItems[static_cast<std::size_t>(i)]) return false;
  return true;
}

TPersistent* TDesignerSelections::Get(int index) {
  if (index < 0 || index >= GetCount())
    throw EListError(SysUtils::Format(RtlConsts::SListIndexError, {index}));
  return FItems[static_cast<std::size_t>(index)];
}

IntfPtr<IDesignerSelections> CreateSelectionList() {
  return new TDesignerSelections;
}
