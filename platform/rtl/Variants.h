// The run-time's Variants unit: Variant, one tagged value with the IDE's type codes, its
// conversions and comparisons; and the TypInfo routines that read and write published
// properties as variants.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <compare>

using TVarType = Word;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varDispatch = 0x0009;
inline constexpr TVarType varError = 0x000A;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varUnknown = 0x000D;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

// A variant value. Made implicitly from the C++ types: bool (varBoolean), char (varString of
// that one character), signed char (varShortInt), unsigned char (varByte), short (varSmallint),
// unsigned short (varWord), int (varInteger), unsigned (varLongWord), the 64-bit integers
// (varInt64; an unsigned value above Int64's range raises EVariantError), float (varSingle),
// double (varDouble), texts (varString) and interfaces (varUnknown). Other pointers are refused
// at compile time rather than read as booleans. Default-made variants are varEmpty.
//
// Conversions (the As… members) follow the class library:
//   Empty        reads as "", 0, 0.0 and false;
//   Null         raises on every conversion (VarToStr gives "");
//   Boolean      reads as "True"/"False", -1/0;
//   numbers      read as their decimal text (FloatToStr for floating point); floating point to
//                integer rounds half to even; a value outside the target's range raises;
//   Currency     holds four decimals exactly;
//   Date         reads as DateTimeToStr and as its day count;
//   texts        read as integers (a whole number, else a floating-point text rounded, else
//                "True"/"False" as -1/0), as floating point (DecimalSeparator), as booleans
//                ("True"/"False" in any case, or a number: 0 is false);
//   Error, interfaces and texts that do not convert raise.
// Every failed conversion raises EVariantError "Invalid variant type conversion".
class Variant {
 public:
  Variant() noexcept = default;
  Variant(bool v) : FType(varBoolean), FInt(v ? 1 : 0) {}
  Variant(char v) : FType(varString), FStr(1, v) {}
  Variant(signed char v) : FType(varShortInt), FInt(v) {}
  Variant(unsigned char v) : FType(varByte), FInt(v) {}
  Variant(short v) : FType(varSmallint), FInt(v) {}
  Variant(unsigned short v) : FType(varWord), FInt(v) {}
  Variant(int v) : FType(varInteger), FInt(v) {}
  Variant(unsigned v) : FType(varLongWord), FInt(v) {}
  Variant(long v) : FType(varInt64), FInt(v) {}
  Variant(long long v) : FType(varInt64), FInt(v) {}
  Variant(unsigned long v);
  Variant(unsigned long long v);
  Variant(float v) : FType(varSingle), FFloat(v) {}
  Variant(double v) : FType(varDouble), FFloat(v) {}
  Variant(long double v) : FType(varDouble), FFloat(static_cast<double>(v)) {}
  Variant(const char* v) : FType(varString), FStr(v ? v : "") {}
  Variant(String v) : FType(varString), FStr(std::move(v)) {}
  Variant(IntfPtr<IInterface> v) : FType(varUnknown), FIntf(std::move(v)) {}
  Variant(const void*) = delete;

  TVarType VarType() const noexcept { return FType; }
  bool IsEmpty() const noexcept { return FType == varEmpty; }
  bool IsNull() const noexcept { return FType == varNull; }

  String AsString() const;
  Integer AsInteger() const;
  Int64 AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;             // texts do not convert to dates
  IntfPtr<IInterface> AsInterface() const;  // varUnknown and varDispatch; Empty gives nil

  // Equality: Empty equals Empty, Null equals Null, and neither equals anything else; two texts
  // are equal when their bytes are; otherwise both sides are compared as values (see below),
  // which raises EVariantError when one side does not convert to the other's kind.
  friend bool operator==(const Variant& a, const Variant& b);
  // Ordering: Empty before Null before every other value; two texts compare as
  // SysUtils::AnsiCompareStr does; two booleans as False < True; a text and a boolean as
  // booleans; otherwise as numbers (exactly when both are integers, else as floating point),
  // a text being read as a number.
  friend std::weak_ordering operator<=>(const Variant& a, const Variant& b);

 private:
  friend struct VariantAccess;
  TVarType FType = varEmpty;
  Int64 FInt = 0;             // ordinal codes, varBoolean (0/1), varError, varCurrency (× 10000)
  double FFloat = 0;          // varSingle, varDouble, varDate
  String FStr;                // varString, varOleStr
  IntfPtr<IInterface> FIntf;  // varUnknown, varDispatch
};

namespace Variants {
TVarType VarType(const Variant& v);
bool VarIsEmpty(const Variant& v);
bool VarIsNull(const Variant& v);
bool VarIsStr(const Variant& v);      // varString or varOleStr
bool VarIsOrdinal(const Variant& v);  // the integer codes and varBoolean
bool VarIsFloat(const Variant& v);    // varSingle, varDouble, varDate, varCurrency
bool VarIsNumeric(const Variant& v);  // ordinal or floating point
// The text of the variant; "" for Empty and Null.
String VarToStr(const Variant& v);
String VarToStrDef(const Variant& v, const String& def);  // `def` for Empty and Null
// The variant converted to the type code: varEmpty and varNull give those values; the integer
// codes check their range; varString and varOleStr give the text; varUnknown and varDispatch
// take interfaces only. A failed conversion or another code raises EVariantError.
Variant VarAsType(const Variant& v, TVarType type);
Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime dt);  // varDate
TDateTime VarToDateTime(const Variant& v);
[[noreturn]] void VarCastError();
}  // namespace Variants

// Variant as a published property type: tkVariant, reached through TPropInfo's GetVariant and
// SetVariant.
template <>
struct QMRtti::ExtraTypeInfo<Variant> {
  static PTypeInfo Get() { return QMRtti::VariantInfo(); }
  template <class Cls, auto Getter, auto Setter>
  static void Bind(TPropInfo& p) {
    p.GetVariant = [](const TObject* o, void* out) {
      *static_cast<Variant*>(out) = (const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)();
    };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>)
      p.SetVariant = [](TObject* o, const void* in) {
        (static_cast<Cls*>(o)->*Setter)(*static_cast<const Variant*>(in));
      };
  }
};

namespace TypInfo {
Variant GetVariantProp(const TObject* obj, PPropInfo prop);
void SetVariantProp(TObject* obj, PPropInfo prop, const Variant& value);
Variant GetVariantProp(const TObject* obj, const String& name);
void SetVariantProp(TObject* obj, const String& name, const Variant& value);

// A published property's value as a variant. Integers and characters read as integers
// (varInteger, varLongWord for unsigned 32-bit types), Int64 as varInt64, floating point as
// varDouble, texts as varString, variants as themselves, a class property as its object's
// address (varInt64; 0 for nil). An enumeration reads as its name with `preferStrings`, else as
// its ordinal (a Boolean then as varBoolean); a set as its element names joined by ',' without
// brackets with `preferStrings`, else as its bits. Other kinds raise EPropertyError
// "Invalid property type: %s"; an unknown name raises EPropertyError "Property %s does not
// exist".
Variant GetPropValue(const TObject* obj, const String& name, bool preferStrings = true);
// Writes a variant into a published property, converting it to the property's kind: a text
// names an enumeration value (ignoring case; a number in the text is taken as the ordinal) or
// the elements of a set (with or without brackets); a boolean variant sets a Boolean property;
// numbers and texts convert as Variant's conversions do. An enumeration name that matches
// nothing raises EPropertyError "Invalid property element: %s"; an ordinal out of range raises
// ERangeError; a class property takes an address that GetPropValue gave (or 0).
void SetPropValue(TObject* obj, const String& name, const Variant& value);
}  // namespace TypInfo
