/*
 * Checks how Variant values convert, compare and travel in and out of published properties. Most
 * tests are tables: a local Case struct pairs an input with the expected type, text or failure,
 * and one loop runs the rows. The first half works on bare variants; the second sends them through
 * TypInfo::GetPropValue and SetPropValue to TSwatch, which publishes one property for each kind of
 * interest. Number formatting depends on the global SysUtils::DecimalSeparator, the one piece of
 * state these tests share.
 */
#include "rtl/Variants.h"

#include "rtl/SysUtils.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cmath>

using Variants::VarAsType;

namespace {

// Ordinals are 0, 1 and 2, and a set of shades uses them as bit numbers: 1, 2 and 4. The numeric
// rows further down rely on both.
QM_ENUM(TShade, shLight, shMedium, shDark)

class TSwatch : public TObject {
  QM_CLASS(TSwatch, TObject)
 public:
  TShade GetShade() const { return FShade; }
  void SetShade(TShade v) { FShade = v; }
  Set<TShade> GetShades() const { return FShades; }
  void SetShades(Set<TShade> v) { FShades = v; }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  double GetRatio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  String GetCaption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  int GetCount() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  Int64 GetBig() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  char GetKey() const { return FKey; }
  void SetKey(char v) { FKey = v; }
  Cardinal GetColor() const { return FColor; }
  void SetColor(Cardinal v) { FColor = v; }
  Variant GetTag() const { return FTag; }
  void SetTag(const Variant& v) { FTag = v; }
  // A plain pointer that is not owned; TSwatch never deletes it.
  TSwatch* GetNext() const { return FNext; }
  void SetNext(TSwatch* v) { FNext = v; }
  // Has no setter, which makes Version the read-only property for the tests of rejected and
  // skipped writes.
  int GetVersion() const { return 7; }
  TNotifyEvent GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent e) { FOnChange = e; }

 private:
  TShade FShade = shLight;
  Set<TShade> FShades;
  bool FVisible = false;
  double FRatio = 0;
  String FCaption;
  int FCount = 0;
  Int64 FBig = 0;
  char FKey = 0;
  Cardinal FColor = 0;
  Variant FTag;
  TSwatch* FNext = nullptr;
  TNotifyEvent FOnChange;
};

}  // namespace

QM_DEFINE_CLASS(TSwatch, QM_PUBLISHED(TSwatch, Shade, GetShade, SetShade),
                QM_PUBLISHED(TSwatch, Shades, GetShades, SetShades),
                QM_PUBLISHED(TSwatch, Visible, GetVisible, SetVisible),
                QM_PUBLISHED(TSwatch, Ratio, GetRatio, SetRatio),
                QM_PUBLISHED(TSwatch, Caption, GetCaption, SetCaption),
                QM_PUBLISHED(TSwatch, Count, GetCount, SetCount),
                QM_PUBLISHED(TSwatch, Big, GetBig, SetBig),
                QM_PUBLISHED(TSwatch, Key, GetKey, SetKey),
                QM_PUBLISHED(TSwatch, Color, GetColor, SetColor),
                QM_PUBLISHED(TSwatch, Tag, GetTag, SetTag),
                QM_PUBLISHED(TSwatch, Next, GetNext, SetNext),
                QM_PUBLISHED_READONLY(TSwatch, Version, GetVersion),
                QM_PUBLISHED(TSwatch, OnChange, GetOnChange, SetOnChange))

