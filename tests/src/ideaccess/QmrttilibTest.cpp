/*
 * Exercises cloning, property queries, property paths and variant type names on small classes that
 * publish their properties through registration macros. The classes are declared first, then
 * registered, and the tests reach their properties by the registered names. Cloning is judged by
 * two things: equal values, and pointers that show whether a sub-object was copied into or
 * replaced. One class carries an event property on purpose, so that the tests can make a clone
 * fail halfway, for a single object and inside a list.
 */
#include "ideaccess/Qmrttilib.h"

#include "rtl/Classes.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qmrttilib;

namespace {

QM_ENUM(TQrttiColour, qcRed, qcGreen, qcBlue)
using TQrttiColours = Set<TQrttiColour>;

// An owned sub-object that knows how to assign itself.
class TQrttiFont : public TPersistent {
  QM_CLASS(TQrttiFont, TPersistent)
 public:
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  int GetSize() const { return FSize; }
  void SetSize(int v) { FSize = v; }
  // Copies both fields when the source is also a TQrttiFont. Any other source goes to the base
  // class, and so does null, because dynamic_cast of a null pointer gives null.
  void Assign(TPersistent* source) override {
    if (auto* f = dynamic_cast<TQrttiFont*>(source)) {
      FName = f->FName;
      FSize = f->FSize;
      return;
    }
    TPersistent::Assign(source);
  }

 private:
  String FName;
  int FSize = 0;
};

// An owned sub-object without Assign: copied through its published properties.
class TQrttiMargins : public TObject {
  QM_CLASS(TQrttiMargins, TObject)
 public:
  int GetLeft() const { return FLeft; }
  void SetLeft(int v) { FLeft = v; }

 private:
  int FLeft = 0;
};

// One published property of every kind the variant round trip carries, two owned sub-objects
// (one behind a setter that stores the pointer, so sharing it would free it twice), a reference
// to a component and a read-only property.
class TQrttiSample : public TPersistent {
  QM_CLASS(TQrttiSample, TPersistent)
 public:
  TQrttiSample() = default;
  // Deletes both sub-objects, so each sample must still hold its own pair when it dies. FLink is
  // left alone because the component belongs to someone else; the clone test points it at a local
  // variable.
  ~TQrttiSample() override {
    delete FFont;
    delete FMargins;
  }
  Integer GetCount() const { return FCount; }
  void SetCount(Integer v) { FCount = v; }
  char GetLetter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  TQrttiColour GetColour() const { return FColour; }
  void SetColour(TQrttiColour v) { FColour = v; }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  TQrttiColours GetColours() const { return FColours; }
  void SetColours(TQrttiColours v) { FColours = v; }
  Int64 GetBig() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  Variant GetExtra() const { return FExtra; }
  void SetExtra(const Variant& v) { FExtra = v; }
  // There is no setter for the font, so a clone can only change the contents of the object that is
  // already there.
  TQrttiFont* GetFont() const { return FFont; }
  TQrttiMargins* GetMargins() const { return FMargins; }
  // The destructor deletes whatever pointer was stored here last, which is why the clone test
  // compares the address before and after.
  void SetMargins(TQrttiMargins* v) { FMargins = v; }
  TComponent* GetLink() const { return FLink; }
  void SetLink(TComponent* v) { FLink = v; }
  // Computed from the caption and without a setter: a clone gets the right length by receiving the
  // caption, not by writing this property.
  int GetLength() const { return static_cast<int>(FCaption.size()); }

