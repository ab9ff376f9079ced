/*
 * Checks that component trees survive being written to a stream and read back, first in the binary
 * form and then in the text form that converts to and from it. The small classes at the top
 * publish properties of many kinds, and their macros list those properties for the writer and
 * reader. The ComponentStream fixture registers classes, builds a rich form and moves bytes
 * through one shared memory stream, while expected bytes are put together by hand with Short,
 * Ident, Str and Header. TextForm builds on that fixture and adds the two conversions. Setters and
 * Loaded record their calls in a shared log, so the order of loading can be compared as well.
 */
#include "rtl/Filer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::vector<String> gLog;  // what Loaded and the setters saw, in order

QM_ENUM(TFilerColor, fcRed, fcGreen, fcBlue)
using TFilerColors = Set<TFilerColor>;
// The first element of this and the next enumeration is the starting value of a TFilerRule field,
// so a fresh rule is expected to stream coLarge and paWarn by name.
QM_ENUM(TFilerCompare, coLarge, coLess, coLargeEqual, coLessEqual, coEqual, coNotEqual)
QM_ENUM(TFilerAction, paWarn, paCorrect)

// A rule of the property correction expert, as its rule files hold it.
class TFilerRule : public TComponent {
  // Pairs with the QM_DEFINE_CLASS entry further down, which lists the published properties. A
  // class needs both parts before StaticClass can be handed to the registration in SetUp.
  QM_CLASS(TFilerRule, TComponent)
 public:
  // The reader makes components from their class information, passing just an owner, so each
  // streamed component class here keeps a constructor of this shape.
  explicit TFilerRule(TComponent* owner) : TComponent(owner) {}
  bool GetActive() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  String GetCompName() const { return FCompName; }
  void SetCompName(const String& v) { FCompName = v; }
  String GetPropName() const { return FPropName; }
  void SetPropName(const String& v) { FPropName = v; }
  TFilerCompare GetCompare() const { return FCompare; }
  void SetCompare(TFilerCompare v) { FCompare = v; }
  String GetValue() const { return FValue; }
  void SetValue(const String& v) { FValue = v; }
  TFilerAction GetAction() const { return FAction; }
  void SetAction(TFilerAction v) { FAction = v; }
  String GetToValue() const { return FToValue; }
  void SetToValue(const String& v) { FToValue = v; }

 private:
  // These starting values show in the tests: a rule read from a stream that leaves a property out
  // keeps them, and a fresh rule is written with them.
  bool FActive = false;
  String FCompName, FPropName, FValue, FToValue;
  TFilerCompare FCompare = coLarge;
  TFilerAction FAction = paWarn;
};

// A persistent object that is no component. It has no entry of its own in the stream: its
// properties are written under the owning property's path, such as Font.Name and Font.Size.
class TFilerFont : public TPersistent {
  QM_CLASS(TFilerFont, TPersistent)
 public:
  String GetName() const { return FName; }
  void SetName(const String& v) { FName = v; }
  int GetSize() const { return FSize; }
  void SetSize(int v) { FSize = v; }

 private:
  String FName;
  int FSize = 0;
};

// An item of the Items collection. Its Target refers to a component by name, so a reader may have
// to keep the reference waiting until that component has been read.
class TFilerItem : public TCollectionItem {
  QM_CLASS(TFilerItem, TCollectionItem)
 public:
  explicit TFilerItem(TCollection* c) : TCollectionItem(c) {}
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  int GetWidth() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; }
  TComponent* GetTarget() const { return FTarget; }
  void SetTarget(TComponent* v) { FTarget = v; }

 private:
  String FCaption;
  int FWidth = 0;
  // A plain pointer that owns nothing and asks for no free notification, so it must not be
  // followed once the target is freed.
  TComponent* FTarget = nullptr;
};

// A non-visual component with a property of every kind the stream knows.
class TFilerThing : public TComponent {
  QM_CLASS(TFilerThing, TComponent)
 public:
  // The collection is told its item class here, so Add makes TFilerItem objects. The static_casts
  // in the tests depend on that.
  explicit TFilerThing(TComponent* owner) : TComponent(owner), FItems(TFilerItem::StaticClass()) {}

  bool GetFlag() const { return FFlag; }
  void SetFlag(bool v) { FFlag = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TFilerColor GetColor() const { return FColor; }
  void SetColor(TFilerColor v) { FColor = v; }
  TFilerColors GetColors() const { return FColors; }
  void SetColors(TFilerColors v) { FColors = v; }
  int GetCount() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  Int64 GetBig() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float GetSmall() const { return FSmall; }
  void SetSmall(float v) { FSmall = v; }
  char GetLetter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  String GetTitle() const { return FTitle; }
  // Logs the component state at the moment of the call, which shows whether a value came from the
  // reader (" loading reading") or from ordinary code (no suffix).
  void SetTitle(const String& v) {
    FTitle = v;
    auto state = GetComponentState();
    gLog.push_back("title " + v + (state.Contains(csLoading) ? " loading" : "") +
                   (state.Contains(csReading) ? " reading" : ""));
  }
  // Font, Lines and Items are handed out as pointers to members and published without a setter.
  // The reader fills the existing object in place, and the thing keeps ownership.
  TFilerFont* GetFont() { return &FFont; }
  TStrings* GetLines() { return &FLines; }
  TCollection* GetItems() { return &FItems; }
  TFilerThing* GetBuddy() const { return FBuddy; }
  // Stores the bare pointer without taking ownership. Two things may point at each other, as in
  // RichForm, and freeing one does not clear the other's pointer.
  void SetBuddy(TFilerThing* v) { FBuddy = v; }
  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent v) { FOnClick = v; }
  // A name whose length byte is no value type byte.
  int GetPreferredItemHeightInPixels() const { return FHeight; }
  // The published name has 27 characters, so its length byte is 0x1B.
  void SetPreferredItemHeightInPixels(int v) { FHeight = v; }

  std::vector<Byte> Data;  // streamed by DefineProperties as "Data"

  void DefineProperties(TFiler* filer) override {
    // The inherited call keeps whatever the base class defines for itself in the stream.
    TComponent::DefineProperties(filer);
    // The stream passed to the read procedure is taken to hold just this property's bytes, since
    // its size becomes the size of Data. The vector is resized first, so that ReadBuffer has room
    // to write into, and an empty block skips the read. The last argument is false for an empty
    // vector, which tells the filer that there is nothing to write.
    filer->DefineBinaryProperty("Data", TStreamProc([this](TStream* s) {
                                  Data.resize(static_cast<std::size_t>(s->GetSize()));
                                  if (!Data.empty())
                                    s->ReadBuffer(Data.data(), static_cast<Longint>(Data.size()));
                                }),
                                TStreamProc([this](TStream* s) {
                                  s->WriteBuffer(Data.data(), static_cast<Longint>(Data.size()));
                                }),
                                !Data.empty());
  }
  void Loaded() override {
    // The inherited Loaded clears csLoading, so it has to run before anything that expects the
    // component to be complete.
    TComponent::Loaded();
    // Naming the buddy here proves that references are already set when Loaded runs, even one to a
    // component that comes later in the stream.
    gLog.push_back("loaded " + GetName() + (FBuddy ? " buddy " + FBuddy->GetName() : ""));
  }

