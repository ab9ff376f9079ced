#include "rtl/Classes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <functional>

namespace {

using Log = std::vector<String>;

// A component that writes what it hears into a shared log: "A -C" is A told that C goes,
// "A +C" that C came, "free A" the start of A's destruction, "A destroying" that A was marked
// as going before that (which an owner does for what it owns).
class TLogged : public TComponent {
 public:
  TLogged(TComponent* owner, const String& name, Log& log) : TComponent(owner), FLog(log) {
    SetName(name);
  }
  ~TLogged() override {
    FLog.push_back("free " + GetName());
    if (GetComponentState().Contains(csDestroying)) FLog.push_back(GetName() + " destroying");
  }
  using TComponent::Notification;

 protected:
  void Notification(TComponent* c, TOperation op) override {
    FLog.push_back(GetName() + (op == opInsert ? " +" : " -") + (c ? c->GetName() : "nil"));
    TComponent::Notification(c, op);
  }

 private:
  Log& FLog;
};

// A component whose Notification does not pass the news on (nor drop the link itself).
class TDeaf : public TComponent {
 public:
  using TComponent::TComponent;
  int heard = 0;

 protected:
  void Notification(TComponent*, TOperation) override { ++heard; }
};

std::vector<TComponent*> ComponentsOf(const TComponent* c) {
  std::vector<TComponent*> r;
  for (int i = 0; i < c->GetComponentCount(); ++i) r.push_back(c->GetComponent(i));
  return r;
}

// ---------------------------------------------------------------------------------------------
// Ownership

TEST(ComponentOwnership, OwnerListsFindsAndOrdersItsComponents) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  auto* c = new TComponent(&owner);
  auto* grandchild = new TComponent(a);
  a->SetName("Alpha");
  b->SetName("Beta");
  grandchild->SetName("Deep");
  EXPECT_EQ(ComponentsOf(&owner), (std::vector<TComponent*>{a, b, c}));
  EXPECT_EQ(a->GetOwner(), &owner);
  EXPECT_EQ(owner.FindComponent("BETA"), b);
  EXPECT_EQ(owner.FindComponent("Deep"), nullptr);  // owned components only
  EXPECT_EQ(owner.FindComponent(""), nullptr);      // c has no name, and "" finds nothing
  EXPECT_EQ(c->GetComponentIndex(), 2);
  EXPECT_EQ(owner.GetComponentIndex(), -1);
  c->SetComponentIndex(-5);
  EXPECT_EQ(ComponentsOf(&owner), (std::vector<TComponent*>{c, a, b}));
  c->SetComponentIndex(99);
  EXPECT_EQ(ComponentsOf(&owner), (std::vector<TComponent*>{a, b, c}));
  EXPECT_EQ(MessageOf<EListError>([&] { owner.GetComponent(3); }),
            "List index out of bounds (3)");
}

TEST(ComponentOwnership, RemoveAndInsertMoveAComponentBetweenOwners) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  c->SetName("Shared");
  first.RemoveComponent(c);
  EXPECT_EQ(c->GetOwner(), nullptr);
  EXPECT_EQ(first.GetComponentCount(), 0);
  second.InsertComponent(c);
  EXPECT_EQ(c->GetOwner(), &second);
  first.InsertComponent(c);  // taken from its owner first: never listed twice
  EXPECT_EQ(second.GetComponentCount(), 0);
  EXPECT_EQ(ComponentsOf(&first), (std::vector<TComponent*>{c}));
  second.RemoveComponent(c);  // not second's: left alone
  EXPECT_EQ(c->GetOwner(), &first);
}

