/*
 * Exercises the run-time type information, closures, counted interfaces, GUIDs and assertions of
 * the rtl headers against small sample classes. TSample and TSampleChild publish their accessors
 * by macro; the tests then reach the same values by name through TypInfo and compare them with
 * what the ordinary getters return. A separate interface hierarchy ends in TImpl, which reports
 * its own destruction through a counter owned by the test. Each test builds its own objects, so
 * the tests do not depend on running order.
 */
#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

QM_ENUM(TColorKind, ckRed, ckGreen, ckBlue)

class TSample : public TObject {
  QM_CLASS(TSample, TObject)
 public:
  int GetCount() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  TColorKind GetKind() const { return FKind; }
  void SetKind(TColorKind v) { FKind = v; }
  Set<TColorKind> GetKinds() const { return FKinds; }
  void SetKinds(Set<TColorKind> v) { FKinds = v; }
  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent e) { FOnClick = e; }
  // The count lives on the receiver, so a test can tell which object a handler is bound to, as
  // opposed to which object raised the event.
  void Clicked(TObject*) { ++Clicks; }
  int Clicks = 0;

 private:
  int FCount = 0;
  String FName;
  TColorKind FKind = ckRed;
  Set<TColorKind> FKinds;
  TNotifyEvent FOnClick;
};

class TSampleChild : public TSample {
  QM_CLASS(TSampleChild, TSample)
 public:
  bool GetFlag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }

 private:
  bool FFlag = false;
  double FRatio = 0;
};

}  // namespace

// The order of these entries is under test: PropListOrderDeclarationOrSorted expects Name before
// Count, and Ratio before Flag, which is neither accessor order nor alphabetical. Clicked is
// registered as a method so that its code pointer can be turned back into a name.
QM_DEFINE_CLASS(TSample, QM_PUBLISHED(TSample, Name, GetName, SetName),
                QM_PUBLISHED(TSample, Count, GetCount, SetCount),
                QM_PUBLISHED(TSample, Kind, GetKind, SetKind),
                QM_PUBLISHED(TSample, Kinds, GetKinds, SetKinds),
                QM_PUBLISHED(TSample, OnClick, GetOnClick, SetOnClick),
                QM_PUBLISHED_METHOD(TSample, Clicked))
QM_DEFINE_CLASS(TSampleChild, QM_PUBLISHED(TSampleChild, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TSampleChild, Flag, GetFlag, SetFlag))

TEST(ClassInfo, NamesAncestryAndFactory) {
  TSampleChild c;
  EXPECT_EQ(c.ClassName(), "TSampleChild");
  EXPECT_EQ(c.ClassParent(), TSample::StaticClass());
  EXPECT_TRUE(c.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TSample::StaticClass()->InheritsFrom(TSampleChild::StaticClass()));
  EXPECT_TRUE(c.ClassType()->InheritsFromName("tsample"));
  // NewInstance hands back a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<TObject> made(c.ClassType()->NewInstance());
  EXPECT_EQ(made->ClassType(), TSampleChild::StaticClass());
}

TEST(TypInfo, PropListOrderDeclarationOrSorted) {
  auto names = [](const TPropList& l) {
    std::vector<String> out;
    for (PPropInfo p : l) out.push_back(p->Name);
    return out;
  };
  // Unsorted, the ancestor's properties come before the child's, each group in registration order.
  EXPECT_EQ(names(TypInfo::GetPropList(TSampleChild::ClassInfo())),
            (std::vector<String>{"Name", "Count", "Kind", "Kinds", "OnClick", "Ratio", "Flag"}));
  // Sorting merges both classes into one alphabetical list, so Flag lands between Count and Kind.
  EXPECT_EQ(names(TypInfo::GetPropList(TSampleChild::ClassInfo(), tkProperties, true)),
            (std::vector<String>{"Count", "Flag", "Kind", "Kinds", "Name", "OnClick", "Ratio"}));
  // A kind filter of tkMethod yields the event property only; the published method Clicked is not
  // a property and stays out.
  EXPECT_EQ(names(TypInfo::GetPropList(TSampleChild::ClassInfo(), TTypeKinds{tkMethod})),
            (std::vector<String>{"OnClick"}));
}