 private:
  // FVisible starts as true to agree with the default declared for Visible in
  // QM_PUBLISHED_DEFAULT. Change one and the other has to follow, or a stream without Visible
  // gives a different value from the one that was written.
  bool FFlag = false, FVisible = true;
  TFilerColor FColor = fcRed;
  TFilerColors FColors;
  int FCount = 0;
  Int64 FBig = 0;
  double FRatio = 0;
  float FSmall = 0;
  char FLetter = 0;
  String FTitle;
  // The three nested objects are members, so they live and die with the thing, and pointers from
  // their getters end with it too.
  TFilerFont FFont;
  TStringList FLines;
  TCollection FItems;
  TFilerThing* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  int FHeight = 0;
};

// TFilerControl and TFilerPanel refer to each other, so the control's two parent methods are
// defined after the panel is complete.
class TFilerPanel;

// Like a control: it lives under a parent panel, which streams it as a child.
class TFilerControl : public TFilerThing {
  QM_CLASS(TFilerControl, TFilerThing)
 public:
  explicit TFilerControl(TComponent* owner) : TFilerThing(owner) {}
  // Takes the control out of its parent's Kids, which would otherwise keep a pointer to a freed
  // object. With no parent left this does nothing.
  ~TFilerControl() override { SetParentComponent(nullptr); }
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  // Mirrors Kids of the parent: a control is in a panel's Kids exactly while this points at that
  // panel. SetParentComponent keeps the two in step, so code that sets this field directly must
  // look after the list itself.
  TFilerPanel* ParentPanel = nullptr;
};

class TFilerPanel : public TFilerControl {
  QM_CLASS(TFilerPanel, TFilerControl)
 public:
  explicit TFilerPanel(TComponent* owner) : TFilerControl(owner) {}
  // Cuts the link from the children's side. A form's owned controls are freed in the TComponent
  // destructor, after Kids of the form is gone, and each of them then calls
  // SetParentComponent(nullptr). Without this loop that call would erase from a destroyed vector.
  ~TFilerPanel() override {
    for (TFilerControl* kid : Kids) kid->ParentPanel = nullptr;
  }
  void GetChildren(const TGetChildProc& proc, TComponent* root) override {
    // A kid owned by something other than the root is skipped and stays out of this root's stream.
    // A component without a parent, such as Thing1 in RichForm, is not in Kids, so this loop does
    // not pass it on.
    TFilerControl::GetChildren(proc, root);
    for (TFilerControl* kid : Kids)
      if (kid->GetOwner() == root) proc(kid);
  }
  // Holds the children in the order they were given this parent, which is also the order
  // GetChildren passes them on. It owns none of them.
  std::vector<TFilerControl*> Kids;
};

TComponent* TFilerControl::GetParentComponent() const {
  return ParentPanel;
}

// Leaves the old parent before joining the new one, so a control is listed once at most. Setting
// the same parent again moves the control to the end of Kids.
void TFilerControl::SetParentComponent(TComponent* parent) {
  if (ParentPanel) std::erase(ParentPanel->Kids, this);
  // Null is tested before InheritsFrom is called, and the class is tested before the cast. A
  // component that is no panel counts as no parent.
  ParentPanel = parent && parent->InheritsFrom(TFilerPanel::StaticClass())
                    ? static_cast<TFilerPanel*>(parent)
                    : nullptr;
  if (ParentPanel) ParentPanel->Kids.push_back(this);
}

// A form: the root of a layout, with a published method events bind to. It has no parent.
class TFilerForm : public TFilerPanel {
  QM_CLASS(TFilerForm, TFilerPanel)
 public:
  explicit TFilerForm(TComponent* owner) : TFilerPanel(owner) {}
  // Overrides the control's answer, so a form counts as a root although it inherits the parent
  // handling.
  bool HasParent() const override { return false; }
  // Published by name below, so a stream can hold "ThingClick" and the reader can bind it to the
  // new root. The counter shows which form instance was called.
  void ThingClick(TObject*) { ++Clicks; }
  int Clicks = 0;
};

// Registered with the reader although it is no component.
class TFilerNotComponent : public TPersistent {
  // Lets the tests tell "not registered" from "registered but unusable": the lookup has an entry,
  // yet the reader must still refuse it as a component.
  QM_CLASS(TFilerNotComponent, TPersistent)
};

// Never registered.
class TFilerHidden : public TComponent {
  QM_CLASS(TFilerHidden, TComponent)
 public:
  explicit TFilerHidden(TComponent* owner) : TComponent(owner) {}
};

}  // namespace

// The order of the entries is the order in which the writer puts the properties, and
// RuleFileHasTheExactLayout compares it byte by byte, so reordering them changes the stream. Font,
// Lines and Items are read-only entries, while ThingClick is published as a method so that events
// can name it. TFilerControl and TFilerPanel add no entries and rely on those of TFilerThing.
QM_DEFINE_CLASS(TFilerRule, QM_PUBLISHED(TFilerRule, Active, GetActive, SetActive),
                QM_PUBLISHED(TFilerRule, CompName, GetCompName, SetCompName),
                QM_PUBLISHED(TFilerRule, PropName, GetPropName, SetPropName),
                QM_PUBLISHED(TFilerRule, Compare, GetCompare, SetCompare),
                QM_PUBLISHED(TFilerRule, Value, GetValue, SetValue),
                QM_PUBLISHED(TFilerRule, Action, GetAction, SetAction),
                QM_PUBLISHED(TFilerRule, ToValue, GetToValue, SetToValue))
QM_DEFINE_CLASS(TFilerFont, QM_PUBLISHED(TFilerFont, Name, GetName, SetName),
                QM_PUBLISHED(TFilerFont, Size, GetSize, SetSize))
QM_DEFINE_CLASS(TFilerItem, QM_PUBLISHED(TFilerItem, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TFilerItem, Width, GetWidth, SetWidth),
                QM_PUBLISHED(TFilerItem, Target, GetTarget, SetTarget))