TEST(ComponentOwnership, InsertingAClashingNameChangesNothing) {
  TComponent owner(nullptr), other(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  auto* b = new TComponent(&other);
  b->SetName("BUTTON1");
  EXPECT_EQ(MessageOf<EComponentError>([&] { owner.InsertComponent(b); }),
            "A component named BUTTON1 already exists");
  EXPECT_EQ(b->GetOwner(), &other);
  EXPECT_EQ(owner.GetComponentCount(), 1);
}

TEST(ComponentOwnership, DestructionFreesOwnedComponentsLastFirst) {
  Log log;
  auto* owner = new TLogged(nullptr, "Owner", log);
  new TLogged(owner, "One", log);
  auto* two = new TLogged(owner, "Two", log);
  new TLogged(two, "TwoChild", log);
  new TLogged(owner, "Three", log);
  log.clear();
  delete owner;
  EXPECT_EQ(log, (Log{"free Owner", "free Three", "Three destroying",
                      "free Two", "Two destroying", "free TwoChild", "TwoChild destroying",
                      "free One", "One destroying"}));
}

TEST(ComponentOwnership, AFreedComponentLeavesItsOwnerWhichTellsEveryComponent) {
  Log log;
  TLogged owner(nullptr, "Owner", log);
  new TLogged(&owner, "A", log);
  auto* b = new TLogged(&owner, "B", log);
  new TLogged(&owner, "C", log);
  log.clear();
  delete b;
  // The owner and its components hear of it, last first, while B is still listed (B's own
  // override is gone by then).
  EXPECT_EQ(log, (Log{"free B", "Owner -B", "C -B", "A -B"}));
  EXPECT_EQ(owner.GetComponentCount(), 2);
  EXPECT_EQ(owner.FindComponent("B"), nullptr);

  log.clear();
  auto* d = new TLogged(nullptr, "D", log);
  owner.InsertComponent(d);
  EXPECT_EQ(log, (Log{"Owner +D", "D +D", "C +D", "A +D"}));
}

TEST(ComponentOwnership, ClassInformationMakesAnOwnedComponent) {
  TComponent owner(nullptr);
  TObject* made = TComponent::StaticClass()->NewInstance(&owner);
  EXPECT_EQ(dynamic_cast<TComponent*>(made)->GetOwner(), &owner);
  EXPECT_EQ(owner.GetComponentCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Names

TEST(ComponentNames, UniqueAmongAnOwnersComponentsIgnoringCase) {
  struct Case {
    int component;  // 0 or 1: two components of one owner; 2: one without owner
    String name;
    String error;
  };
  const Case cases[] = {
      {0, "Button1", ""},
      {1, "button1", "A component named button1 already exists"},
      {0, "BUTTON1", ""},  // the same component may change the case of its name
      {1, "1abc", "'1abc' is not a valid component name"},
      {1, "a b", "'a b' is not a valid component name"},
      {1, "", ""},
      {0, "", ""},  // any number of components may have no name
      {1, "_x9", ""},
      {0, "_X9", "A component named _X9 already exists"},
      {2, "_x9", ""},  // a component without owner clashes with nobody
  };
  TComponent owner(nullptr);
  TComponent* components[] = {new TComponent(&owner), new TComponent(&owner), nullptr};
  TComponent loose(nullptr);
  components[2] = &loose;
  for (const Case& c : cases) {
    TComponent* target = components[c.component];
    String before = target->GetName();
    EXPECT_EQ(MessageOf<EComponentError>([&] { target->SetName(c.name); }), c.error) << c.name;
    EXPECT_EQ(target->GetName(), c.error.empty() ? c.name : before) << c.name;
  }
}

TEST(ComponentNames, PublishedNameAndTag) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Taken");
  auto* c = new TComponent(&owner);
  TPropList props = TypInfo::GetPropList(c);
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0]->Name, "Name");
  EXPECT_EQ(props[1]->Name, "Tag");
  TypInfo::SetStrProp(c, "Name", "Edit1");
  EXPECT_EQ(c->GetName(), "Edit1");
  EXPECT_THROW(TypInfo::SetStrProp(c, "Name", "taken"), EComponentError);
  const auto big = static_cast<NativeInt>(sizeof(NativeInt) == 8 ? 0x123456789A : 0x12345678);
  TypInfo::SetOrdProp(c, "Tag", big);
  EXPECT_EQ(c->GetTag(), big);
  EXPECT_EQ(TypInfo::GetOrdProp(c, "Tag"), big);
}

// ---------------------------------------------------------------------------------------------
// Free notification: component C is owned by A and on B's free-notification list. Whichever of
// them goes first, the others are told, and nobody touches a freed component afterwards (the
// sanitizer preset shows any such touch).

