/*
 * Implements the variant value's conversions, comparisons and retyping, and moves published
 * properties in and out of variants. A table sorts type codes into categories, and the
 * conversions, both comparison operators and the type tests branch on the category rather than on
 * the raw code. The type code also decides which field holds the value, so code that builds a
 * variant must fill the field its code is read from. Conversions that cannot succeed end in
 * VarCastError, which throws. The property routines look a property up by name, then choose a
 * conversion by the property's kind.
 */
#include "rtl/Variants.h"

#include "rtl/SysUtils.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

enum class TVarCat { Empty, Null, Text, Bool, Int, Float, Intf, Error, Other };

// The kind of each type code the model holds; any other code is TVarCat::Other.
struct TVarTypeEntry {
  TVarType Type;
  TVarCat Cat;
  Int64 Lo = 0, Hi = 0;  // the range of the integer codes
};
// Lo and Hi are filled for the Int rows alone and stay 0 elsewhere, so check the category before
// using them as a range.
constexpr TVarTypeEntry VarTypes[] = {
    {varEmpty, TVarCat::Empty},
    {varNull, TVarCat::Null},
    {varString, TVarCat::Text},
    {varOleStr, TVarCat::Text},
    {varBoolean, TVarCat::Bool},
    {varSmallint, TVarCat::Int, -32768, 32767},
    {varInteger, TVarCat::Int, std::numeric_limits<Integer>::min(),
     std::numeric_limits<Integer>::max()},
    {varShortInt, TVarCat::Int, -128, 127},
    {varByte, TVarCat::Int, 0, 255},
    {varWord, TVarCat::Int, 0, 65535},
    {varLongWord, TVarCat::Int, 0, 4294967295LL},
    {varInt64, TVarCat::Int, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()},
    {varSingle, TVarCat::Float},
    {varDouble, TVarCat::Float},
    {varDate, TVarCat::Float},
    {varCurrency, TVarCat::Float},
    {varUnknown, TVarCat::Intf},
    {varDispatch, TVarCat::Intf},
    {varError, TVarCat::Error},
};

// Matches the whole code without masking: varArray combined with varInteger is 0x2003, which finds
// no row and gives nullptr.
const TVarTypeEntry* EntryOf(TVarType t) {
  for (const TVarTypeEntry& e : VarTypes)
    if (e.Type == t) return &e;
  return nullptr;
}

TVarCat CategoryOf(TVarType t) {
  const TVarTypeEntry* e = EntryOf(t);
  return e ? e->Cat : TVarCat::Other;
}

// Rounds half to even, as the class library's Round does.
double BankersRound(double x) {
  double r = std::round(x);
  // std::round takes ties away from zero, so exact halves are redone on half the value: 2.5 gives
  // 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
  return r;
}

Int64 RoundToInt64(double d) {
  // NaN must be stopped here, since both range comparisons below would be false for it and the
  // cast would be undefined.
  if (!std::isfinite(d)) Variants::VarCastError();
  double r = BankersRound(d);
  // 2^63 is exactly representable; every double below it converts without overflow.
  if (r < -9223372036854775808.0 || r >= 9223372036854775808.0) Variants::VarCastError();
  return static_cast<Int64>(r);
}

// Writes `out` only when it returns true; numbers are not accepted here, unlike in TryStrToBool.
bool BoolText(const String& s, bool& out) {
  String t = SysUtils::Trim(s);
  if (SysUtils::SameText(t, "True"))
    out = true;
  else if (SysUtils::SameText(t, "False"))
    out = false;
  else
    return false;
  return true;
}

