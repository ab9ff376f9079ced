/*
 * Runs the TdProp helpers against a small component whose published properties differ in kind.
 * Properties are reached by name through the table registered for TQdEditor, so a test writes on
 * one side, setter or TdProp, and checks on the other. Descriptions arrive as lines in a string
 * list, which Describe and Joined flatten into one text for exact comparison. Sets over part of an
 * enumeration or over a plain integer type are not among the editor's properties, so their type
 * records are built by hand.
 */
#include "ideaccess/dvProp.h"

#include "rtl/Classes.h"
#include "rtl/Variants.h"

#include <gtest/gtest.h>

namespace {

// Declared through the run-time's macro because the tests need the element names at run time, both
// for writing values as text and in the descriptions. TQdBit has 32 elements, so qb31 lands on the
// top bit of a 32-bit set, where the sign comes into play.
QM_ENUM(TQdAlign, qdNone, qdTop, qdClient)
QM_ENUM(TQdBit, qb0, qb1, qb2, qb3, qb4, qb5, qb6, qb7, qb8, qb9, qb10, qb11, qb12, qb13, qb14,
        qb15, qb16, qb17, qb18, qb19, qb20, qb21, qb22, qb23, qb24, qb25, qb26, qb27, qb28, qb29,
        qb30, qb31)
using TQdBits = Set<TQdBit>;

// Stands for the IDE editor control: one published property of each kind the model has.
class TQdEditor : public TComponent {
  QM_CLASS(TQdEditor, TComponent)
 public:
  using TComponent::TComponent;
  int GetCaretX() const { return FCaretX; }
  void SetCaretX(int v) { FCaretX = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  TQdAlign GetAlign() const { return FAlign; }
  void SetAlign(TQdAlign v) { FAlign = v; }
  TQdBits GetBits() const { return FBits; }
  void SetBits(TQdBits v) { FBits = v; }
  char GetLetter() const { return FLetter; }
  void SetLetter(char v) { FLetter = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  String GetLineText() const { return FLineText; }
  void SetLineText(const String& v) { FLineText = v; }
  Int64 GetBig() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  Variant GetExtra() const { return FExtra; }
  void SetExtra(const Variant& v) { FExtra = v; }
  TStringList* GetLines() const { return FLines; }
  void SetLines(TStringList* v) { FLines = v; }
  TNotifyEvent GetOnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& v) { FOnClick = v; }
  IntfPtr<IInterface> GetHandler() const { return FHandler; }
  void SetHandler(const IntfPtr<IInterface>& v) { FHandler = v; }

  // The body does not matter: the method serves as a target for OnClick, and its registered name
  // is what the description has to find.
  void ButtonClick(TObject*) {}

 private:
  int FCaretX = 0;
  bool FVisible = false;
  TQdAlign FAlign = qdNone;
  TQdBits FBits;
  // A fresh editor therefore describes Letter as 65, which the appending test relies on.
  char FLetter = 'A';
  double FRatio = 0;
  String FLineText;
  Int64 FBig = 0;
  Variant FExtra;
  // Nothing in this class frees the list, so a test can store the address of a local one.
  TStringList* FLines = nullptr;
  TNotifyEvent FOnClick;
  IntfPtr<IInterface> FHandler;
};

}  // namespace

// The order of these entries shows in the unsorted list that GetPropNamesReplacesTheLines expects,
// so a new property has to be added to both lists there. ButtonClick is registered as a method and
// must not turn up as a property.
QM_DEFINE_CLASS(TQdEditor, QM_PUBLISHED(TQdEditor, CaretX, GetCaretX, SetCaretX),
                QM_PUBLISHED(TQdEditor, Visible, GetVisible, SetVisible),
                QM_PUBLISHED(TQdEditor, Align, GetAlign, SetAlign),
                QM_PUBLISHED(TQdEditor, Bits, GetBits, SetBits),
                QM_PUBLISHED(TQdEditor, Letter, GetLetter, SetLetter),
                QM_PUBLISHED(TQdEditor, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TQdEditor, LineText, GetLineText, SetLineText),
                QM_PUBLISHED(TQdEditor, Big, GetBig, SetBig),
                QM_PUBLISHED(TQdEditor, Extra, GetExtra, SetExtra),
                QM_PUBLISHED(TQdEditor, Lines, GetLines, SetLines),
                QM_PUBLISHED(TQdEditor, OnClick, GetOnClick, SetOnClick),
                QM_PUBLISHED(TQdEditor, Handler, GetHandler, SetHandler),
                QM_PUBLISHED_METHOD(TQdEditor, ButtonClick))

namespace {

// Ends each line with a line feed, the last one too, so an empty list gives an empty text and a
// missing final line still shows up as a difference.
String Joined(const TStringList& list) {
  String s;
  for (int i = 0; i < list.GetCount(); ++i) s += list.Get(i) + "\n";
  return s;
}

// Uses a new list for each call because the description is appended; the result holds the lines of
// this one property, or nothing for an unknown name.
String Describe(TObject* object, const String& name) {
  TStringList lines;
  TdProp::GetPropInfoListByName(object, name, &lines);
  return Joined(lines);
}

TEST(dvProp, GetPropByNameIgnoresCase) {
  TQdEditor editor(nullptr);
  PPropInfo prop = TdProp::GetPropByName(&editor, "caretx");
  ASSERT_NE(prop, nullptr);
  EXPECT_EQ(prop->Name, "CaretX");
  EXPECT_EQ(TdProp::GetPropByName(&editor, "ButtonClick"), nullptr);  // a method, no property
  EXPECT_EQ(TdProp::GetPropByName(&editor, "Nope"), nullptr);
  EXPECT_EQ(TdProp::GetPropByName(nullptr, "CaretX"), nullptr);
}

TEST(dvProp, GetPropNamesReplacesTheLines) {
  TQdEditor editor(nullptr);
  TStringList names;
  // This line must be gone afterwards: the names replace the content, whereas the descriptions are
  // added to it.
  names.Add("old line");
  TdProp::GetPropNames(&editor, &names);
#if QM_IDE_VERSION >= 6
  // Sorted without regard to case: Lines comes before LineText because s precedes t, while a
  // comparison by character code would put the capital T first.
  const char* expected =
      "Align,Big,Bits,CaretX,Extra,Handler,Letter,Lines,LineText,Name,OnClick,"
      "Ratio,Tag,Visible";
#else
  // Unsorted, the inherited Name and Tag come first, then the editor's own properties in the order
  // they were registered.
  const char* expected =
      "Name,Tag,CaretX,Visible,Align,Bits,Letter,Ratio,LineText,Big,Extra,"
      "Lines,OnClick,Handler";
#endif
  EXPECT_EQ(names.GetCommaText(), expected);
}

TEST(dvProp, SetPropByNameWritesTypedValues) {
  TQdEditor editor(nullptr);
  TStringList lines;
  TNotifyEvent click(&editor, &TQdEditor::ButtonClick);
  IntfPtr<IInterface> handler(new TInterfaceList);

  TdProp::SetPropByName(&editor, "caretx", Variant(12));
  TdProp::SetPropByName(&editor, "Visible", Variant(true));
  // Enumerations and sets are written by element name, the set as a comma-separated list without
  // brackets.
  TdProp::SetPropByName(&editor, "Align", Variant("qdClient"));
  TdProp::SetPropByName(&editor, "Bits", Variant("qb1,qb31"));
  TdProp::SetPropByName(&editor, "Letter", Variant("Z"));
  TdProp::SetPropByName(&editor, "Ratio", Variant(1.25));
  TdProp::SetPropByName(&editor, "LineText", Variant("text"));
  // The value needs more than 32 bits. Its low 32 bits are all zero, so a write that cut it short
  // would leave 0.
  TdProp::SetPropByName(&editor, "Big", Variant(Int64{1} << 40));
  TdProp::SetPropByName(&editor, "Extra", Variant("extra"));
  // The object and the event are passed directly, not wrapped in a Variant as the interface is.
  TdProp::SetPropByName(&editor, "Lines", &lines);
  TdProp::SetPropByName(&editor, "OnClick", click);
  TdProp::SetPropByName(&editor, "Handler", Variant(handler));
  TdProp::SetPropByName(&editor, "Nope", Variant(1));  // no such property: nothing happens

  EXPECT_EQ(editor.GetCaretX(), 12);
  EXPECT_TRUE(editor.GetVisible());
  EXPECT_EQ(editor.GetAlign(), qdClient);
  EXPECT_TRUE(editor.GetBits() == (TQdBits{qb1, qb31}));
  EXPECT_EQ(editor.GetLetter(), 'Z');
  EXPECT_EQ(editor.GetRatio(), 1.25);
  EXPECT_EQ(editor.GetLineText(), "text");
  EXPECT_EQ(editor.GetBig(), Int64{1} << 40);
  EXPECT_EQ(editor.GetExtra().AsString(), "extra");
  EXPECT_EQ(editor.GetLines(), &lines);
  EXPECT_TRUE(editor.GetOnClick() == click);
  EXPECT_EQ(editor.GetHandler().get(), handler.get());
}

TEST(dvProp, SetPropByNameRaisesForAValueOfTheWrongForm) {
  TQdEditor editor(nullptr);
  TComponent notAList(nullptr);
  // Takes no argument, unlike the notify event, which passes a sender. Once cast to TMethod the
  // static type no longer tells them apart, so the mismatch has to be found at run time.
  TClosure<void()> wrongSignature = [] {};
  // The writes are wrapped in lambdas so that each one runs inside its own EXPECT_THROW. They
  // cover text that is no number, a plain number for an object or an event, text for an interface,
  // and objects or methods of the wrong type.
  const std::function<void()> mismatches[] = {
      [&] { TdProp::SetPropByName(&editor, "CaretX", Variant("abc")); },
      [&] { TdProp::SetPropByName(&editor, "Lines", Variant(Int64{0x1234})); },
      [&] { TdProp::SetPropByName(&editor, "OnClick", Variant(1)); },
      [&] { TdProp::SetPropByName(&editor, "Handler", Variant("x")); },
      [&] { TdProp::SetPropByName(&editor, "CaretX", &notAList); },
      [&] { TdProp::SetPropByName(&editor, "Lines", &notAList); },
      [&] {
        TdProp::SetPropByName(&editor, "CaretX", static_cast<const TMethod&>(wrongSignature));
      },
      [&] {
        TdProp::SetPropByName(&editor, "OnClick", static_cast<const TMethod&>(wrongSignature));
      },
  };
  int row = 0;
  for (const auto& write : mismatches) EXPECT_THROW(write(), Exception) << "row " << row++;
  // A refused write must leave the property as it was, so these still hold their initial values.
  EXPECT_EQ(editor.GetCaretX(), 0);
  EXPECT_EQ(editor.GetLines(), nullptr);
  EXPECT_TRUE(editor.GetOnClick().IsEmpty());
}

TEST(dvProp, DescriptionsOfEachKind) {
  TQdEditor editor(nullptr);
  TStringList lines;
  editor.SetCaretX(7);
  editor.SetVisible(true);
  editor.SetAlign(qdTop);
  editor.SetLetter('A');
  editor.SetRatio(2.5);
  editor.SetLineText("int x;");
  editor.SetBig(123);
  editor.SetExtra(Variant("abc"));
  editor.SetLines(&lines);
  struct Row {
    const char* Name;
    const char* Lines;
  };
  // The texts are compared exactly, and labels and indentation differ by kind: Big shows 123 after
  // MinValue, and Extra's value line is indented by two blanks instead of four. Letter gives the
  // character code, Lines describes the class of the object rather than its content, and an
  // unknown name gives no lines.
  const Row rows[] = {
      {"CaretX", "  property: CaretX\n    TypeKind: Integer\n    Value: 7\n"},
      {"Visible",
       "  property: Visible\n    TypeKind: Enumeration\n    Value: True\n    Enums: 0 False\n"
       "    Enums: 1 True\n"},
      {"Align",
       "  property: Align\n    TypeKind: Enumeration\n    Value: qdTop\n    Enums: 0 qdNone\n"
       "    Enums: 1 qdTop\n    Enums: 2 qdClient\n"},
      {"Letter", "  property: Letter\n    TypeKind: Char\n    Value: 65\n"},
      {"Ratio", "  property: Ratio\n    TypeKind: Float\n    Value: 2.5\n"},
      {"LineText", "  property: LineText\n    TypeKind: String\n    Value: int x;\n"},
      {"Big", "  property: Big\n    TypeKind: Int64\n    MinValue: 123\n"},
      {"Extra", "  property: Extra\n    TypeKind: Variant\n  Value: abc\n"},
      {"Lines",
       "  property: Lines\n    TypeKind: Class\n    ClassName: TStringList UnitName: \n"
       "    ClassParent: TStrings\n"},
      {"OnClick", "  property: OnClick\n    TypeKind: Method\n    Value: nil\n"},
      {"Handler", "  property: Handler\n    TypeKind: Interface\n"},
      {"Nope", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(Describe(&editor, r.Name), r.Lines) << r.Name;

  // With a handler assigned, the nil line gives way to two lines: the published name of the method
  // and the class of the object it is bound to.
  editor.SetOnClick(TNotifyEvent(&editor, &TQdEditor::ButtonClick));
  EXPECT_EQ(Describe(&editor, "OnClick"),
            "  property: OnClick\n    TypeKind: Method\n    CodeValue: ButtonClick\n"
            "    DataValue: TQdEditor\n");
}

TEST(dvProp, SetDescriptionNamesEachBitByItsOrdinal) {
  TQdEditor editor(nullptr);
  // Bits 0 and 31 make 2147483649 unsigned; read as a signed 32-bit number that is -2147483647,
  // the value expected below.
  editor.SetBits({qb0, qb31});
  String text = Describe(&editor, "Bits");
  // Compares just the part before the first element line; the two searches below then check both
  // ends of the element list.
  EXPECT_EQ(text.substr(0, text.find("    In Set: 0")),
            "  property: Bits\n    TypeKind: Set\n    Value: -2147483647\n");
  EXPECT_NE(text.find("    In Set: 0 qb0\n    Not In Set: 1 qb1\n"), String::npos);
  EXPECT_NE(text.find("    Not In Set: 30 qb30\n    In Set: 31 qb31\n"), String::npos);

  // A set over a part of an enumeration that does not start at 0: bit 3 is element qb3.
  TTypeInfo part;
  // The range 2 to 4 limits which elements are listed, while their names come from the base type.
  part.Kind = tkEnumeration;
  part.Data.MinValue = 2;
  part.Data.MaxValue = 4;
  part.Data.BaseType = QMRtti::TypeInfoOf<TQdBit>();
  TTypeInfo setType;
  setType.Kind = tkSet;
  setType.Data.CompType = &part;
  TPropInfo prop;
  prop.Name = "Part";
  prop.PropType = &setType;
  // Stands in for a real getter and ignores the object: the value is 8 whichever editor is passed.
  prop.GetOrd = [](const TObject*) -> Int64 { return 1 << 3; };
  TStringList lines;
  TdProp::procTkSet(&editor, &prop, &lines);
  EXPECT_EQ(Joined(lines),
            "  property: Part\n    TypeKind: Set\n    Value: 8\n    Not In Set: 2 qb2\n"
            "    In Set: 3 qb3\n    Not In Set: 4 qb4\n");

  // Without an enumeration element type, the set bits alone.
  setType.Data.CompType = QMRtti::IntegerInfo("Byte", otUByte, 0, 255);
  lines.Clear();
  TdProp::procTkSet(&editor, &prop, &lines);
  EXPECT_EQ(Joined(lines), "  property: Part\n    TypeKind: Set\n    Value: 8\n    InSet: 3\n");
}

TEST(dvProp, DescriptionsAppendAndWritersWithoutInformationDoNothing) {
  TQdEditor editor(nullptr);
  TStringList lines;
  lines.Add("before");
  TdProp::GetPropInfoListByName(&editor, "CaretX", &lines);
  TdProp::GetPropInfoListByName(&editor, "Letter", &lines);
  EXPECT_EQ(Joined(lines),
            "before\n  property: CaretX\n    TypeKind: Integer\n    Value: 0\n"
            "  property: Letter\n    TypeKind: Char\n    Value: 65\n");
  // A missing property or a missing object must add nothing: the count stays at 7, one line from
  // before plus three for each of the two properties.
  TdProp::procTkInteger(&editor, nullptr, &lines);
  TdProp::procTkClass(nullptr, TdProp::GetPropByName(&editor, "Lines"), &lines);
  EXPECT_EQ(lines.GetCount(), 7);
}

}  // namespace