QM_DEFINE_CLASS(TFilerThing, QM_PUBLISHED(TFilerThing, Flag, GetFlag, SetFlag),
                QM_PUBLISHED_DEFAULT(TFilerThing, Visible, GetVisible, SetVisible, true),
                QM_PUBLISHED(TFilerThing, Color, GetColor, SetColor),
                QM_PUBLISHED(TFilerThing, Colors, GetColors, SetColors),
                QM_PUBLISHED(TFilerThing, Count, GetCount, SetCount),
                QM_PUBLISHED(TFilerThing, Big, GetBig, SetBig),
                QM_PUBLISHED(TFilerThing, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TFilerThing, Small, GetSmall, SetSmall),
                QM_PUBLISHED(TFilerThing, Letter, GetLetter, SetLetter),
                QM_PUBLISHED(TFilerThing, Title, GetTitle, SetTitle),
                QM_PUBLISHED_READONLY(TFilerThing, Font, GetFont),
                QM_PUBLISHED_READONLY(TFilerThing, Lines, GetLines),
                QM_PUBLISHED_READONLY(TFilerThing, Items, GetItems),
                QM_PUBLISHED(TFilerThing, Buddy, GetBuddy, SetBuddy),
                QM_PUBLISHED(TFilerThing, OnClick, GetOnClick, SetOnClick),
                QM_PUBLISHED(TFilerThing, PreferredItemHeightInPixels,
                             GetPreferredItemHeightInPixels, SetPreferredItemHeightInPixels))
QM_DEFINE_CLASS(TFilerControl)
QM_DEFINE_CLASS(TFilerPanel)
QM_DEFINE_CLASS(TFilerForm, QM_PUBLISHED_METHOD(TFilerForm, ThingClick))
QM_DEFINE_CLASS(TFilerNotComponent)
QM_DEFINE_CLASS(TFilerHidden)

namespace {

using Bytes = std::string;

// One length byte and then the text: Short("OK") gives 02 4F 4B. The length must fit in that byte,
// so callers keep to 255 characters. The 300-character value further down is written with a
// four-byte length instead.
Bytes Short(const String& s) {
  return Bytes(1, static_cast<char>(s.size())) + s;
}
Bytes Ident(const String& s) {
  // An identifier value: enumeration elements, method names and component references take this
  // form. Ident("coLarge") gives 07 07 and then the seven letters.
  return "\x07" + Short(s);
}
// A string value short enough for a one-byte length. It differs from Ident in its type byte alone,
// so mixing them up gives a wrong value type.
Bytes Str(const String& s) {
  return "\x06" + Short(s);
}
// The start of a root component: signature, class name and component name. A root without a name
// still has its zero length byte, so Header("TFilerRule") ends in 00.
Bytes Header(const String& cls, const String& name = "") {
  return "TPF0" + Short(cls) + Short(name);
}

// Copies the whole stream from its beginning, wherever the position is, so the result outlives
// later changes to the stream.
Bytes Contents(TMemoryStream& ms) {
  return Bytes(reinterpret_cast<const char*>(ms.GetMemory()),
               static_cast<std::size_t>(ms.GetSize()));
}
// Writing leaves the position at the end, so it is set back to the start, ready for a reader.
void Fill(TMemoryStream& ms, const Bytes& bytes) {
  ms.Clear();
  ms.WriteBuffer(bytes.data(), static_cast<Longint>(bytes.size()));
  ms.SetPosition(0);
}

class ComponentStream : public ::testing::Test {
 protected:
  // Runs before each test, so the same classes are registered again and again. TFilerHidden is
  // left out on purpose for the unregistered case. TFilerFont and TFilerItem are absent too,
  // because the owning property or collection makes them and the reader does not look them up by
  // name.
  void SetUp() override {
    Classes::RegisterClasses({TFilerRule::StaticClass(), TFilerThing::StaticClass(),
                              TFilerControl::StaticClass(), TFilerPanel::StaticClass(),
                              TFilerForm::StaticClass(), TFilerNotComponent::StaticClass()});
    // The log is global and would otherwise carry lines over from the previous test.
    gLog.clear();
  }

  // The stream's root read into `into`, or into a new instance when null.
  std::unique_ptr<TComponent> Read(const Bytes& bytes, TComponent* into = nullptr) {
    Fill(Stream, bytes);
    TComponent* c = Stream.ReadComponent(into);
    // A new root belongs to the caller through the returned pointer. An instance passed in stays
    // with whoever owns it, so null is returned to prevent a second owner.
    return into ? nullptr : std::unique_ptr<TComponent>(c);
  }
  // Uses the same Stream as Read, so earlier contents are lost. The bytes come back as a copy and
  // stay valid for a later Read.
  Bytes Write(TComponent* c) {
    Stream.Clear();
    Stream.WriteComponent(c);
    return Contents(Stream);
  }

  // A form with one thing of every property kind, a panel with a child, references forward and
  // back, a collection, string lines, binary data and an event.
  std::unique_ptr<TFilerForm> RichForm() {
    // Building the form calls SetTitle and so adds lines to gLog. A test that compares the log has
    // to clear it afterwards.
    auto form = std::make_unique<TFilerForm>(nullptr);
    form->SetName("FormMain");
    form->SetTitle("Main");
    // The form owns the thing, the panel and the inner control, so deleting the form frees them.
    // Ownership and parent are separate: Inner belongs to the form but is streamed inside Panel1.
    auto* thing = new TFilerThing(form.get());
    thing->SetName("Thing1");
    thing->SetFlag(true);
    thing->SetVisible(false);
    thing->SetColor(fcBlue);
    thing->SetColors({fcRed, fcBlue});
    // -40000 lies below the 16-bit range and takes the four-byte form, while the next value, two
    // to the power of 40, needs the eight-byte form.
    thing->SetCount(-40000);
    thing->SetBig(Int64{1} << 40);
    thing->SetRatio(-2.75e-3);
    thing->SetSmall(0.5f);
    thing->SetLetter('Q');
    thing->SetPreferredItemHeightInPixels(21);
    // 300 characters and more do not fit a one-byte length, so the long string form is used. The
    // line break and the quotes also have to survive the text conversion.
    thing->SetTitle(String(300, 'w') + "\r\n'quoted'");
    thing->GetFont()->SetName("Tahoma");
    thing->GetFont()->SetSize(8);
    thing->GetLines()->Add("one");
    // An empty line between two others must not be dropped or end the list early.
    thing->GetLines()->Add("");
    thing->GetLines()->Add("\xE4\xB8\xAD\xE6\x96\x87");
    // A zero byte and bytes above 0x7F show that binary data is not handled as text anywhere on
    // the way.
    thing->Data = {0, 1, 0xFE, 0xFF};
    thing->SetOnClick(TNotifyEvent(form.get(), &TFilerForm::ThingClick));
    auto* panel = new TFilerPanel(form.get());
    panel->SetName("Panel1");
    panel->SetParentComponent(form.get());
    auto* inner = new TFilerControl(form.get());
    inner->SetName("Inner");
    inner->SetParentComponent(panel);
    // Thing1 comes before Inner in the stream, so this reference points back to a component
    // already read, and the one in the next line points forward.
    inner->SetBuddy(thing);
    thing->SetBuddy(inner);  // a reference to a component read later
    auto* item = static_cast<TFilerItem*>(panel->GetItems()->Add());
    item->SetCaption("first");
    item->SetTarget(inner);
    static_cast<TFilerItem*>(panel->GetItems()->Add())->SetWidth(7);
    return form;
  }