 private:
  Integer FCount = 0;
  char FLetter = ' ';
  TQrttiColour FColour = qcRed;
  bool FEnabled = false;
  double FRatio = 0;
  String FCaption;
  TQrttiColours FColours;
  Int64 FBig = 0;
  Variant FExtra;
  TQrttiFont* FFont = new TQrttiFont;
  TQrttiMargins* FMargins = new TQrttiMargins;
  TComponent* FLink = nullptr;
};

// An event property between two texts: the variant round trip cannot carry it.
class TQrttiWithEvent : public TObject {
  QM_CLASS(TQrttiWithEvent, TObject)
 public:
  // The names Alpha, OnChange and Zeta follow each other both in the registration and in the
  // alphabet. A copy going through them in that order writes Alpha, stops at the event and leaves
  // Zeta as it was.
  String GetAlpha() const { return FAlpha; }
  void SetAlpha(const String& v) { FAlpha = v; }
  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& v) { FOnChange = v; }
  String GetZeta() const { return FZeta; }
  void SetZeta(const String& v) { FZeta = v; }

 private:
  String FAlpha, FZeta;
  TNotifyEvent FOnChange;
};

// Item for the list tests. Two texts and a number are kinds the variant round trip can carry, so
// objects of this class clone completely, in contrast to TQrttiWithEvent.
class TQrttiTemplate : public TObject {
  QM_CLASS(TQrttiTemplate, TObject)
 public:
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  String GetText() const { return FText; }
  void SetText(const String& v) { FText = v; }
  int GetIndent() const { return FIndent; }
  void SetIndent(int v) { FIndent = v; }

 private:
  String FName, FText;
  int FIndent = 0;
};

// Adds only a class name of its own, so that a search by name has to climb from it through
// TComponent and TPersistent to TObject.
class TQrttiButton : public TComponent {
  QM_CLASS(TQrttiButton, TComponent)
 public:
  using TComponent::TComponent;
};

}  // namespace

// The second macro argument is the name the tests use in texts such as "Font.Name"; getter and
// setter follow it. Renaming a property here therefore changes the expected name list, the
// property paths and the error messages below.
QM_DEFINE_CLASS(TQrttiFont, QM_PUBLISHED(TQrttiFont, Name, GetName, SetName),
                QM_PUBLISHED(TQrttiFont, Size, GetSize, SetSize))
QM_DEFINE_CLASS(TQrttiMargins, QM_PUBLISHED(TQrttiMargins, Left, GetLeft, SetLeft))
QM_DEFINE_CLASS(TQrttiSample, QM_PUBLISHED(TQrttiSample, Count, GetCount, SetCount),
                QM_PUBLISHED(TQrttiSample, Letter, GetLetter, SetLetter),
                QM_PUBLISHED(TQrttiSample, Colour, GetColour, SetColour),
                QM_PUBLISHED(TQrttiSample, Enabled, GetEnabled, SetEnabled),
                QM_PUBLISHED(TQrttiSample, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TQrttiSample, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TQrttiSample, Colours, GetColours, SetColours),
                QM_PUBLISHED(TQrttiSample, Big, GetBig, SetBig),
                QM_PUBLISHED(TQrttiSample, Extra, GetExtra, SetExtra),
                QM_PUBLISHED_READONLY(TQrttiSample, Font, GetFont),
                QM_PUBLISHED(TQrttiSample, Margins, GetMargins, SetMargins),
                QM_PUBLISHED(TQrttiSample, Link, GetLink, SetLink),
                QM_PUBLISHED_READONLY(TQrttiSample, Length, GetLength))
QM_DEFINE_CLASS(TQrttiWithEvent, QM_PUBLISHED(TQrttiWithEvent, Alpha, GetAlpha, SetAlpha),
                QM_PUBLISHED(TQrttiWithEvent, OnChange, GetOnChange, SetOnChange),
                QM_PUBLISHED(TQrttiWithEvent, Zeta, GetZeta, SetZeta))
QM_DEFINE_CLASS(TQrttiTemplate, QM_PUBLISHED(TQrttiTemplate, Name, GetName, SetName),
                QM_PUBLISHED(TQrttiTemplate, Text, GetText, SetText),
                QM_PUBLISHED(TQrttiTemplate, Indent, GetIndent, SetIndent))
QM_DEFINE_CLASS(TQrttiButton)