TEST(TypInfo, GetAndSetByKind) {
  TSampleChild c;
  // The lower-case name finds the property registered as Name, so lookup ignores case.
  TypInfo::SetStrProp(&c, "name", "abc");
  TypInfo::SetOrdProp(&c, "Count", 42);
  TypInfo::SetOrdProp(&c, "Kind", ckBlue);
  TypInfo::SetSetProp(&c, "Kinds", "[ckRed, ckBlue]");
  TypInfo::SetFloatProp(&c, "Ratio", 2.5);
  TypInfo::SetOrdProp(&c, "Flag", 1);
  EXPECT_EQ(c.GetName(), "abc");
  EXPECT_EQ(c.GetCount(), 42);
  EXPECT_EQ(c.GetKind(), ckBlue);
  // The last argument asks for the brackets. The text is rebuilt from the set, which is why the
  // blank after the comma in the input is gone.
  EXPECT_EQ(TypInfo::GetSetProp(&c, "Kinds", true), "[ckRed,ckBlue]");
  EXPECT_DOUBLE_EQ(TypInfo::GetFloatProp(&c, "Ratio"), 2.5);
  EXPECT_TRUE(c.GetFlag());
  PPropInfo kind = TypInfo::GetPropInfo(&c, "Kind");
  EXPECT_EQ(TypInfo::GetEnumName(kind->PropType, 1), "ckGreen");
  EXPECT_EQ(TypInfo::GetEnumValue(kind->PropType, "CKGREEN"), 1);
  EXPECT_EQ(TypInfo::GetEnumValue(kind->PropType, "none"), -1);
  // The ordinals run from 0 for ckRed to 2 for ckBlue, so 7 is out of range and must not reach the
  // setter.
  EXPECT_THROW(TypInfo::SetOrdProp(&c, "Kind", 7), ERangeError);
  EXPECT_THROW(TypInfo::GetOrdProp(&c, "Missing"), EPropertyError);
  EXPECT_THROW(TypInfo::SetSetProp(&c, "Kinds", "[ckPurple]"), EPropertyError);
  EXPECT_THROW(TypInfo::GetStrProp(&c, "Count"), EPropertyError);
}

TEST(TypInfo, MethodPropertiesAndPublishedMethodNames) {
  TSample a, b;
  // Two objects keep the roles apart: a holds the event, b receives it. Raising it on a must
  // therefore count on b.
  TypInfo::SetMethodProp(&a, "OnClick", TNotifyEvent(&b, &TSample::Clicked));
  a.GetOnClick()(&a);
  EXPECT_EQ(b.Clicks, 1);
  TMethod m = TypInfo::GetMethodProp(&a, "OnClick");
  EXPECT_EQ(m.DataObject(), &b);
  EXPECT_EQ(b.MethodName(m.Code()), "Clicked");
  // The closure takes an int where OnClick passes a TObject pointer, so the signature mismatch has
  // to surface as a cast error.
  EXPECT_THROW(TypInfo::SetMethodProp(&a, "OnClick", TClosure<void(int)>([](int) {})), EInvalidCast);
}