int Sign(Int64 v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

// Reaches Variant's representation for the routines of this file.
struct VariantAccess {
  // The caller must put the value in the field that `t` is read from: `f` for varSingle, varDouble
  // and varDate, `i` for the integer codes and for varCurrency, where 1.5 is passed as 15000.
  static Variant Make(TVarType t, Int64 i, double f = 0) {
    Variant v;
    v.FType = t;
    v.FInt = i;
    v.FFloat = f;
    return v;
  }
  // The String constructor tags the value varString; the tag is then replaced, so varOleStr shares
  // the same storage.
  static Variant MakeText(TVarType t, String s) {
    Variant v(std::move(s));
    v.FType = t;
    return v;
  }
  static Variant MakeIntf(TVarType t, IntfPtr<IInterface> p) {
    Variant v(std::move(p));
    v.FType = t;
    return v;
  }
  static Int64 Ordinal(const Variant& v) { return v.FInt; }
  static const String& Text(const Variant& v) { return v.FStr; }
  static IInterface* Intf(const Variant& v) { return v.FIntf.get(); }

  // -1, 0 or 1; raises when the two cannot be ordered.
  static int Compare(const Variant& a, const Variant& b) {
    const TVarCat ca = CategoryOf(a.FType), cb = CategoryOf(b.FType);
    auto rank = [](TVarCat c) { return c == TVarCat::Empty ? 0 : c == TVarCat::Null ? 1 : 2; };
    // Settles any pair with an Empty or Null before a conversion is tried, as Null would raise.
    // Null against 5 gives Sign(1 - 2) = -1; two Nulls give 0.
    if (rank(ca) < 2 || rank(cb) < 2) return Sign(rank(ca) - rank(cb));
    if (ca == TVarCat::Text && cb == TVarCat::Text) {
      int r = SysUtils::AnsiCompareStr(a.FStr, b.FStr);
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    // Goes through AsBoolean because AsInt64 reads True as -1, which would put True before False.
    if ((ca == TVarCat::Bool && (cb == TVarCat::Bool || cb == TVarCat::Text)) ||
        (cb == TVarCat::Bool && ca == TVarCat::Text))
      return Sign(Int64{a.AsBoolean()} - Int64{b.AsBoolean()});
    auto integral = [](TVarCat c) { return c == TVarCat::Int || c == TVarCat::Bool; };
    // Staying in Int64 keeps large values exact, which double cannot do beyond 2^53. A boolean
    // beside an integer counts as -1 or 0 here, so True equals -1 and is less than 1.
    if (integral(ca) && integral(cb)) {
      Int64 x = a.AsInt64(), y = b.AsInt64();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }
};

// Delegates so that the range check below applies whatever the width of unsigned long.
Variant::Variant(unsigned long v) : Variant(static_cast<unsigned long long>(v)) {}
Variant::Variant(unsigned long long v) : FType(varInt64) {
  // Tested before the cast, which would otherwise turn a value above Int64's maximum into a
  // negative number.
  if (v > static_cast<unsigned long long>(std::numeric_limits<Int64>::max()))
    Variants::VarCastError();
  FInt = static_cast<Int64>(v);
}

String Variant::AsString() const {
  switch (CategoryOf(FType)) {
    case TVarCat::Empty:
      return String();
    case TVarCat::Text:
      return FStr;
    case TVarCat::Bool:
      return FInt ? "True" : "False";
    case TVarCat::Int:
      return SysUtils::IntToStr(FInt);
    case TVarCat::Float:
      if (FType == varDate) return SysUtils::DateTimeToStr(FFloat);
      // Currency lives in FInt as ten-thousandths: 12345 reads as 1.2345.
      return SysUtils::FloatToStr(FType == varCurrency ? static_cast<double>(FInt) / 10000
                                                       : FFloat);
    default:
      Variants::VarCastError();
  }
}

Int64 Variant::AsInt64() const {
  switch (CategoryOf(FType)) {
    case TVarCat::Empty:
      return 0;
    case TVarCat::Int:
      return FInt;
    case TVarCat::Bool:
      return FInt ? -1 : 0;
    case TVarCat::Float:
      return RoundToInt64(FType == varCurrency ? static_cast<double>(FInt) / 10000 : FFloat);
    case TVarCat::Text: {
      Int64 i = 0;
      double d = 0;
      bool b = false;
      // The integer reading comes first because a detour through double would lose digits:
      // 9007199254740993 would become 9007199254740992. A text such as "2.5" falls to the second
      // attempt and gives 2.
      if (SysUtils::TryStrToInt64(FStr, i)) return i;
      if (SysUtils::TryStrToFloat(FStr, d)) return RoundToInt64(d);
      if (BoolText(FStr, b)) return b ? -1 : 0;
      Variants::VarCastError();
    }
    default:
      Variants::VarCastError();
  }
}

// The range check follows the rounding in AsInt64, so a double of 2147483647.5 rounds to
// 2147483648 and raises.
Integer Variant::AsInteger() const {
  Int64 v = AsInt64();
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
    Variants::VarCastError();
  return static_cast<Integer>(v);
}

double Variant::AsDouble() const {
  switch (CategoryOf(FType)) {
    case TVarCat::Empty:
      return 0;
    case TVarCat::Int:
      return static_cast<double>(FInt);
    case TVarCat::Bool:
      return FInt ? -1 : 0;
    case TVarCat::Float:
      return FType == varCurrency ? static_cast<double>(FInt) / 10000 : FFloat;
    case TVarCat::Text: {
      double d = 0;
      Int64 i = 0;
      bool b = false;
      // Tries floating point before integer, the reverse of AsInt64, since the result is a double
      // in either case.
      if (SysUtils::TryStrToFloat(FStr, d)) return d;
      if (SysUtils::TryStrToInt64(FStr, i)) return static_cast<double>(i);  // hexadecimal texts
      if (BoolText(FStr, b)) return b ? -1 : 0;
      Variants::VarCastError();
    }
    default:
      Variants::VarCastError();
  }
}

bool Variant::AsBoolean() const {
  switch (CategoryOf(FType)) {
    case TVarCat::Empty:
      return false;
    case TVarCat::Int:
    case TVarCat::Bool:
      return FInt != 0;
    case TVarCat::Float:
      // Tests for non-zero without rounding, so 0.4 is true although AsInt64 gives 0 for it, and a
      // currency of 0.0001 (FInt 1) is true as well.
      return FType == varCurrency ? FInt != 0 : FFloat != 0;
    case TVarCat::Text: {
      bool b = false;
      if (!SysUtils::TryStrToBool(FStr, b)) Variants::VarCastError();
      return b;
    }
    default:
      Variants::VarCastError();
  }
}

// Numbers are taken as the day count through AsDouble. Booleans raise here even though AsDouble
// would accept them.
TDateTime Variant::AsDateTime() const {
  switch (CategoryOf(FType)) {
    case TVarCat::Empty:
    case TVarCat::Int:
    case TVarCat::Float:
      return AsDouble();
    default:
      Variants::VarCastError();
  }
}

IntfPtr<IInterface> Variant::AsInterface() const {
  // Empty gives a nil pointer, but Null falls through to the category check and raises.
  if (FType == varEmpty) return nullptr;
  if (CategoryOf(FType) != TVarCat::Intf) Variants::VarCastError();
  return FIntf;
}

bool operator==(const Variant& a, const Variant& b) {
  const TVarCat ca = CategoryOf(a.FType), cb = CategoryOf(b.FType);
  // Handled before the kinds that can raise, so comparing an interface or an error with Empty or
  // Null is simply false.
  if (ca == TVarCat::Empty || ca == TVarCat::Null || cb == TVarCat::Empty || cb == TVarCat::Null)
    return ca == cb;
  if (ca == TVarCat::Text && cb == TVarCat::Text) return a.FStr == b.FStr;
  // Interfaces are equal when they hold the same pointer. They must be settled here, because
  // Compare would try to read them as numbers and raise.
  if (ca == TVarCat::Intf || cb == TVarCat::Intf) {
    if (ca != cb) Variants::VarCastError();
    return a.FIntf.get() == b.FIntf.get();
  }
  if (ca == TVarCat::Error || cb == TVarCat::Error) {
    if (ca != cb) Variants::VarCastError();
    return a.FInt == b.FInt;
  }
  // What remains is numbers, booleans, mixed texts and unlisted codes. A text that is not a number
  // raises when compared with one, rather than being unequal.
  return VariantAccess::Compare(a, b) == 0;
}

std::weak_ordering operator<=>(const Variant& a, const Variant& b) {
  // Both sides are checked before Compare, whose early answer for Empty and Null would otherwise
  // order them against an interface without raising.
  for (TVarCat c : {CategoryOf(a.FType), CategoryOf(b.FType)})
    if (c == TVarCat::Intf || c == TVarCat::Error || c == TVarCat::Other) Variants::VarCastError();
  int r = VariantAccess::Compare(a, b);
  return r < 0   ? std::weak_ordering::less
         : r > 0 ? std::weak_ordering::greater
                 : std::weak_ordering::equivalent;
}

namespace Variants {

void VarCastError() {
  throw EVariantError(RtlConsts::SInvalidVarCast);
}

TVarType VarType(const Variant& v) {
  return v.VarType();
}
bool VarIsEmpty(const Variant& v) {
  return v.IsEmpty();
}
bool VarIsNull(const Variant& v) {
  return v.IsNull();
}
bool VarIsStr(const Variant& v) {
  return CategoryOf(v.VarType()) == TVarCat::Text;
}
bool VarIsOrdinal(const Variant& v) {
  TVarCat c = CategoryOf(v.VarType());
  return c == TVarCat::Int || c == TVarCat::Bool;
}
bool VarIsFloat(const Variant& v) {
  return CategoryOf(v.VarType()) == TVarCat::Float;
}
bool VarIsNumeric(const Variant& v) {
  return VarIsOrdinal(v) || VarIsFloat(v);
}

String VarToStr(const Variant& v) {
  return VarToStrDef(v, String());
}
// Catches Null before AsString, which would raise on it.
String VarToStrDef(const Variant& v, const String& def) {
  return v.IsEmpty() || v.IsNull() ? def : v.AsString();
}

Variant Null() {
  return VariantAccess::Make(varNull, 0);
}
Variant Unassigned() {
  return Variant();
}
Variant VarFromDateTime(TDateTime dt) {
  return VariantAccess::Make(varDate, 0, dt);
}
TDateTime VarToDateTime(const Variant& v) {
  return v.AsDateTime();
}

Variant VarAsType(const Variant& v, TVarType type) {
  // An unchanged code returns the value as it is, so currency avoids a trip through double, and a
  // varError value can be asked for as varError although the switch below refuses that code.
  if (v.VarType() == type) return v;
  if (CategoryOf(type) == TVarCat::Int) {
    const TVarTypeEntry* e = EntryOf(type);
    Int64 x = v.AsInt64();
    // EntryOf cannot be null here, because the category came from the same table. Asking for
    // varByte raises for 300, and also for True, which AsInt64 gives as -1.
    if (x < e->Lo || x > e->Hi) VarCastError();
    return VariantAccess::Make(type, x);
  }
  switch (type) {
    case varEmpty:
      return Variant();
    case varNull:
      return Null();
    case varSingle: {
      double d = v.AsDouble();
      // Converting a finite double beyond float's range is undefined, so it raises first;
      // infinities and NaN pass through to the cast.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) VarCastError();
      return VariantAccess::Make(varSingle, 0, static_cast<float>(d));
    }
    case varDouble:
      return VariantAccess::Make(varDouble, 0, v.AsDouble());
    case varDate:
      return VarFromDateTime(v.AsDateTime());
    case varCurrency: {
      // Four decimals, rounded half to even; the range is that of Int64 / 10000.
      return VariantAccess::Make(varCurrency, RoundToInt64(v.AsDouble() * 10000));
    }
    case varBoolean:
      return Variant(v.AsBoolean());
    case varString:
    case varOleStr:
      return VariantAccess::MakeText(type, v.AsString());
    case varUnknown:
    case varDispatch:
      // AsInterface turns Empty into nil, so the result is then a varUnknown or varDispatch
      // holding a nil pointer. Between those two codes only the tag changes.
      return VariantAccess::MakeIntf(type, v.AsInterface());
    default:
      VarCastError();
  }
}

}  // namespace Variants

namespace {

PPropInfo RequireProp(const TObject* obj, const String& name) {
  PPropInfo p = TypInfo::GetPropInfo(obj, name);
  if (!p) TypInfo::RaisePropertyNotFound(name);
  return p;
}

[[noreturn]] void RaiseInvalidPropertyType(PPropInfo p) {
  throw EPropertyError(SysUtils::Format(RtlConsts::SInvalidPropertyType, {p->PropType->Name}));
}

bool IsBooleanType(PTypeInfo t) {
  // A type with a base type is judged by that base, so a type derived from Boolean counts as
  // Boolean too.
  const TTypeInfo* base = t->Data.BaseType ? t->Data.BaseType : t;
  return base == QMRtti::BooleanInfo();
}

// The bits a set property can hold: one per value of its element type.
std::uint64_t SetMask(PPropInfo p) {
  PTypeInfo elem = p->PropType->Data.CompType;
  Int64 count = elem ? elem->Data.MaxValue + 1 : 64;
  // A highest element value of 2 gives count 3 and mask 7. Counts of 64 or more are split off
  // because shifting a 64-bit value by 64 is undefined.
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Names win over other readings. A Boolean type then takes boolean texts, where a non-zero number
// such as "5" stores 1; for other enumerations "5" is passed on as ordinal 5.
void SetEnumFromText(TObject* obj, PPropInfo p, const String& text) {
  int ordinal = TypInfo::GetEnumValue(p->PropType, text);
  if (ordinal >= 0) return TypInfo::SetOrdProp(obj, p, ordinal);
  bool b = false;
  Int64 number = 0;
  if (IsBooleanType(p->PropType) && SysUtils::TryStrToBool(text, b))
    return TypInfo::SetOrdProp(obj, p, b ? 1 : 0);
  if (SysUtils::TryStrToInt64(text, number)) return TypInfo::SetOrdProp(obj, p, number);
  throw EPropertyError(SysUtils::Format(RtlConsts::SInvalidPropertyElement, {text}));
}

}  // namespace

namespace TypInfo {

Variant GetVariantProp(const TObject* obj, PPropInfo prop) {
  // The accessor is set when a Variant property is bound, so a null one means the property cannot
  // be read this way.
  if (!prop->GetVariant) RaiseInvalidPropertyValue();
  // The getter assigns through the untyped pointer, so it must point to an already constructed
  // Variant.
  Variant v;
  prop->GetVariant(obj, &v);
  return v;
}
void SetVariantProp(TObject* obj, PPropInfo prop, const Variant& value) {
  // Binding leaves this accessor null for a property without a setter, so writing such a property
  // raises.
  if (!prop->SetVariant) RaiseInvalidPropertyValue();
  prop->SetVariant(obj, &value);
}
Variant GetVariantProp(const TObject* obj, const String& name) {
  return GetVariantProp(obj, RequireProp(obj, name));
}
void SetVariantProp(TObject* obj, const String& name, const Variant& value) {
  SetVariantProp(obj, RequireProp(obj, name), value);
}

Variant GetPropValue(const TObject* obj, const String& name, bool preferStrings) {
  PPropInfo p = RequireProp(obj, name);
  switch (p->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar: {
      Int64 v = GetOrdProp(obj, p);
      // An unsigned 32-bit value goes through unsigned, as int would turn 4294967295 into -1.
      if (p->PropType->Data.OrdType == otULong) return Variant(static_cast<unsigned>(v));
      return Variant(static_cast<int>(v));
    }
    case tkEnumeration: {
      Int64 v = GetOrdProp(obj, p);
      if (preferStrings) return GetEnumName(p->PropType, static_cast<int>(v));
      if (IsBooleanType(p->PropType)) return Variant(v != 0);
      return Variant(static_cast<int>(v));
    }
    case tkSet: {
      Int64 v = GetOrdProp(obj, p);
      if (preferStrings) return SetToString(p, v, false);
      // Sets of up to 32 elements read as the class library's 32-bit Integer.
      if (SetMask(p) <= 0xFFFFFFFFu)
        return Variant(static_cast<int>(static_cast<std::uint32_t>(v)));
      return Variant(v);
    }
    case tkFloat:
      return Variant(GetFloatProp(obj, p));
    case tkString:
    case tkLString:
    case tkWString:
      return Variant(GetStrProp(obj, p));
    case tkInt64:
      return Variant(GetInt64Prop(obj, p));
    case tkVariant:
      return GetVariantProp(obj, p);
    case tkClass:
      // The variant carries a bare address and does not keep the object alive.
      return Variant(static_cast<Int64>(GetOrdProp(obj, p)));
    default:
      RaiseInvalidPropertyType(p);
  }
}

void SetPropValue(TObject* obj, const String& name, const Variant& value) {
  PPropInfo p = RequireProp(obj, name);
  const bool text = Variants::VarIsStr(value);
  switch (p->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar: {
      // A character property also takes a one-character text that is not a number.
      Int64 number = 0;
      const String& s = VariantAccess::Text(value);
      // "A" stores its character code 65, whereas "7" is a number and stores 7. The cast to
      // unsigned char keeps bytes above 127 from becoming negative ordinals.
      if (p->Kind() != tkInteger && text && s.size() == 1 && !SysUtils::TryStrToInt64(s, number))
        return SetOrdProp(obj, p, static_cast<unsigned char>(s[0]));
      return SetOrdProp(obj, p, value.AsInt64());
    }
    case tkEnumeration:
      if (text) return SetEnumFromText(obj, p, VariantAccess::Text(value));
      // Booleans are stored as 1 or 0 here; AsInt64 below would pass -1 for True.
      if (value.VarType() == varBoolean) return SetOrdProp(obj, p, value.AsBoolean() ? 1 : 0);
      return SetOrdProp(obj, p, value.AsInt64());
    case tkSet:
      if (text) return SetOrdProp(obj, p, StringToSet(p, VariantAccess::Text(value)));
      // Bits beyond the element count are dropped silently: for a three-element set, 13 (binary
      // 1101) is stored as 5.
      return SetOrdProp(
          obj, p, static_cast<Int64>(static_cast<std::uint64_t>(value.AsInt64()) & SetMask(p)));
    case tkFloat:
      return SetFloatProp(obj, p, value.AsDouble());
    case tkString:
    case tkLString:
    case tkWString:
      return SetStrProp(obj, p, value.AsString());
    case tkInt64:
      return SetInt64Prop(obj, p, value.AsInt64());
    case tkVariant:
      return SetVariantProp(obj, p, value);
    case tkClass:
      // Turns the number back into a pointer without checking it, so the object must still exist
      // when its address is written.
      return SetObjectProp(obj, p,
                           reinterpret_cast<TObject*>(static_cast<std::intptr_t>(value.AsInt64())));
    default:
      RaiseInvalidPropertyType(p);
  }
}

}  // namespace TypInfo
