/*
 * Reaches published properties by name through the run-time type information, to list them, set
 * them or describe them as text. The by-name operations resolve the name with GetPropByName, which
 * walks the list PropListOf returns, and then choose their action by the property's kind. The
 * setters test or switch on that kind, while GetPropInfoListByName uses it as an index into a
 * table of writer functions. Writers only append to the caller's list, so descriptions of several
 * properties can be gathered in one list. Nothing is kept between calls.
 */
#include "ideaccess/dvProp.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/Variants.h"

QM_DEFINE_CLASS(TdProp)

namespace {
// The IDE-5 class library's GetPropList has no sort flag.
constexpr bool SortedPropList = QM_IDE_VERSION >= 6;

// The empty list for a nil object makes the callers' loops run zero times, so GetPropByName
// returns null and GetPropNames leaves its list empty without checks of their own.
TPropList PropListOf(const TObject* object) {
  if (!object) return {};
  return TypInfo::GetPropList(object, tkAny, SortedPropList);
}

// The message carries the name of the property's type, not the name of the property.
[[noreturn]] void RaiseInvalidPropertyType(PPropInfo prop) {
  throw EPropertyError(SysUtils::Format(RtlConsts::SInvalidPropertyType, {prop->PropType->Name}));
}

// Appends the property line; false when there is nothing to describe.
bool Begin(const TObject* object, PPropInfo prop, TStringList* list) {
  // The writers are public and can be called directly, so each returns at once when this is false,
  // before it dereferences the property or reads from the object.
  if (!object || !prop || !list) return false;
  list->Add("  property: " + prop->Name);
  return true;
}

// Numbered(2, "Left") gives "2 Left".
String Numbered(Int64 i, const String& name) {
  return SysUtils::IntToStr(i) + " " + name;
}

using TDescriptionWriter = void (*)(TObject*, PPropInfo, TStringList*);
// By type kind, in the order of TTypeKind.
constexpr TDescriptionWriter DescriptionWriters[TypeKindCount] = {
    &TdProp::procTkUnknown,     &TdProp::procTkInteger, &TdProp::procTkChar,
    &TdProp::procTkEnumeration, &TdProp::procTkFloat,   &TdProp::procTkString,
    &TdProp::procTkSet,         &TdProp::procTkClass,   &TdProp::procTkMethod,
    &TdProp::procTkWChar,       &TdProp::procTkLString, &TdProp::procTkWString,
    &TdProp::procTkVariant,     &TdProp::procTkArray,   &TdProp::procTkRecord,
    &TdProp::procTkInterface,   &TdProp::procTkInt64,   &TdProp::procTkDynArray,
};
}  // namespace

PPropInfo TdProp::GetPropByName(TObject* object, const String& name) {
  // A linear search over a list obtained anew on each call; the first match wins.
  for (PPropInfo prop : PropListOf(object))
    if (SysUtils::CompareText(prop->Name, name) == 0) return prop;
  return nullptr;
}

