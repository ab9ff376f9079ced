// References that turn null when their component is freed.
#include "core/QMComponentRef.h"

#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
TEST(ComponentRef, TurnsNullWhenItsComponentIsFreedWithItsOwner) {
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* page = new TComponent(owner.get());
  TComponentRef<TComponent> ref;
  EXPECT_EQ(ref.Get(), nullptr);
  ref = page;
  EXPECT_EQ(ref.Get(), page);
  owner.reset();
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST(ComponentRef, WatchesOnlyTheComponentItPointsAtNow) {
  auto first = std::make_unique<TComponent>(nullptr);
  auto second = std::make_unique<TComponent>(nullptr);
  TComponentRef<TComponent> ref;
  ref = first.get();
  ref = second.get();
  first.reset();  // no longer watched: the reference keeps the second
  EXPECT_EQ(ref.Get(), second.get());
  ref = nullptr;
  EXPECT_EQ(ref.Get(), nullptr);
  second.reset();
}

TEST(ComponentRef, MayGoBeforeItsComponent) {
  auto page = std::make_unique<TComponent>(nullptr);
  TComponentRef<TComponent> kept;
  kept = page.get();
  {
    TComponentRef<TComponent> gone;
    gone = page.get();
  }
  // Freeing the page tells only the reference still there (telling the one that went would
  // touch freed memory, which the sanitizer build reports).
  page.reset();
  EXPECT_EQ(kept.Get(), nullptr);
}
}  // namespace