TEST(ComponentFreeNotification, EitherSideMayGoFirst) {
  struct Case {
    const char* order;  // the components freed, in this order
    Log log;
  };
  const Case cases[] = {
      {"AB", {"free A", "C -C", "free C", "C destroying", "B -C", "free B"}},
      {"BA", {"free B", "C -B", "free A", "C -C", "free C", "C destroying"}},
      {"CAB", {"free C", "B -C", "A -C", "free A", "free B"}},
      {"CBA", {"free C", "B -C", "A -C", "free B", "free A"}},
  };
  for (const Case& c : cases) {
    Log log;
    auto* a = new TLogged(nullptr, "A", log);
    auto* b = new TLogged(nullptr, "B", log);
    auto* owned = new TLogged(a, "C", log);
    owned->FreeNotification(b);
    log.clear();
    for (const char* p = c.order; *p; ++p) {
      if (*p == 'A') delete a;
      if (*p == 'B') delete b;
      if (*p == 'C') delete owned;
    }
    EXPECT_EQ(log, c.log) << c.order;
  }
}

TEST(ComponentFreeNotification, TheLinkIsMutualAndCanBeDropped) {
  Log log;
  auto* a = new TLogged(nullptr, "A", log);
  auto* b = new TLogged(nullptr, "B", log);
  b->FreeNotification(a);
  b->FreeNotification(a);  // once is enough
  log.clear();
  delete b;  // a is told that b goes, although only b asked
  EXPECT_EQ(log, (Log{"free B", "A -B"}));

  b = new TLogged(nullptr, "B", log);
  a->FreeNotification(b);
  b->RemoveFreeNotification(a);  // either side drops both directions
  log.clear();
  delete a;
  delete b;
  EXPECT_EQ(log, (Log{"free A", "free B"}));
}

TEST(ComponentFreeNotification, ComponentsOfOneOwnerHearThroughTheOwner) {
  Log log;
  TLogged owner(nullptr, "Owner", log);
  auto* x = new TLogged(&owner, "X", log);
  auto* y = new TLogged(&owner, "Y", log);
  y->FreeNotification(x);
  log.clear();
  delete y;
  EXPECT_EQ(log, (Log{"free Y", "Owner -Y", "X -Y"}));
}

TEST(ComponentFreeNotification, ALinkIsDroppedEvenWhenNotificationKeepsTheNewsToItself) {
  TComponent owner(nullptr);
  auto* deaf = new TDeaf(nullptr);
  auto* c = new TComponent(&owner);
  c->FreeNotification(deaf);
  delete c;  // deaf hears it without calling the inherited Notification
  EXPECT_EQ(deaf->heard, 1);
  delete deaf;  // must not reach back to the freed c
  EXPECT_EQ(owner.GetComponentCount(), 0);
}

TEST(ComponentFreeNotification, AnOwnerFreedWithALinkedComponentOfItsOwn) {
  Log log;
  auto* watcher = new TLogged(nullptr, "W", log);
  auto* owner = new TLogged(nullptr, "O", log);
  auto* inner = new TLogged(owner, "I", log);
  inner->FreeNotification(watcher);
  owner->FreeNotification(watcher);
  log.clear();
  delete owner;
  EXPECT_EQ(log, (Log{"free O", "W -O", "I -I", "free I", "I destroying",
                      "W -I"}));
  log.clear();
  delete watcher;
  EXPECT_EQ(log, (Log{"free W"}));
}

// ---------------------------------------------------------------------------------------------
// State

TEST(ComponentState, LoadedAndDesigning) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetComponentStateFlag(csLoading, true);
  a->Loaded();
  EXPECT_FALSE(a->GetComponentState().Contains(csLoading));

  owner.SetDesigning(true);
  EXPECT_TRUE(a->GetComponentState().Contains(csDesigning));
  auto* b = new TComponent(&owner);  // a component joining a designing owner designs too
  EXPECT_TRUE(b->GetComponentState().Contains(csDesigning));
  owner.SetDesigning(false);
  EXPECT_FALSE(b->GetComponentState().Contains(csDesigning));

  EXPECT_FALSE(owner.GetComponentState().Contains(csDestroying));
  owner.Destroying();
  EXPECT_TRUE(a->GetComponentState().Contains(csDestroying));
}

}  // namespace