  // Shared by Read and Write, which both clear it first. Tests that use it directly have to set
  // the position themselves.
  TMemoryStream Stream;
};

// The cases sit on both sides of each size limit: 127 fits one byte and 128 needs two, 32767 fits
// two and 32768 needs four, and 2147483648 needs eight. Bytes go lowest first, so -129, which is
// FF7F in 16 bits, is written as 03 7F FF.
TEST_F(ComponentStream, IntegersTakeTheirSmallestForm) {
  struct Case {
    Int64 value;
    Bytes bytes;
  };
  // Literals that contain a zero byte are given an explicit length, since a string made from the
  // bare literal would stop at that zero.
  const Case cases[] = {
      {0, Bytes("\x02\x00", 2)},
      {-128, "\x02\x80"},
      {127, "\x02\x7F"},
      {128, Bytes("\x03\x80\x00", 3)},
      {-129, "\x03\x7F\xFF"},
      {32767, "\x03\xFF\x7F"},
      {32768, Bytes("\x04\x00\x80\x00\x00", 5)},
      {-32769, "\x04\xFF\x7F\xFF\xFF"},
      {2147483647, "\x04\xFF\xFF\xFF\x7F"},
      {-2147483647 - 1, Bytes("\x04\x00\x00\x00\x80", 5)},
      {2147483648, Bytes("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
  };
  for (const Case& c : cases) {
    Stream.Clear();
    // The writer is a temporary and is gone at the end of this statement, so its buffered bytes
    // are in the stream before Contents looks at it.
    TWriter(&Stream).WriteInteger(c.value);
    EXPECT_EQ(Contents(Stream), c.bytes) << c.value;
    Stream.SetPosition(0);
    TReader reader(&Stream);
    EXPECT_EQ(reader.ReadInt64(), c.value);
    // Nothing left over shows that the reader consumed exactly the bytes that the writer produced.
    EXPECT_EQ(reader.BytesLeft(), 0);
  }
}

// A rule file: a count, then each rule as a root component with its signature.
TEST_F(ComponentStream, RuleFileHasTheExactLayout) {
  // One rule has each property set and the other has none, which shows what the writer leaves out:
  // empty strings are skipped, while false and the first enumeration elements are still written.
  TFilerRule full(nullptr), fresh(nullptr);
  full.SetActive(true);
  full.SetCompName("TButton");
  full.SetPropName("Caption");
  full.SetCompare(coLargeEqual);
  full.SetValue(String(300, 'x'));
  full.SetAction(paCorrect);
  full.SetToValue("OK");
  {
    // The inner block ends the writer's life, and with it its buffering, before the bytes are
    // compared.
    TWriter writer(&Stream, 4096);
    writer.WriteInteger(2);
    writer.WriteRootComponent(&full);
    writer.WriteRootComponent(&fresh);
  }
  // The parts follow the published order. Type byte 09 is true and 08 is false. The long string
  // has type byte 0C and a four-byte length, lowest byte first: 300 is 0x012C, hence 2C 01 00 00.
  // The two zero bytes after each rule end its property list and its child list.
  Bytes expected = Bytes("\x02\x02") + Header("TFilerRule") + Short("Active") + "\x09" +
                   Short("CompName") + Str("TButton") + Short("PropName") + Str("Caption") +
                   Short("Compare") + Ident("coLargeEqual") + Short("Value") +
                   Bytes("\x0C\x2C\x01\x00\x00", 5) + String(300, 'x') + Short("Action") +
                   Ident("paCorrect") + Short("ToValue") + Str("OK") + Bytes(2, '\0') +
                   Header("TFilerRule") + Short("Active") + "\x08" + Short("Compare") +
                   Ident("coLarge") + Short("Action") + Ident("paWarn") + Bytes(2, '\0');
  EXPECT_EQ(Contents(Stream), expected);

  Stream.SetPosition(0);
  // One reader takes the count and both rules. Each ReadRootComponent call starts at the next
  // signature and returns a new component, which the unique_ptr then owns.
  TReader reader(&Stream, 4096);
  ASSERT_EQ(reader.ReadInteger(), 2);
  std::unique_ptr<TComponent> first(reader.ReadRootComponent(nullptr));
  std::unique_ptr<TComponent> second(reader.ReadRootComponent(nullptr));
  EXPECT_EQ(reader.BytesLeft(), 0);
  auto* a = static_cast<TFilerRule*>(first.get());
  auto* b = static_cast<TFilerRule*>(second.get());
  EXPECT_TRUE(a->GetActive());
  EXPECT_EQ(a->GetCompName(), "TButton");
  EXPECT_EQ(a->GetCompare(), coLargeEqual);
  EXPECT_EQ(a->GetValue(), String(300, 'x'));
  EXPECT_EQ(a->GetAction(), paCorrect);
  EXPECT_EQ(a->GetToValue(), "OK");
  EXPECT_FALSE(b->GetActive());
  EXPECT_EQ(b->GetValue(), "");
  EXPECT_EQ(b->GetAction(), paWarn);
}

TEST_F(ComponentStream, PropertiesInAnyOrderAndAbsentOnesKeepTheirValue) {
  // The stream gives Action before Value and Active, out of published order, and spells the
  // element PACORRECT, which must match paCorrect regardless of case.
  auto rule = Read(Header("TFilerRule") + Short("Action") + Ident("PACORRECT") + Short("Value") +
                   Str("5") + Short("Active") + "\x09" + Bytes(2, '\0'));
  auto* r = static_cast<TFilerRule*>(rule.get());
  EXPECT_EQ(r->GetAction(), paCorrect);
  EXPECT_EQ(r->GetValue(), "5");
  EXPECT_TRUE(r->GetActive());
  EXPECT_EQ(r->GetCompare(), coLarge);
  EXPECT_EQ(r->GetCompName(), "");
}

// Separate readers one after another: each leaves the stream just after what it read.
TEST_F(ComponentStream, SeveralRootsAndStandAloneValuesShareOneStream) {
  TFilerRule one(nullptr), two(nullptr);
  one.SetCompName("A");
  two.SetCompName("B");
  // Each writer here is a temporary that ends with its statement, so its bytes come before those
  // of the next one. 300 is beyond one byte and is stored as 03 2C 01.
  TWriter(&Stream).WriteInteger(300);
  Stream.WriteComponent(&one);
  Stream.WriteComponent(&two);
  TWriter(&Stream).WriteString("tail");
  Stream.SetPosition(0);
  // Each temporary reader may have buffered more than one value, so it has to set the stream back
  // to the first byte it did not use, or the next read would start too late.
  EXPECT_EQ(TReader(&Stream).ReadInteger(), 300);
  std::unique_ptr<TComponent> a(Stream.ReadComponent(nullptr));
  std::unique_ptr<TComponent> b(Stream.ReadComponent(nullptr));
  EXPECT_EQ(static_cast<TFilerRule*>(a.get())->GetCompName(), "A");
  EXPECT_EQ(static_cast<TFilerRule*>(b.get())->GetCompName(), "B");
  EXPECT_EQ(TReader(&Stream).ReadString(), "tail");
  EXPECT_EQ(Stream.GetPosition(), Stream.GetSize());
}

TEST_F(ComponentStream, RoundTripKeepsTheWholeTree) {
  auto form = RichForm();
  // Kept for the last check, which writes the copy again. Equal bytes cover properties that have
  // no expectation of their own here.
  Bytes bytes = Write(form.get());
  auto copy = Read(bytes);
  auto* f = static_cast<TFilerForm*>(copy.get());
  ASSERT_EQ(f->ClassType(), TFilerForm::StaticClass());
  EXPECT_EQ(f->GetName(), "FormMain");
  EXPECT_EQ(f->GetTitle(), "Main");
  auto* thing = static_cast<TFilerThing*>(f->FindComponent("Thing1"));
  auto* panel = static_cast<TFilerPanel*>(f->FindComponent("Panel1"));
  auto* inner = static_cast<TFilerControl*>(f->FindComponent("Inner"));
  ASSERT_TRUE(thing && panel && inner);
  // Inner counts here although it sits inside Panel1: the root owns the components read below it,
  // and nesting sets the parent alone.
  EXPECT_EQ(f->GetComponentCount(), 3);
  EXPECT_TRUE(thing->GetFlag());
  EXPECT_FALSE(thing->GetVisible());
  EXPECT_EQ(thing->GetColor(), fcBlue);
  EXPECT_EQ(thing->GetColors(), (TFilerColors{fcRed, fcBlue}));
  EXPECT_EQ(thing->GetCount(), -40000);
  EXPECT_EQ(thing->GetBig(), Int64{1} << 40);
  // Exact comparison is intended, because the binary form has to keep the value bit for bit.
  EXPECT_EQ(thing->GetRatio(), -2.75e-3);
  EXPECT_EQ(thing->GetSmall(), 0.5f);
  EXPECT_EQ(thing->GetLetter(), 'Q');
  EXPECT_EQ(thing->GetPreferredItemHeightInPixels(), 21);
  EXPECT_EQ(thing->GetTitle(), String(300, 'w') + "\r\n'quoted'");
  EXPECT_EQ(thing->GetFont()->GetName(), "Tahoma");
  EXPECT_EQ(thing->GetFont()->GetSize(), 8);
  EXPECT_EQ(thing->GetLines()->GetText(), "one\r\n\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n");
  EXPECT_EQ(thing->Data, (std::vector<Byte>{0, 1, 0xFE, 0xFF}));
  EXPECT_EQ(thing->GetBuddy(), inner);
  EXPECT_EQ(inner->GetBuddy(), thing);
  EXPECT_EQ(inner->ParentPanel, panel);
  EXPECT_EQ(panel->ParentPanel, f);
  ASSERT_EQ(panel->GetItems()->GetCount(), 2);
  auto* item = static_cast<TFilerItem*>(panel->GetItems()->GetItem(0));
  EXPECT_EQ(item->GetCaption(), "first");
  EXPECT_EQ(item->GetTarget(), inner);
  EXPECT_EQ(static_cast<TFilerItem*>(panel->GetItems()->GetItem(1))->GetWidth(), 7);
  ASSERT_TRUE(thing->GetOnClick());
  // Calls the event of the copy. The count rises on f, which shows that the closure was bound to
  // the new root and not to the form it was written from.
  thing->GetOnClick()(thing);
  EXPECT_EQ(f->Clicks, 1);
  EXPECT_EQ(Write(f), bytes);
}

// Closures the root cannot name, and references outside the root, are left out.
TEST_F(ComponentStream, WritesOnlyWhatCanBeReadBack) {
  // Declared before the form and owned by nobody, so it has a name but cannot be found from the
  // form being written.
  TFilerThing other(nullptr);
  other.SetName("Elsewhere");
  TFilerForm form(nullptr);
  auto* thing = new TFilerThing(&form);
  thing->SetBuddy(&other);
  // A lambda has no published method name, so the writer has nothing to put in the stream for it.
  thing->SetOnClick(TNotifyEvent([](TObject*) {}));
  Bytes bytes = Write(&form);
  EXPECT_EQ(bytes.find("Buddy"), Bytes::npos);
  EXPECT_EQ(bytes.find("OnClick"), Bytes::npos);
  // A reference to the root itself is written as the word Owner. That works here although the form
  // has no name.
  thing->SetBuddy(&form);
  EXPECT_NE(Write(&form).find(Short("Buddy") + Ident("Owner")), Bytes::npos);
}

TEST_F(ComponentStream, LoadedComesAfterTheWholeTreeWithReferencesSet) {
  auto form = RichForm();
  Bytes bytes = Write(form.get());
  // Drops the title lines logged while RichForm was being built, so that what remains comes from
  // the reader.
  gLog.clear();
  auto copy = Read(bytes);
  // The setters run first, with both flags set. Loaded follows for the root and then down the
  // tree, with Inner after the panel that holds it. Thing1 already names Inner as its buddy,
  // although Inner was read after it.
  const std::vector<String> expected = {
      "title Main loading reading",
      "title " + String(300, 'w') + "\r\n'quoted' loading reading",
      "loaded FormMain",
      "loaded Thing1 buddy Inner",
      "loaded Panel1",
      "loaded Inner buddy Thing1"};
  EXPECT_EQ(gLog, expected);
  // Neither csLoading nor csReading may remain on the root or on a component it owns once the read
  // is over.
  for (int i = 0; i < copy->GetComponentCount(); ++i)
    EXPECT_TRUE(copy->GetComponent(i)->GetComponentState().Empty());
  EXPECT_TRUE(copy->GetComponentState().Empty());
}

// A root read into an existing instance takes the stream's name, numbered when its owner has
// another component of that name already.
TEST_F(ComponentStream, ReadIntoAnInstanceTakesAFreeName) {
  TComponent owner(nullptr);
  auto* first = new TFilerForm(&owner);
  first->SetName("FormMain");
  auto* second = new TFilerForm(&owner);
  auto form = RichForm();
  Bytes bytes = Write(form.get());
  // Read returns null here because the form is owned elsewhere, so dropping the result frees
  // nothing.
  Read(bytes, first);
  Read(bytes, second);
  EXPECT_EQ(first->GetName(), "FormMain");
  EXPECT_EQ(second->GetName(), "FormMain_1");
  // Both forms have a child called Inner. Names must differ among one owner's components, so
  // children of different forms do not clash.
  EXPECT_NE(second->FindComponent("Inner"), nullptr);
}

TEST_F(ComponentStream, RejectsMalformedInput) {
  // The first zero byte ends the property list and the second ends the child list.
  const Bytes end(2, '\0');
  const Bytes rule = Header("TFilerRule");
  // Leaves the child list open, so that a case can append children. Such a case closes each child
  // with `end` and then the form's own child list with `end.substr(1)`.
  const Bytes form = Header("TFilerForm", "F") + end.substr(1);  // its properties ended
  struct Case {
    const char* what;
    Bytes bytes;
    String message;
    bool classNotFound = false;
  };
  // Messages about a property begin with the component's name, or with its class name when it has
  // none, as in T.OnClick and TFilerRule.Nope. The out-of-range integer is 2 to the power of 32 in
  // the eight-byte form, one step beyond what an int property can hold. The size cases claim more
  // than the stream has: 0x50 promises 80 characters where 3 follow, and 0x40000000 wide
  // characters would need a byte count that overflows 32 signed bits.
  const Case cases[] = {
      {"empty stream", "", "Invalid stream format"},
      {"wrong signature", "TPF1" + Short("TFilerRule") + Short("") + end, "Invalid stream format"},
      {"unknown class", Header("TNoSuchClass") + end, "Class TNoSuchClass not found", true},
      {"unregistered class", Header("TFilerHidden") + end, "Class TFilerHidden not found", true},
      {"class that is no component", Header("TFilerNotComponent") + end,
       "Class TFilerNotComponent not found", true},
      {"unknown property", rule + Short("Nope") + "\x09" + end,
       "Error reading TFilerRule.Nope: Property Nope does not exist"},
      {"path through a non-object", Header("TFilerThing") + Short("Count.X") + "\x09" + end,
       "Error reading TFilerThing.Count.X: Property Count does not exist"},
      {"value of the wrong type", rule + Short("Active") + Str("yes") + end,
       "Error reading TFilerRule.Active: Invalid property value"},
      {"unknown enumeration value", rule + Short("Compare") + Ident("coHuge") + end,
       "Error reading TFilerRule.Compare: Invalid property value"},
      {"unknown set element",
       Header("TFilerThing") + Short("Colors") + "\x0B" + Short("fcPink") + Bytes(1, '\0') + end,
       "Error reading TFilerThing.Colors: Invalid property value"},
      {"integer out of range",
       Header("TFilerThing") + Short("Count") + Bytes("\x13\0\0\0\0\1\0\0\0", 9) + end,
       "Error reading TFilerThing.Count: Invalid property value"},
      {"value to a read-only property", Header("TFilerThing") + Short("Lines") + Str("x") + end,
       "Error reading TFilerThing.Lines: Invalid property value"},
      {"unknown type byte", rule + Short("Active") + "\x30" + end, "Invalid stream format"},
      {"short string beyond the end", rule + Short("CompName") + "\x06\x50" + "abc",
       "Stream read error"},
      {"oversized long string", rule + Short("CompName") + Bytes("\x0C\xFF\xFF\xFF\x7F", 5) + "ab",
       "Stream read error"},
      {"negative long string", rule + Short("CompName") + Bytes("\x0C\xFF\xFF\xFF\xFF", 5) + "ab",
       "Stream read error"},
      {"oversized wide string", rule + Short("CompName") + Bytes("\x12\x00\x00\x00\x40", 5),
       "Stream read error"},
      {"oversized binary", Header("TFilerThing") + Short("Data") + Bytes("\x0A\x00\x00\x01\x00", 5),
       "Stream read error"},
      {"missing end markers", rule + Short("Active") + "\x09", "Stream read error"},
      {"unknown method",
       form + Short("TFilerThing") + Short("T") + Short("OnClick") + Ident("Nope") + end +
           end.substr(1),
       "Error reading T.OnClick: Method Nope not found"},
      {"unresolved reference",
       form + Short("TFilerThing") + Short("T") + Short("Buddy") + Ident("Nope") + end +
           end.substr(1),
       "Error reading T.Buddy: Component Nope not found"},
      {"reference of the wrong class",
       form + Short("TFilerThing") + Short("T") + Short("Buddy") + Ident("R") + end +
           Short("TFilerRule") + Short("R") + end + end.substr(1),
       "Error reading T.Buddy: Invalid property value"},
      {"inherited child without ancestor",
       form + "\xF1" + Short("TFilerThing") + Short("T") + end + end.substr(1),
       "Ancestor for 'T' not found"},
      {"duplicate child name",
       form + Short("TFilerThing") + Short("T") + end + Short("TFilerThing") + Short("t") + end +
           end.substr(1),
       "A component named t already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exception of another type passes both handlers and fails the test, so the type is checked
    // along with the message.
    try {
      Read(c.bytes);
      ADD_FAILURE() << "no exception";
    } catch (const EClassNotFound& e) {
      EXPECT_TRUE(c.classNotFound);
      EXPECT_EQ(e.Message(), c.message);
    } catch (const EReadError& e) {
      EXPECT_FALSE(c.classNotFound);
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(ComponentStream, EveryTruncationRaisesReadError) {
  auto form = RichForm();
  Bytes bytes = Write(form.get());
  // Stops one byte short of the full length, because the complete stream is valid. The run begins
  // with an empty stream, and the cuts fall inside names, values, lists and end markers alike.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_THROW(Read(bytes.substr(0, n)), EReadError);
  }
}

TEST_F(ComponentStream, DeepNestingIsRefused) {
  // Each panel is opened inside the one before it, with its property list ended and its child list
  // left open.
  Bytes nested = Header("TFilerPanel") + Bytes(1, '\0');
  for (int i = 0; i < 500; ++i)
    nested += Short("TFilerPanel") + Short("P" + std::to_string(i)) + Bytes(1, '\0');
  // More zero bytes than the 501 open child lists need, so the read cannot fail for want of end
  // markers and the depth alone is at fault.
  nested += Bytes(1001, '\0');
  EXPECT_THROW(Read(nested), EReadError);
  // Each 01 opens a list whose first element is the next 01. Skipping a value has to refuse deep
  // nesting just as reading components does.
  Fill(Stream, Bytes(100000, '\x01'));
  EXPECT_THROW(TReader(&Stream).SkipValue(), EReadError);
}

// A failed read frees the components it made, keeps what was read before into an existing
// root, and leaves no loading flag set.
TEST_F(ComponentStream, FailedReadCleansUp) {
  TFilerForm form(nullptr);
  // A is complete, with both of its lists ended. B fails at the unknown property Nope, after it
  // has been created but before it is finished.
  Bytes bytes = Header("TFilerForm", "F") + Bytes(1, '\0') + Short("TFilerThing") + Short("A") +
                Bytes(2, '\0') + Short("TFilerThing") + Short("B") + Short("Nope") + "\x09" +
                Bytes(4, '\0');
  EXPECT_THROW(Read(bytes, &form), EReadError);
  // A was finished and stays with the form, while B is freed again.
  EXPECT_EQ(form.GetComponentCount(), 1);
  EXPECT_NE(form.FindComponent("A"), nullptr);
  EXPECT_TRUE(form.GetComponentState().Empty());
  EXPECT_TRUE(form.GetComponent(0)->GetComponentState().Empty());
  EXPECT_THROW(Read(bytes), EReadError);  // the new root and its children go (checked by ASan)
}

// A collection read twice: the references waiting on the first items go with them.
TEST_F(ComponentStream, CollectionReadTwiceDropsPendingReferences) {
  // A list marker, one property and the end of the item. T comes later in the stream, so the
  // reference cannot be resolved at once.
  Bytes item = "\x01" + Short("Target") + Ident("T") + Bytes(1, '\0');
  Bytes items = Short("Items") + "\x0E" + item + Bytes(1, '\0');
  // The second Items value replaces the first, whose item is then freed while its reference to T
  // still waits. Resolving that reference later would write into freed memory. The bytes 02 05 are
  // an index of 5 in front of the first new item, and the item still ends up at position 0. The
  // final three zero bytes end T's properties, T's children and the form's children.
  Bytes bytes = Header("TFilerForm", "F") + items + Short("Items") + "\x0E" + "\x02\x05" + item +
                item + Bytes(1, '\0') + Bytes(1, '\0') + Short("TFilerThing") + Short("T") +
                Bytes(3, '\0');
  auto form = Read(bytes);
  auto* items2 = static_cast<TFilerForm*>(form.get())->GetItems();
  ASSERT_EQ(items2->GetCount(), 2);
  EXPECT_EQ(static_cast<TFilerItem*>(items2->GetItem(0))->GetTarget(), form->FindComponent("T"));
  EXPECT_EQ(static_cast<TFilerItem*>(items2->GetItem(1))->GetTarget(), form->FindComponent("T"));
}

// ---------------------------------------------------------------------------------------------
class TextForm : public ComponentStream {
 protected:
  // Works on the text alone and creates no components, so class names need not be registered and
  // property names are not checked against a class.
  Bytes TextToBinary(const String& text) {
    TStringStream in(text);
    TMemoryStream out;
    Classes::ObjectTextToBinary(&in, &out);
    return Contents(out);
  }
  // The converter reads from the current position, so the input goes through Fill, which rewinds
  // it.
  String BinaryToText(const Bytes& bytes) {
    TMemoryStream in;
    Fill(in, bytes);
    TStringStream out;
    Classes::ObjectBinaryToText(&in, &out);
    return out.GetDataString();
  }
};

TEST_F(TextForm, WritesTheTextOfAComponent) {
  TFilerRule rule(nullptr);
  rule.SetActive(true);
  rule.SetCompName("TButton");
  rule.SetCompare(coEqual);
  // A quote, a line break and a two-byte UTF-8 character take three different paths into the text:
  // the quote is doubled, control characters become #13#10, and the UTF-8 bytes are kept as they
  // are.
  rule.SetValue("it's\r\n\xC3\xA9");
  EXPECT_EQ(Classes::ComponentToText(&rule),
            "object TFilerRule\r\n"
            "  Active = True\r\n"
            "  CompName = 'TButton'\r\n"
            "  Compare = coEqual\r\n"
            "  Value = 'it''s'#13#10'\xC3\xA9'\r\n"
            "  Action = paWarn\r\n"
            "end\r\n");
}

// Mixes CRLF, LF and a lone CR after a byte order mark, so the parser has to take each of them as
// a line end. Values are spelt in less usual ways on purpose: #33 is '!', #81 is 'Q', $10 is 16,
// #$4E2D is one Chinese character, and the plus sign joins string parts across lines. Thing2 is
// used twice before it appears. ReadsEveryConstructIntoTheTree and ConvertsBothWays hold
// expectations for this text, so change them together.
constexpr const char* kLayout =
    "\xEF\xBB\xBF"
    "object FormMain: TFilerForm\n"
    "  Title = 'Main' +\r\n"
    "    ' window'#33\n"
    "  Count = -5\r"
    "  Big = 5000000000\n"
    "  Ratio = 1.5E2\n"
    "  Small = 0.25s\n"
    "  Letter = #81\n"
    "  Colors = [fcRed, fcBlue]\n"
    "  Color = FCGREEN\n"
    "  Flag = true\n"
    "  Visible = False\n"
    "  Font.Name = 'Tahoma'\n"
    "  Font.Size = $10\n"
    "  Lines.Strings = (\n"
    "    'one'\n"
    "    'two'#9'tabbed'\n"
    "    '\xE4\xB8\xAD')\n"
    "  Data = {\n"
    "    00FF\n"
    "    10}\n"
    "  object Panel1: TFilerPanel\n"
    "    Buddy = Thing2\n"
    "    OnClick = ThingClick\n"
    "    Items = <\n"
    "      item\n"
    "        Caption = 'first'\n"
    "        Target = Thing2\n"
    "      end\n"
    "      item [3]\n"
    "        Width = 7\n"
    "      end>\n"
    "    object Thing2: TFilerControl\n"
    "      Title = #$4E2D'it''s'\n"
    "    end\n"
    "  end\n"
    "end\n";

TEST_F(TextForm, ReadsEveryConstructIntoTheTree) {
  TFilerForm form(nullptr);
  // Reads into a form on the stack, which takes its name from the text and owns the components
  // made.
  Classes::ReadComponentResText(kLayout, &form);
  EXPECT_EQ(form.GetName(), "FormMain");
  EXPECT_EQ(form.GetTitle(), "Main window!");
  EXPECT_EQ(form.GetCount(), -5);
  EXPECT_EQ(form.GetBig(), 5000000000);
  EXPECT_EQ(form.GetRatio(), 150.0);
  EXPECT_EQ(form.GetSmall(), 0.25f);
  EXPECT_EQ(form.GetLetter(), 'Q');
  EXPECT_EQ(form.GetColors(), (TFilerColors{fcRed, fcBlue}));
  EXPECT_EQ(form.GetColor(), fcGreen);
  EXPECT_TRUE(form.GetFlag());
  EXPECT_FALSE(form.GetVisible());
  EXPECT_EQ(form.GetFont()->GetName(), "Tahoma");
  EXPECT_EQ(form.GetFont()->GetSize(), 16);
  EXPECT_EQ(form.GetLines()->GetText(), "one\r\ntwo\ttabbed\r\n\xE4\xB8\xAD\r\n");
  EXPECT_EQ(form.Data, (std::vector<Byte>{0x00, 0xFF, 0x10}));
  TFilerPanel* panel = nullptr;
  TFilerControl* thing = nullptr;
  // BindField finds an owned component by name and puts it into a typed pointer. "thing2" shows
  // that case is ignored, and Thing2 is found although it is nested in Panel1.
  Classes::BindField(&form, "Panel1", panel);
  Classes::BindField(&form, "thing2", thing);
  EXPECT_EQ(panel->GetBuddy(), thing);
  EXPECT_EQ(thing->ParentPanel, panel);
  EXPECT_EQ(thing->GetTitle(), "\xE4\xB8\xADit's");
  ASSERT_EQ(panel->GetItems()->GetCount(), 2);
  EXPECT_EQ(static_cast<TFilerItem*>(panel->GetItems()->GetItem(0))->GetTarget(), thing);
  EXPECT_EQ(static_cast<TFilerItem*>(panel->GetItems()->GetItem(1))->GetWidth(), 7);
  // The method name was resolved on the root, so calling the panel's event counts on the form.
  panel->GetOnClick()(panel);
  EXPECT_EQ(form.Clicks, 1);

  // Panel1 exists but is no TFilerRule, and Missing does not exist at all. Both raise an error
  // instead of leaving a null pointer for later code to trip over.
  TFilerRule* wrong = nullptr;
  EXPECT_THROW(Classes::BindField(&form, "Panel1", wrong), EReadError);
  EXPECT_THROW(Classes::BindField(&form, "Missing", wrong), EReadError);
}

// Text to binary to text gives the writer's own layout of the text, and that converts back
// to the same bytes.
TEST_F(TextForm, ConvertsBothWays) {
  // The binary form keeps values and not their spelling, so joined strings, hexadecimal numbers
  // and the layout of the data block come back in the writer's own style. FCGREEN keeps its case
  // because it is stored as an identifier and no enumeration is consulted.
  Bytes binary = TextToBinary(kLayout);
  String text = BinaryToText(binary);
  EXPECT_EQ(text,
            "object FormMain: TFilerForm\r\n"
            "  Title = 'Main window!'\r\n"
            "  Count = -5\r\n"
            "  Big = 5000000000\r\n"
            "  Ratio = 150.0\r\n"
            "  Small = 0.25s\r\n"
            "  Letter = 'Q'\r\n"
            "  Colors = [fcRed, fcBlue]\r\n"
            "  Color = FCGREEN\r\n"
            "  Flag = True\r\n"
            "  Visible = False\r\n"
            "  Font.Name = 'Tahoma'\r\n"
            "  Font.Size = 16\r\n"
            "  Lines.Strings = (\r\n"
            "    'one'\r\n"
            "    'two'#9'tabbed'\r\n"
            "    '\xE4\xB8\xAD')\r\n"
            "  Data = {\r\n"
            "    00FF10}\r\n"
            "  object Panel1: TFilerPanel\r\n"
            "    Buddy = Thing2\r\n"
            "    OnClick = ThingClick\r\n"
            "    Items = <\r\n"
            "      item\r\n"
            "        Caption = 'first'\r\n"
            "        Target = Thing2\r\n"
            "      end\r\n"
            "      item [3]\r\n"
            "        Width = 7\r\n"
            "      end>\r\n"
            "    object Thing2: TFilerControl\r\n"
            "      Title = '\xE4\xB8\xADit''s'\r\n"
            "    end\r\n"
            "  end\r\n"
            "end\r\n");
  // Compares bytes and not text, because the first text was laid out differently while its content
  // is the same.
  EXPECT_EQ(TextToBinary(text), binary);

  auto form = RichForm();
  Bytes written = Write(form.get());
  EXPECT_EQ(TextToBinary(BinaryToText(written)), written);

  // A class name whose length byte looks like a flags byte gets an empty flags byte first.
  String longName = "T" + String(249, 'x');
  // The name has 250 characters, so its length byte is 0xFA. Its upper half is F, like that of the
  // flags byte 0xF1 used for an inherited child, hence the 0xF0 expected in front of it.
  Bytes withLongName = TextToBinary("object A: " + longName + "\nend");
  EXPECT_EQ(withLongName, "TPF0\xF0" + Short(longName) + Short("A") + Bytes(2, '\0'));
  EXPECT_EQ(BinaryToText(withLongName), "object A: " + longName + "\r\nend\r\n");
}

TEST_F(TextForm, ReportsTheLineOfAnError) {
  struct Case {
    String text;
    String message;
  };
  const Case cases[] = {
      {"thing A: TFilerThing\nend", "Line 1: 'object' expected"},
      {"object A: [\nend", "Line 1: Identifier expected"},
      {"object A: TFilerThing\n  Title 'x'\nend", "Line 2: '=' expected"},
      {"object A: TFilerThing\n  Title = 'abc\nend", "Line 2: Unterminated string"},
      {"object A: TFilerThing\r\n  Title = 'a' +\r\n  5\r\nend", "Line 3: String expected"},
      {"object A: TFilerThing\n  Count = 1\n", "Line 3: 'end' expected"},
      {"object A: TFilerThing\nend\nend", "Line 3: End of file expected"},
      {"object A: TFilerThing\n  Data = {0A1}\nend", "Line 2: Invalid binary value"},
      {"object A: TFilerThing\n  Data = {0A\n", "Line 2: Unterminated binary value"},
      {"object A: TFilerThing\n  Count = 99999999999999999999\nend", "Line 2: Number out of range"},
      {"object A: TFilerThing\n  Count = 12ab\nend", "Line 2: Invalid number"},
      {"object A: TFilerThing\n  Ratio = 1e999\nend", "Line 2: Invalid floating point value"},
      {"object A: TFilerThing\n  Colors = [fcRed fcBlue]\nend", "Line 2: ']' expected"},
      {"object A: TFilerThing\n  Title = @\nend", "Line 2: Invalid character"},
      {"object A: TFilerThing\n  Title = #\nend", "Line 2: Invalid character code"},
      {"object A: TFilerThing\n  Title = #1114112\nend", "Line 2: Invalid character code"},
      {"object A: TFilerThing\n  Items = <\n    thing\n  >\nend", "Line 3: 'item' expected"},
      {"object A: TFilerThing\n  Title = )\nend", "Line 2: Property value expected"},
      {"object A: TFilerThing [x]\nend", "Line 1: Integer expected"},
      {"object A: TFilerThing\n  Lines.Strings = (" + String(300, '(') + "\nend",
       "Line 2: Components or values nested too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The result is dropped, as just the exception matters. Reaching the next line means that
      // the parser accepted bad text.
      TextToBinary(c.text);
      ADD_FAILURE() << "no exception";
    } catch (const EParserError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(TextForm, BinaryTheTextCannotHoldIsRefused) {
  const Bytes end(2, '\0');
  // A component name that starts with a digit, a property called end that would read as the
  // closing keyword, a floating point value whose exponent bits are all ones and so is not finite,
  // and a value with type byte 0. Each would give text that cannot be converted back, so the
  // converter must raise an error instead.
  const Bytes cases[] = {
      Header("TFilerThing", "1bad") + end,
      Header("TFilerThing") + Short("end") + "\x09" + end,
      Header("TFilerThing") + Short("Ratio") + "\x05" + Bytes(8, '\0') + "\xFF\x7F" + end,
      Header("TFilerThing") + Short("Title") + Bytes(1, '\0') + end,
  };
  for (const Bytes& bytes : cases) EXPECT_THROW(BinaryToText(bytes), EReadError);
}

}  // namespace