void TdProp::GetPropNames(TObject* object, TStringList* list) {
  // Stays outside the try: if it throws, no EndUpdate runs for an update that never began.
  list->BeginUpdate();
  try {
    list->Clear();
    for (PPropInfo prop : PropListOf(object)) list->Add(prop->Name);
  } catch (...) {
    // Pairs with BeginUpdate when reading the properties or adding a name throws; without it the
    // list would stay in its updating state. The exception then goes on to the caller.
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

void TdProp::SetPropByName(TObject* object, const String& name, const Variant& value) {
  PPropInfo prop = GetPropByName(object, name);
  if (!prop) return;
  switch (prop->Kind()) {
    case tkUnknown:
      return;
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet:
    case tkFloat:
    case tkString:
    case tkLString:
    case tkWString:
    case tkInt64:
    case tkVariant:
      // Goes by name, so SetPropValue receives the property's declared spelling, not the caller's.
      return TypInfo::SetPropValue(object, prop->Name, value);
    case tkInterface:
      // An Empty variant passes this test and stands for nil. Any other variant must hold an
      // interface, or it raises before the property is touched.
      if (!value.IsEmpty() && value.VarType() != varUnknown && value.VarType() != varDispatch)
        TypInfo::RaiseInvalidPropertyValue();
      // The raw pointer is used within the same full expression, so a temporary returned by
      // AsInterface lives until SetInterfaceProp has returned.
      return TypInfo::SetInterfaceProp(object, prop, value.AsInterface().get());
    // No variant is accepted for these two kinds, not even an Empty one; the overloads taking an
    // object or a TMethod set them.
    case tkClass:
    case tkMethod:
      TypInfo::RaiseInvalidPropertyValue();
    case tkArray:
    case tkRecord:
    case tkDynArray:
      RaiseInvalidPropertyType(prop);
  }
}

void TdProp::SetPropByName(TObject* object, const String& name, TObject* value) {
  PPropInfo prop = GetPropByName(object, name);
  // Unknown kind is tested before the mismatch below, so it is ignored instead of raising.
  if (!prop || prop->Kind() == tkUnknown) return;
  if (prop->Kind() != tkClass) TypInfo::RaiseInvalidPropertyValue();
  TypInfo::SetObjectProp(object, prop, value);
}

void TdProp::SetPropByName(TObject* object, const String& name, const TMethod& value) {
  PPropInfo prop = GetPropByName(object, name);
  if (!prop || prop->Kind() == tkUnknown) return;
  if (prop->Kind() != tkMethod) TypInfo::RaiseInvalidPropertyValue();
  TypInfo::SetMethodProp(object, prop, value);
}

void TdProp::GetPropInfoListByName(TObject* object, const String& name, TStringList* list) {
  PPropInfo prop = GetPropByName(object, name);
  if (!prop) return;
  // The kind is used as an index without a check, so a new type kind needs its writer at the
  // matching position; a missing last entry would be a null function pointer.
  DescriptionWriters[prop->Kind()](object, prop, list);
}

// ---- Description writers ------------------------------------------------------------------------

void TdProp::procTkUnknown(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("  TypeKind: Unknown");
}

void TdProp::procTkInteger(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Integer");
  list->Add("    Value: " + SysUtils::IntToStr(TypInfo::GetOrdProp(object, prop)));
}

void TdProp::procTkChar(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Char");
  // The character is written as its ordinal: 'A' appears as 65.
  list->Add("    Value: " + SysUtils::IntToStr(TypInfo::GetOrdProp(object, prop)));
}

void TdProp::procTkWChar(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: WChar");
  list->Add("    Value: " + SysUtils::IntToStr(TypInfo::GetOrdProp(object, prop)));
}

void TdProp::procTkEnumeration(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Enumeration");
  const Int64 value = TypInfo::GetOrdProp(object, prop);
  list->Add("    Value: " + TypInfo::GetEnumName(prop->PropType, static_cast<int>(value)));
  // For a subrange the elements listed are those of the base enumeration, not just those the
  // property's own type allows. Without an enumeration as base the description ends with the
  // value.
  PTypeInfo base = prop->PropType->Data.BaseType;
  if (!base || base->Kind != tkEnumeration) return;
  const TTypeData& d = base->Data;
  // The number shown is the position counted from 0, not the ordinal: with MinValue 3 and MaxValue
  // 5, the ordinals 3, 4 and 5 are listed as 0, 1 and 2.
  for (Int64 i = 0; i <= d.MaxValue - d.MinValue; ++i)
    list->Add("    Enums: " +
              Numbered(i, TypInfo::GetEnumName(base, static_cast<int>(d.MinValue + i))));
}

void TdProp::procTkFloat(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Float");
  list->Add("    Value: " + SysUtils::FloatToStr(TypInfo::GetFloatProp(object, prop)));
}

// The model keeps a short-string type's maximum length in its MaxValue.
void TdProp::procTkString(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: String");
  list->Add("    Value: " + TypInfo::GetStrProp(object, prop));
  list->Add("    MaxSize: " + SysUtils::IntToStr(prop->PropType->Data.MaxValue));
}

void TdProp::procTkLString(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: String");
  list->Add("    Value: " + TypInfo::GetStrProp(object, prop));
}

void TdProp::procTkWString(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: WString");
  list->Add("    Value: " + TypInfo::GetStrProp(object, prop));
}

void TdProp::procTkSet(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Set");
  const auto bits = static_cast<std::uint64_t>(TypInfo::GetOrdProp(object, prop));
  // Bit 31 becomes the sign: bits 0x80000001 are written as -2147483647.
  const auto low32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  list->Add("    Value: " + SysUtils::IntToStr(low32));
  // The range test must come before the shift, since shifting a 64-bit value by a negative count
  // or by 64 or more is undefined. Ordinals outside 0 to 63 count as not in the set.
  auto isSet = [bits](Int64 n) { return n >= 0 && n < 64 && ((bits >> n) & 1) != 0; };
  PTypeInfo element = prop->PropType->Data.CompType;
  if (element && element->Kind == tkEnumeration) {
    const TTypeData& d = element->Data;
    // Here the number shown is the ordinal itself. With bits 5 and ordinals 0 to 2, elements 0 and
    // 2 are in the set and 1 is not.
    for (Int64 n = d.MinValue; n <= d.MaxValue; ++n) {
      String name = TypInfo::GetEnumName(element, static_cast<int>(n));
      list->Add((isSet(n) ? "    In Set: " : "    Not In Set: ") + Numbered(n, name));
    }
  } else {
    // Without an enumeration there are no names to show, so only members are listed: bits 5 gives
    // lines for 0 and 2.
    for (int n = 0; n < 32; ++n)
      if (isSet(n)) list->Add("    InSet: " + SysUtils::IntToStr(n));
  }
}

void TdProp::procTkClass(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Class");
  TClass declared = prop->PropType->Data.ClassType;
  // Falls back to the type's own name when the type information holds no class; the parent is then
  // left empty, as it is for a class without one.
  String name = declared ? String(declared->Name) : prop->PropType->Name;
  list->Add("    ClassName: " + name + " UnitName: ");
  String parent = declared && declared->Parent ? String(declared->Parent->Name) : String();
  list->Add("    ClassParent: " + parent);
}

void TdProp::procTkMethod(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Method");
  TMethod method = TypInfo::GetMethodProp(object, prop);
  TObject* data = method.DataObject();
  // The method's name is looked up from its code address through the object it is bound to, so
  // both are needed.
  if (method.HasCode() && data) list->Add("    CodeValue: " + data->MethodName(method.Code()));
  if (data) list->Add("    DataValue: " + data->ClassName());
  // Written only when both halves are empty. A method with code but no object gets neither this
  // line nor the two above.
  if (!method.HasCode() && !method.Data()) list->Add("    Value: nil");
}

void TdProp::procTkVariant(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Variant");
  list->Add("  Value: " + Variants::VarToStr(TypInfo::GetVariantProp(object, prop)));
}

void TdProp::procTkArray(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Array");
}

void TdProp::procTkRecord(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("  TypeKind: Record");
}

void TdProp::procTkInterface(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  // The reference is not read, so the text does not tell a nil interface from an assigned one.
  list->Add("    TypeKind: Interface");
}

void TdProp::procTkInt64(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  list->Add("    TypeKind: Int64");
  list->Add("    MinValue: " + SysUtils::IntToStr(TypInfo::GetInt64Prop(object, prop)));
}

void TdProp::procTkDynArray(TObject* object, PPropInfo prop, TStringList* list) {
  if (!Begin(object, prop, list)) return;
  // As for static arrays and records, neither length nor elements are read.
  list->Add("    TypeKind: DynArray");
}