TEST(Closure, EqualityAndEmptiness) {
  TSample a, b;
  TNotifyEvent e1(&a, &TSample::Clicked), e2(&a, &TSample::Clicked), e3(&b, &TSample::Clicked);
  TNotifyEvent none;
  // Equality looks at the bound object and method: e1 and e2 were built separately yet match,
  // while e3 differs by its object alone.
  EXPECT_TRUE(e1 == e2);
  EXPECT_FALSE(e1 == e3);
  EXPECT_TRUE(none.IsEmpty());
  int calls = 0;
  TNotifyEvent l([&](TObject*) { ++calls; });
  TNotifyEvent copy = l;
  copy(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(copy == l);
  // A lambda has no such pair to compare. A copy equals its source, but a second lambda with the
  // same text does not.
  EXPECT_FALSE(copy == TNotifyEvent([&](TObject*) { ++calls; }));
}

namespace {
class IAlpha : public virtual IInterface {
  QM_INTERFACE(IInterface, "{11111111-2222-3333-4444-555555555555}")
  virtual int Alpha() = 0;
};
class IAlpha2 : public virtual IAlpha {
  QM_INTERFACE(IAlpha, "{11111111-2222-3333-4444-555555555556}")
  virtual int Alpha2() = 0;
};
class IBeta : public virtual IInterface {
  QM_INTERFACE(IInterface, "{AAAAAAAA-2222-3333-4444-555555555555}")
  virtual int Beta() = 0;
};
// QM_INTERFACES lists IAlpha2 alone, yet the test obtains IAlpha as well, so a query must also
// follow the parent named in QM_INTERFACE.
class TImpl : public TInterfacedObject, public virtual IAlpha2 {
  QM_CLASS(TImpl, TInterfacedObject)
  QM_INTERFACES(IAlpha2)
 public:
  explicit TImpl(int* freed) : FFreed(freed) {}
  ~TImpl() override { ++*FFreed; }
  int Alpha() override { return 1; }
  int Alpha2() override { return 2; }

 private:
  int* FFreed;
};
}  // namespace
QM_DEFINE_CLASS(TImpl)

TEST(Interfaces, QueryCountAndCastErrors) {
  // Declared outside the inner block because the destructor of TImpl writes to it. Both references
  // share one object, so the count stays 0 inside the block and is exactly 1 after it.
  int freed = 0;
  {
    IntfPtr<IAlpha2> a2(new TImpl(&freed));
    IntfPtr<IAlpha> a;
    // ASSERT, not EXPECT, since the next line dereferences the pointer this call fills.
    ASSERT_TRUE(Supports(a2, a));
    EXPECT_EQ(a->Alpha(), 1);
    EXPECT_FALSE(Supports<IBeta>(a2));
    EXPECT_THROW(IntfCast<IBeta>(a2), EIntfCastError);
    try {
      IntfCast<IBeta>(a2);
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Interface not supported");
    }
    EXPECT_EQ(freed, 0);
  }
  EXPECT_EQ(freed, 1);
}

TEST(Guid, ParseAndFormat) {
  // constexpr makes the compiler itself run Parse, so this also proves that it works in constant
  // expressions.
  constexpr TGUID g = TGUID::Parse("{7FD1CE91-E053-11D1-AB0B-00C04FB16FB3}");
  EXPECT_EQ(g.ToString(), "{7FD1CE91-E053-11D1-AB0B-00C04FB16FB3}");
  // Braces are optional and hex digits may be in either case, but an opening brace without its
  // partner is refused, as is a last group one digit short.
  EXPECT_TRUE(TGUID::FromString("7fd1ce91-e053-11d1-ab0b-00c04fb16fb3") == g);
  EXPECT_THROW(TGUID::FromString("{7FD1CE91-E053-11D1-AB0B-00C04FB16FB}"), EConvertError);
  EXPECT_THROW(TGUID::FromString("{7FD1CE91-E053-11D1-AB0B-00C04FB16FB3"), EConvertError);
}

TEST(Assertions, NameUnitAndLine) {
  try {
    Assert(false, "Bad state", "QMExpert", 422);
    // Reached only if Assert returns; FAIL then reports the missing exception.
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), "Bad state (QMExpert, line 422)");
    EXPECT_EQ(e.UnitName(), "QMExpert");
    EXPECT_EQ(e.LineNumber(), 422);
  }
}