namespace {

class VariantsTest : public ::testing::Test {
 protected:
  // Runs after each test of this fixture, even one that failed, so a comma set for one test cannot
  // leak into the next. A test that changes the separator has to use TEST_F with this fixture.
  void TearDown() override { SysUtils::DecimalSeparator = '.'; }
};

TEST(Variants, ConstructorsCarryTheTypeCodes) {
  // The C++ type of the initializer selects the type code, so the casts matter: a bare 200 is an
  // int and would give varInteger, while Byte{200} gives varByte. A char is stored as a string.
  struct Case {
    Variant Value;
    TVarType Type;
  } cases[] = {
      {Variant(), varEmpty},
      {Variants::Null(), varNull},
      {true, varBoolean},
      {'x', varString},
      {static_cast<signed char>(-1), varShortInt},
      {Byte{200}, varByte},
      {short{-2}, varSmallint},
      {Word{65535}, varWord},
      {42, varInteger},
      {4000000000u, varLongWord},
      {Int64{1} << 40, varInt64},
      {1.5f, varSingle},
      {1.5, varDouble},
      {"text", varString},
      {String("text"), varString},
      {Variants::VarFromDateTime(2.5), varDate},
      {IntfPtr<IInterface>(), varUnknown},
  };
  for (const Case& c : cases) EXPECT_EQ(Variants::VarType(c.Value), c.Type) << c.Type;
  EXPECT_TRUE(Variants::VarIsEmpty(Variant()));
  EXPECT_TRUE(Variants::VarIsNull(Variants::Null()));
  // The value is 18446744073709551615, beyond the Int64 range; it is refused instead of wrapping
  // to -1.
  EXPECT_THROW(Variant(~std::uint64_t{0}), EVariantError);
}

TEST_F(VariantsTest, ToText) {
  struct Case {
    Variant Value;
    const char* Text;
  } cases[] = {
      {Variant(), ""},
      {true, "True"},
      {false, "False"},
      {-42, "-42"},
      {4000000000u, "4000000000"},
      {Int64{-9000000000}, "-9000000000"},
      {2.5, "2.5"},
      {1e20, "1E20"},
      {'x', "x"},
      {"abc", "abc"},
      {VarAsType(1.25, varCurrency), "1.25"},
      {Variants::VarFromDateTime(SysUtils::EncodeDate(2024, 3, 5)), "3/5/2024"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Value.AsString(), c.Text);
    EXPECT_EQ(Variants::VarToStr(c.Value), c.Text);
  }
  // Switched only after the table, whose rows expect a point as in 2.5 and 1.25.
  SysUtils::DecimalSeparator = ',';
  EXPECT_EQ(Variant(2.5).AsString(), "2,5");
  // VarToStr turns Null into empty text and VarToStrDef into the given default, whereas AsString
  // raises for Null, as a later test shows.
  EXPECT_EQ(Variants::VarToStr(Variants::Null()), "");
  EXPECT_EQ(Variants::VarToStrDef(Variants::Null(), "-"), "-");
}

TEST_F(VariantsTest, FromTextToNumbersAndBooleans) {
  // Each target has its own flag because one text can suit some types and not others. "$10" is
  // hexadecimal 16 as a number but no Boolean; "1e30" is a valid double and counts as true, yet
  // exceeds Int64. "True" becomes -1 when read as a number.
  struct Case {
    const char* Text;
    bool IntOk;
    Int64 Int;
    bool FloatOk;
    double Float;
    bool BoolOk, Bool;
  } cases[] = {
      {"42", true, 42, true, 42, true, true},   {" -7", true, -7, true, -7, true, true},
      {"0", true, 0, true, 0, true, false},     {"$10", true, 16, true, 16, false, false},
      {"2.5", true, 2, true, 2.5, true, true},  // rounds half to even
      {"3.5", true, 4, true, 3.5, true, true},  {"True", true, -1, true, -1, true, true},
      {"false", true, 0, true, 0, true, false}, {"abc", false, 0, false, 0, false, false},
      {"", false, 0, false, 0, false, false},   {"1e30", false, 0, true, 1e30, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Variant v = c.Text;
    if (c.IntOk)
      EXPECT_EQ(v.AsInt64(), c.Int);
    else
      EXPECT_THROW(v.AsInt64(), EVariantError);
    if (c.FloatOk)
      EXPECT_DOUBLE_EQ(v.AsDouble(), c.Float);
    else
      EXPECT_THROW(v.AsDouble(), EVariantError);
    if (c.BoolOk)
      EXPECT_EQ(v.AsBoolean(), c.Bool);
    else
      EXPECT_THROW(v.AsBoolean(), EVariantError);
  }
  SysUtils::DecimalSeparator = ',';
  EXPECT_DOUBLE_EQ(Variant("2,5").AsDouble(), 2.5);
  // The comma replaces the point and is not merely accepted beside it.
  EXPECT_THROW(Variant("2.5").AsDouble(), EVariantError);
}

TEST(Variants, BetweenNumbers) {
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  // Ties go to the even neighbour on both sides of zero, so 2.5 gives 2 and -2.5 gives -2; 2.6 is
  // no tie and rounds up to 3.
  EXPECT_EQ(Variant(-2.5).AsInteger(), -2);
  EXPECT_EQ(Variant(2.6).AsInteger(), 3);
  EXPECT_EQ(Variant(Int64{1} << 40).AsInt64(), Int64{1} << 40);
  // 2 to the power 40 is 1099511627776, far above the 32-bit maximum of 2147483647, so narrowing
  // raises and does not drop high bits.
  EXPECT_THROW(Variant(Int64{1} << 40).AsInteger(), EVariantError);
  // In C++, casting a double that is out of range or NaN to an integer is undefined, so the
  // conversion has to check the value before it casts.
  EXPECT_THROW(Variant(1e300).AsInt64(), EVariantError);
  EXPECT_THROW(Variant(std::nan("")).AsInt64(), EVariantError);
  EXPECT_DOUBLE_EQ(Variant(7).AsDouble(), 7);
  // Any non-zero number is true. Rounding first would turn 0.5 into 0 and give the wrong answer.
  EXPECT_TRUE(Variant(0.5).AsBoolean());
  EXPECT_FALSE(Variant(0).AsBoolean());
  // An empty variant reads as zero or False, unlike Null, which raises in the next test.
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_EQ(Variant(2.5).AsDateTime(), 2.5);
  EXPECT_THROW(Variant("2024-03-05").AsDateTime(), EVariantError);
}

TEST(Variants, NullAndUnconvertibleKindsRaise) {
  const Variant null = Variants::Null();
  EXPECT_EQ(MessageOf<EVariantError>([&] { null.AsInteger(); }), "Invalid variant type conversion");
  EXPECT_THROW(null.AsString(), EVariantError);
  EXPECT_THROW(null.AsDouble(), EVariantError);
  EXPECT_THROW(null.AsBoolean(), EVariantError);
  // The pointer inside is null, but the variant still has type varUnknown; the kind, not the
  // value, decides that it has no text.
  const Variant unknown = IntfPtr<IInterface>();
  EXPECT_THROW(unknown.AsString(), EVariantError);
  EXPECT_THROW(Variant(1).AsInterface(), EVariantError);
  // Empty yields a null interface, while a number such as 1 raises.
  EXPECT_EQ(Variant().AsInterface(), nullptr);
}

TEST(Variants, VarAsType) {
  // Rows sit on both sides of the limits: 255 fits a byte and 256 does not, 40000 fits a word but
  // not a smallint. Currency keeps four decimals, so 1.23456 becomes 1.2346. The targets
  // varUnknown, varError and varVariant are refused for 42, but varEmpty is accepted and discards
  // the value.
  struct Case {
    Variant From;
    TVarType To;
    bool Ok;
    const char* Text;  // the result as text
  } cases[] = {
      {255, varByte, true, "255"},        {256, varByte, false, ""},
      {-1, varByte, false, ""},           {-129, varShortInt, false, ""},
      {40000, varSmallint, false, ""},    {40000, varWord, true, "40000"},
      {-1, varLongWord, false, ""},       {"12", varInteger, true, "12"},
      {"x", varInteger, false, ""},       {12, varString, true, "12"},
      {12, varOleStr, true, "12"},        {true, varInteger, true, "-1"},
      {"true", varBoolean, true, "True"}, {1.23456, varCurrency, true, "1.2346"},
      {2.5, varSingle, true, "2.5"},      {1e300, varSingle, false, ""},
      {3, varDouble, true, "3"},          {Variant(), varInteger, true, "0"},
      {Variant(), varString, true, ""},   {Variants::Null(), varInteger, false, ""},
      {42, varUnknown, false, ""},        {42, varError, false, ""},
      {42, varVariant, false, ""},        {42, varEmpty, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From.VarType() << " -> " << c.To);
    // For a failing row the exception is the whole expectation, so its Text is never read.
    if (!c.Ok) {
      EXPECT_THROW(VarAsType(c.From, c.To), EVariantError);
      continue;
    }
    Variant r = VarAsType(c.From, c.To);
    // The result must carry the requested code itself; varOleStr, for one, may not come back as
    // varString.
    EXPECT_EQ(r.VarType(), c.To);
    EXPECT_EQ(Variants::VarToStr(r), c.Text);
  }
  EXPECT_TRUE(Variants::VarIsNull(VarAsType(1, varNull)));
}

TEST(Variants, Comparisons) {
  const Variant empty, null = Variants::Null();
  // Text against a number compares as numbers: "10" is above 9, though it would sort below "9" as
  // text. Two strings do not follow character codes, since "a" precedes "B" and "abc" precedes
  // "ABC". False is below True even though True converts to -1. Empty ranks below Null, and both
  // rank below the real values they meet here. The last pair differs by 1 beyond 2 to the power
  // 53, where a comparison through double would call them equal.
  struct Case {
    Variant A, B;
    int Order;  // the sign of A compared with B
  } cases[] = {
      {"abc", "abc", 0}, {"abc", "ABC", -1}, {"a", "B", -1},
      {"10", 9, 1},      {9, "10", -1},      {2, 2.0, 0},
      {"2.5", 2.5, 0},   {2.5, 3, -1},       {true, "True", 0},
      {false, true, -1}, {true, -1, 0},      {Byte{3}, Int64{3}, 0},
      {empty, empty, 0}, {null, null, 0},    {empty, null, -1},
      {empty, 0, -1},    {null, "", -1},     {Int64{9007199254740993}, Int64{9007199254740992}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.A.VarType() << ":" << Variants::VarToStr(c.A) << " vs "
                                    << c.B.VarType() << ":" << Variants::VarToStr(c.B));
    // One sign drives all the operators, and the last check swaps the operands, so an ordering
    // that is not symmetrical fails.
    EXPECT_EQ(c.A == c.B, c.Order == 0);
    EXPECT_EQ(c.A != c.B, c.Order != 0);
    EXPECT_EQ(c.A < c.B, c.Order < 0);
    EXPECT_EQ(c.A > c.B, c.Order > 0);
    EXPECT_EQ(c.B<c.A, c.Order> 0);
  }
  EXPECT_TRUE(Variant(5) == 5);
  EXPECT_TRUE("x" == Variant("x"));
  // Text that is no number makes even equality raise; it does not simply answer false.
  EXPECT_THROW((void)(Variant("abc") == 5), EVariantError);
  EXPECT_THROW((void)(Variant("abc") < 5), EVariantError);
  EXPECT_THROW((void)(Variant(IntfPtr<IInterface>()) < 5), EVariantError);
}

TEST(Variants, PublishedVariantProperty) {
  TSwatch s;
  PPropInfo tag = TypInfo::GetPropInfo(&s, "Tag");
  // Stops the test here, because the lines below dereference the pointer.
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->Kind(), tkVariant);
  EXPECT_EQ(tag->PropType, QMRtti::VariantInfo());
  EXPECT_TRUE(tag->Writable());
  TypInfo::SetVariantProp(&s, "Tag", Variant("hello"));
  EXPECT_EQ(s.GetTag(), "hello");
  EXPECT_EQ(TypInfo::GetVariantProp(&s, tag), "hello");
  EXPECT_EQ(TypInfo::GetPropValue(&s, "Tag"), "hello");
  TypInfo::SetPropValue(&s, "tag", 12);
  // A variant property takes on the type of the value written, so 12 replaces the earlier string
  // as an integer and is not converted to text.
  EXPECT_EQ(s.GetTag().VarType(), varInteger);
  // GetVariantProp insists on a variant property, while GetPropValue converts from other kinds.
  EXPECT_THROW(TypInfo::GetVariantProp(&s, "Count"), EPropertyError);
}

TEST_F(VariantsTest, GetPropValueReadsEachKind) {
  TSwatch s, other;
  s.SetShade(shMedium);
  s.SetShades({shLight, shDark});
  s.SetVisible(true);
  s.SetRatio(1.5);
  s.SetCaption("Hi");
  s.SetCount(-3);
  s.SetBig(Int64{1} << 40);
  s.SetKey('A');
  // 4278190080 as an unsigned number, too large for a signed 32-bit integer; the expected
  // varLongWord proves that the sign bit is not misread.
  s.SetColor(0xFF000000u);
  s.SetNext(&other);

  // PreferStrings switches enumerations, sets and Booleans between names and raw values. The set
  // holds shLight and shDark, bits 0 and 2, so its number is 1 + 4 = 5; its names come without
  // brackets. Key stays the number 65 even when strings are preferred.
  struct Case {
    const char* Name;
    bool PreferStrings;
    TVarType Type;
    const char* Text;
  } cases[] = {
      {"Shade", true, varString, "shMedium"},
      {"Shade", false, varInteger, "1"},
      {"Shades", true, varString, "shLight,shDark"},
      {"Shades", false, varInteger, "5"},
      {"Visible", true, varString, "True"},
      {"Visible", false, varBoolean, "True"},
      {"Ratio", true, varDouble, "1.5"},
      {"Caption", true, varString, "Hi"},
      {"Count", true, varInteger, "-3"},
      {"Big", true, varInt64, "1099511627776"},
      {"Key", true, varInteger, "65"},
      {"Color", true, varLongWord, "4278190080"},
      {"version", true, varInteger, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << " " << c.PreferStrings);
    Variant v = TypInfo::GetPropValue(&s, c.Name, c.PreferStrings);
    EXPECT_EQ(v.VarType(), c.Type);
    EXPECT_EQ(Variants::VarToStr(v), c.Text);
  }
  Variant next = TypInfo::GetPropValue(&s, "Next");
  EXPECT_EQ(next.VarType(), varInt64);
  // An object property is read as its address widened to Int64, and a null pointer as 0.
  EXPECT_EQ(next.AsInt64(), static_cast<Int64>(reinterpret_cast<std::intptr_t>(&other)));
  EXPECT_EQ(TypInfo::GetPropValue(&other, "Next").AsInt64(), 0);

  // An event has no variant form, so the read raises and the message names the property's type.
  EXPECT_EQ(MessageOf<EPropertyError>([&] { TypInfo::GetPropValue(&s, "OnChange"); }),
            "Invalid property type: TMethod");
  EXPECT_EQ(MessageOf<EPropertyError>([&] { TypInfo::GetPropValue(&s, "Missing"); }),
            "Property Missing does not exist");
}

TEST_F(VariantsTest, SetPropValueConvertsToEachKind) {
  // Shade accepts a name in any case with blanks around it, or an ordinal given as number or
  // digits. Shades accepts names with or without brackets, or a bit mask: 6 is 2 + 4, hence
  // shMedium and shDark. Key takes a one-character string as that character, so "B" reads back as
  // 66. Count follows the variant rules, so " $1F" gives 31 and 2.5 rounds to 2.
  struct Case {
    const char* Name;
    Variant Value;
    const char* Read;  // GetPropValue afterwards, preferring strings
  } cases[] = {
      {"Shade", "shDark", "shDark"},
      {"Shade", "SHMEDIUM", "shMedium"},
      {"Shade", " shDark ", "shDark"},
      {"Shade", "1", "shMedium"},
      {"Shade", 2, "shDark"},
      {"Shades", "shMedium,shDark", "shMedium,shDark"},
      {"Shades", "[shLight]", "shLight"},
      {"Shades", "", ""},
      {"Shades", 6, "shMedium,shDark"},
      {"Shades", -1, "shLight,shMedium,shDark"},  // only the set's own bits are kept
      {"Visible", "True", "True"},
      {"Visible", "false", "False"},
      {"Visible", true, "True"},
      {"Visible", "-1", "True"},
      {"Visible", 0, "False"},
      {"Ratio", "2.5", "2.5"},
      {"Ratio", 3, "3"},
      {"Caption", 42, "42"},
      {"Caption", 2.5, "2.5"},
      {"Count", "17", "17"},
      {"Count", " $1F", "31"},
      {"Count", 2.5, "2"},
      {"Big", "9000000000", "9000000000"},
      {"Key", "B", "66"},
      {"Key", 67, "67"},
      {"Color", 4000000000u, "4000000000"},
      {"Tag", "any", "any"},
  };
  // One object serves all rows, so a row starts from whatever the previous one left behind.
  TSwatch s;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Name << " = " << Variants::VarToStr(c.Value));
    TypInfo::SetPropValue(&s, c.Name, c.Value);
    EXPECT_EQ(Variants::VarToStr(TypInfo::GetPropValue(&s, c.Name)), c.Read);
  }
  // Text written to a float property obeys the global separator too.
  SysUtils::DecimalSeparator = ',';
  TypInfo::SetPropValue(&s, "Ratio", "0,25");
  EXPECT_EQ(s.GetRatio(), 0.25);
}

