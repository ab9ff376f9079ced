// A pointer to a component that turns null when the component is freed. The features keep such
// pointers to what the IDE or a dialog owns and frees on its own schedule: the settings page a
// configuration dialog hosts, which goes with the dialog's tab sheet, say.
//
// The reference holds a free notification on the component it points at; the class library
// keeps that link on both sides, so the component and the reference may go in either order.
// A reference is not copied: each one is its own watcher.
#pragma once

#include "rtl/Classes.h"

namespace QMComponentRef {
// The watcher behind a reference: a component without owner that learns of its target's end.
class TComponentWatch final : public TComponent {
 public:
  TComponentWatch() : TComponent(nullptr) {}
  TComponent* GetTarget() const noexcept { return FTarget; }
  // Watches `target` (null: nothing) instead of the component watched so far.
  void SetTarget(TComponent* target);

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TComponent* FTarget = nullptr;
};
}  // namespace QMComponentRef

template <class T>
class TComponentRef {
 public:
  TComponentRef() = default;
  TComponentRef(const TComponentRef&) = delete;
  TComponentRef& operator=(const TComponentRef&) = delete;

  TComponentRef& operator=(T* component) {
    FWatch.SetTarget(component);
    FTyped = component;
    return *this;
  }
  T* Get() const noexcept { return FWatch.GetTarget() ? FTyped : nullptr; }
  T* operator->() const noexcept { return Get(); }
  operator T*() const noexcept { return Get(); }

 private:
  QMComponentRef::TComponentWatch FWatch;
  // The component as given, kept beside the watcher's so that T may be incomplete where the
  // reference is only read; it counts only while the watcher still has its target.
  T* FTyped = nullptr;
};
