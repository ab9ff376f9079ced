/*
 * Moves the free notification along with the target, so that only the component now watched can
 * turn the pointer null when it is freed.
 */
#include "core/QMComponentRef.h"

namespace QMComponentRef {
void TComponentWatch::SetTarget(TComponent* target) {
  if (target == FTarget) return;
  if (FTarget) FTarget->RemoveFreeNotification(this);
  FTarget = target;
  if (FTarget) FTarget->FreeNotification(this);
}

void TComponentWatch::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FTarget) FTarget = nullptr;
}
}  // namespace QMComponentRef