TEST_F(VariantsTest, SetPropValueRejectsWhatDoesNotConvert) {
  TSwatch s;
  // Known starting values, neither of them the default, so the checks at the end can show that no
  // failed write altered them.
  s.SetShade(shMedium);
  s.SetCount(5);
  EXPECT_EQ(MessageOf<EPropertyError>([&] { TypInfo::SetPropValue(&s, "Shade", "shPurple"); }),
            "Invalid property element: shPurple");
  // 3 is the first ordinal past shDark. The text "-1" below also counts as an ordinal, so it
  // raises the range error and not the unknown-name error.
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Shade", 3), ERangeError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Shade", "-1"), ERangeError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Shades", "shLight,shNone"), EPropertyError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Visible", "maybe"), EPropertyError);
  // The exception type tells where a write failed: text that is no number raises EVariantError
  // from the conversion, a number too big for the property raises ERangeError, and an unknown name
  // raises EPropertyError.
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Count", "abc"), EVariantError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Count", Variants::Null()), EVariantError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Count", Int64{1} << 40), ERangeError);
  EXPECT_THROW(TypInfo::SetPropValue(&s, "Ratio", "x"), EVariantError);
  // Version exists but cannot be written, so its message differs from that of the absent property
  // Nope.
  EXPECT_EQ(MessageOf<EPropertyError>([&] { TypInfo::SetPropValue(&s, "Version", 1); }),
            "Invalid property value");
  EXPECT_EQ(MessageOf<EPropertyError>([&] { TypInfo::SetPropValue(&s, "Nope", 1); }),
            "Property Nope does not exist");
  EXPECT_THROW(TypInfo::SetPropValue(&s, "OnChange", 1), EPropertyError);
  // A failed write leaves the property as it was.
  EXPECT_EQ(s.GetShade(), shMedium);
  EXPECT_EQ(s.GetCount(), 5);
}