namespace {

// Runs the callable and returns the message of the Exception it throws. If nothing is thrown, the
// fixed text comes back instead, which equals none of the expected messages, so a missing
// exception fails the comparison. Exceptions of unrelated types pass through to the test
// framework.
template <class F>
String MessageOf(F&& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "<no exception>";
}

// Returns a new object that the caller has to place under an owner; the tests hand it straight to
// a TObjectList.
TQrttiTemplate* Template(const String& name, const String& text, int indent) {
  auto* t = new TQrttiTemplate;
  t->SetName(name);
  t->SetText(text);
  t->SetIndent(indent);
  return t;
}

TEST(Qmrttilib, CloneObjectCopiesEveryKindWithoutSharingOwnedObjects) {
  // Declared before both samples, so it outlives the links that point to it.
  TComponent linked(nullptr);
  TQrttiSample source;
  source.SetCount(-42);
  source.SetLetter('Q');
  source.SetColour(qcBlue);
  source.SetEnabled(true);
  source.SetRatio(2.5);
  source.SetCaption("caption");
  source.SetColours({qcRed, qcBlue});
  // Two to the power of 40 does not fit into 32 bits, so a copy that passed through a plain
  // integer would lose the value.
  source.SetBig(Int64{1} << 40);
  source.SetExtra(Variant("extra"));
  source.GetFont()->SetName("Courier");
  source.GetFont()->SetSize(10);
  source.GetMargins()->SetLeft(7);
  source.SetLink(&linked);

  TQrttiSample copy;
  // The addresses are noted before the clone. Equal contents alone would not show whether the
  // sub-objects were filled in place or exchanged for those of the source.
  TQrttiFont* ownFont = copy.GetFont();
  TQrttiMargins* ownMargins = copy.GetMargins();
  CloneObject(&source, &copy);

  EXPECT_EQ(copy.GetCount(), -42);
  EXPECT_EQ(copy.GetLetter(), 'Q');
  EXPECT_EQ(copy.GetColour(), qcBlue);
  EXPECT_TRUE(copy.GetEnabled());
  EXPECT_EQ(copy.GetRatio(), 2.5);
  EXPECT_EQ(copy.GetCaption(), "caption");
  EXPECT_TRUE(copy.GetColours() == (TQrttiColours{qcRed, qcBlue}));
  EXPECT_EQ(copy.GetBig(), Int64{1} << 40);
  EXPECT_EQ(copy.GetExtra().AsString(), "extra");
  // Owned sub-objects stay the copy's own, with the source's contents.
  EXPECT_EQ(copy.GetFont(), ownFont);
  EXPECT_EQ(copy.GetFont()->GetName(), "Courier");
  EXPECT_EQ(copy.GetFont()->GetSize(), 10);
  EXPECT_EQ(copy.GetMargins(), ownMargins);
  EXPECT_EQ(copy.GetMargins()->GetLeft(), 7);
  // A component is referred to, not copied.
  EXPECT_EQ(copy.GetLink(), &linked);
}

TEST(Qmrttilib, CloneObjectRefusesNilAndDifferentClasses) {
  TQrttiTemplate a, b;
  TQrttiWithEvent other;
  a.SetName("kept");
  EXPECT_EQ(MessageOf([&] { CloneObject(nullptr, &b); }), "源对象和目标对象都不能为nil");
  EXPECT_EQ(MessageOf([&] { CloneObject(&a, nullptr); }), "源对象和目标对象都不能为nil");
  // Both objects descend directly from TObject, but a common ancestor is not enough: the classes
  // themselves have to match.
  EXPECT_EQ(MessageOf([&] { CloneObject(&a, &other); }), "源对象和目标对象不是同样的对象类型");
  EXPECT_EQ(other.GetAlpha(), "");
}

TEST(Qmrttilib, CloneObjectStopsAtAKindTheVariantCannotCarry) {
  TQrttiWithEvent source, copy;
  source.SetAlpha("a");
  source.SetZeta("z");
  // The handler is not what makes the clone fail. The list test further down clones an object
  // whose event was left unset, and that stops at the same property.
  source.SetOnChange([](TObject*) {});
  EXPECT_THROW(CloneObject(&source, &copy), EPropertyError);
  EXPECT_EQ(copy.GetAlpha(), "a");  // written before the event property
  EXPECT_EQ(copy.GetZeta(), "");    // never reached
}

TEST(Qmrttilib, CloneObjectListCopiesEveryItemInOrder) {
  TObjectList source, destination;
  source.Add(Template("if", "if () {\n}", 2));
  source.Add(Template("for", "for (;;) {\n}", 4));
  // This older item has to disappear: the count expected afterwards is 2, not 3.
  destination.Add(Template("old", "", 0));
  CloneObjectList(&source, &destination);
  ASSERT_EQ(destination.GetCount(), 2);
  for (int i = 0; i < 2; ++i) {
    auto* s = static_cast<TQrttiTemplate*>(source.GetItem(i));
    auto* d = static_cast<TQrttiTemplate*>(destination.GetItem(i));
    // Equal pointers would mean that the lists share an item instead of holding a copy, and the
    // value checks below would then pass without proving anything.
    ASSERT_NE(s, d);
    EXPECT_EQ(d->GetName(), s->GetName());
    EXPECT_EQ(d->GetText(), s->GetText());
    EXPECT_EQ(d->GetIndent(), s->GetIndent());
  }
}

TEST(Qmrttilib, CloneObjectListIgnoresNilListsAndEmptiesForAnEmptySource) {
  TObjectList list, empty;
  list.Add(Template("a", "", 0));
  CloneObjectList(nullptr, &list);
  CloneObjectList(&list, nullptr);
  EXPECT_EQ(list.GetCount(), 1);
  // Source and destination are the same object here, so emptying the destination first would lose
  // the items that were to be copied.
  CloneObjectList(&list, &list);  // a list is a copy of itself already
  EXPECT_EQ(list.GetCount(), 1);
  CloneObjectList(&empty, &list);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(Qmrttilib, CloneObjectListKeepsTheCopiesMadeBeforeAFailureAndFreesTheFailedOne) {
  TObjectList source, destination;
  source.Add(Template("first", "x", 1));
  source.Add(new TQrttiWithEvent);  // its copy fails at the event property
  source.Add(Template("third", "y", 3));
  // The first item is copied, the second raises inside the routine, and that ends the copying
  // without reaching the caller. The third item could be cloned but is not tried, hence a count of
  // 1 and not 2.
  CloneObjectList(&source, &destination);  // raises nothing
  ASSERT_EQ(destination.GetCount(), 1);
  EXPECT_EQ(static_cast<TQrttiTemplate*>(destination.GetItem(0))->GetName(), "first");
  // The failed copy is freed: the leak checker of the sanitizer build watches this.
}

TEST(Qmrttilib, PropertyQueries) {
  TQrttiSample sample;
  sample.SetEnabled(true);

  TStringList names;
  // The list is replaced, not extended, so this line must be gone afterwards.
  names.Add("stale");
  GetPropNames(&sample, &names);
  // Thirteen names in alphabetical order, not in the order of registration. The read-only
  // properties Font and Length are among them.
  EXPECT_EQ(names.GetCommaText(),
            "Big,Caption,Colour,Colours,Count,Enabled,Extra,Font,Length,Letter,Link,Margins,Ratio");

  // Names are matched without regard to case, and a null object simply has no properties.
  EXPECT_TRUE(HasPublishedProp(&sample, "caption"));
  EXPECT_TRUE(HasPublishedProp(&sample, "Length"));
  EXPECT_FALSE(HasPublishedProp(&sample, "Nope"));
  EXPECT_FALSE(HasPublishedProp(nullptr, "Caption"));

  EXPECT_TRUE(GetBoolProp(&sample, "Enabled"));
  sample.SetEnabled(false);
  EXPECT_FALSE(GetBoolProp(&sample, "enabled"));
  // An enumeration such as Colour is refused just like a text, with the property's name in the
  // message. A name that does not exist raises EPropertyError instead.
  EXPECT_EQ(MessageOf([&] { GetBoolProp(&sample, "Colour"); }), "对象的Colour属性不是布尔属性");
  EXPECT_EQ(MessageOf([&] { GetBoolProp(&sample, "Caption"); }), "对象的Caption属性不是布尔属性");
  EXPECT_THROW(GetBoolProp(&sample, "Nope"), EPropertyError);
}

TEST(Qmrttilib, InheritsFromClassNameIgnoresCase) {
  TQrttiButton button(nullptr);
  for (const char* name : {"tqrttibutton", "TComponent", "tpersistent", "TObject"})
    EXPECT_TRUE(InheritsFromClassName(&button, name)) << name;
  // Neither an unrelated class name nor a null object raises anything; both give false.
  EXPECT_FALSE(InheritsFromClassName(&button, "TForm"));
  EXPECT_FALSE(InheritsFromClassName(nullptr, "TObject"));
}

// Both arguments are changed by the call: the object becomes the holder of the last property, and
// the path shrinks to that property's name. Starting from the sample, "Font.Name" ends with the
// font object and "Name".
TEST(Qmrttilib, ParsePropWalksToTheOwnerOfTheLastProperty) {
  TQrttiSample sample;
  struct Row {
    const char* Path;
    bool Result;
    TObject* Object;
    const char* Rest;  // or the message raised
  };
  TQrttiMargins* margins = sample.GetMargins();
  const Row rows[] = {
      {"Caption", true, &sample, "Caption"},
      {"Font.Name", true, sample.GetFont(), "Name"},
      {"margins.Left", true, margins, "Left"},
      {"Link.Name", false, nullptr, "Name"},  // through a nil object property
      {"Caption.Size", false, nullptr, "Invalid property value"},
      {"Nope.Size", false, nullptr, "Property Nope does not exist"},
  };
  // For the two rows that raise, only the message is compared, in the catch block. If such a row
  // stopped raising, its path would no longer match Rest and the row would still fail.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Path);
    TObject* object = &sample;
    String path = r.Path;
    try {
      EXPECT_EQ(ParseProp(object, path), r.Result);
      EXPECT_EQ(object, r.Object);
      EXPECT_EQ(path, r.Rest);
    } catch (const EPropertyError& e) {
      EXPECT_EQ(e.Message(), r.Rest);
    }
  }
  // With no object to start from, the result is false and the path stays whole, unlike the
  // "Link.Name" row, where the walk had already used up "Link".
  TObject* none = nullptr;
  String path = "Font.Name";
  EXPECT_FALSE(ParseProp(none, path));
  EXPECT_EQ(path, "Font.Name");
}

TEST(Qmrttilib, GetVariantTypeNamesTheTypeCodes) {
  struct Row {
    Variant Value;
    const char* Name;
  };
  // The C++ type of each literal picks the type code: 1.5f gives Single and 1.5 gives Double,
  // while 1 gives Integer but an Int64 gives an empty name.
  const Row rows[] = {
      {Variant(), "Empty"},
      {Variants::Null(), "Null"},
      {Variant(short{1}), "SmallInt"},
      {Variant(1), "Integer"},
      {Variant(1.5f), "Single"},
      {Variant(1.5), "Double"},
      {Variants::VarAsType(Variant(2), varCurrency), "Currency"},
      {Variants::VarFromDateTime(1.0), "Date"},
      {Variants::VarAsType(Variant("w"), varOleStr), "OleStr"},
      {Variant(true), "Boolean"},
      {Variant(IntfPtr<IInterface>()), "Unknown"},
      {Variant(static_cast<unsigned char>(7)), "Byte"},
      {Variant("text"), "String"},
      {Variant(Int64{5}), ""},  // a code the table does not name
  };
  for (const Row& r : rows) EXPECT_EQ(GetVariantType(r.Value), r.Name) << r.Name;
}

}  // namespace