TEST_F(VariantsTest, EveryWritablePropertyRoundTripsThroughVariants) {
  // Values go from a to b; target only lends its address to Next.
  TSwatch a, b, target;
  a.SetShade(shDark);
  a.SetShades({shMedium});
  a.SetVisible(true);
  a.SetRatio(-0.125);
  // The comma and quotes check that plain text is copied as it stands, without being split or
  // quoted like a list.
  a.SetCaption("Caption, with 'quotes'");
  // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
  // literal.
  a.SetCount(-2147483647 - 1);
  a.SetBig(-(Int64{1} << 50));
  a.SetKey('z');
  a.SetColor(0xFFFFFFFFu);
  a.SetTag(2.5);
  a.SetNext(&target);
  // The first pass carries enumerations, sets and Booleans as names, the second as raw values;
  // both must restore the same state.
  for (bool preferStrings : {true, false}) {
    SCOPED_TRACE(preferStrings);
    // Events are filtered out because GetPropValue raises for them, and the Writable test skips
    // Version, whose write would raise.
    for (PPropInfo p : TypInfo::GetPropList(&a, tkProperties - TTypeKinds{tkMethod}))
      if (p->Writable())
        TypInfo::SetPropValue(&b, p->Name, TypInfo::GetPropValue(&a, p->Name, preferStrings));
    EXPECT_EQ(b.GetShade(), shDark);
    EXPECT_TRUE(b.GetShades() == Set<TShade>{shMedium});
    EXPECT_TRUE(b.GetVisible());
    EXPECT_EQ(b.GetRatio(), -0.125);
    EXPECT_EQ(b.GetCaption(), "Caption, with 'quotes'");
    EXPECT_EQ(b.GetCount(), -2147483647 - 1);
    EXPECT_EQ(b.GetBig(), -(Int64{1} << 50));
    EXPECT_EQ(b.GetKey(), 'z');
    EXPECT_EQ(b.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(b.GetTag(), 2.5);
    EXPECT_EQ(b.GetNext(), &target);
    // Clears the pointer so that the second pass has to write it again.
    b.SetNext(nullptr);
  }
  // Closes the loop with the null case: 0 written to an object property becomes a null pointer.
  TypInfo::SetPropValue(&a, "Next", 0);
  EXPECT_EQ(a.GetNext(), nullptr);
}

}  // namespace
