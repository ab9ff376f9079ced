/*
 * Builds and keeps the type descriptions of published properties, and reads and writes those
 * properties by name or by TPropInfo. The QMRtti functions hand out shared TTypeInfo objects, and
 * FillClassTables stores a class's entries when its tables are first asked for. The TypInfo
 * routines then walk from a class up its Parent links to find a property and call the accessor
 * pointer stored in it. The overloads that take a name look it up through Require and pass on to
 * the overload that takes a PPropInfo, where the checks are made. PTypeInfo and PPropInfo values
 * are borrowed pointers into these tables, so callers never free them.
 */
#include "rtl/TypInfo.h"

#include "rtl/SysUtils.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// Type information lives as long as the process: one object per distinct type, found again by
// its key, so that two properties of one type share one PTypeInfo.
template <class Key>
PTypeInfo Intern(std::map<Key, std::unique_ptr<TTypeInfo>>& table, const Key& key,
                 TTypeInfo (*make)(const Key&)) {
  // The map holds unique_ptrs, so a description keeps its address however much the table grows.
  // make runs only for a key not seen before.
  auto it = table.find(key);
  if (it == table.end()) it = table.emplace(key, std::make_unique<TTypeInfo>(make(key))).first;
  return it->second.get();
}

[[noreturn]] void RaiseUnknownProperty(const String& name) {
  String msg = RtlConsts::SUnknownProperty;
  // The message must contain "%s": with no match, find gives npos and replace throws
  // std::out_of_range in place of EPropertyError.
  msg.replace(msg.find("%s"), 2, name);
  throw EPropertyError(msg);
}

// Turns a failed lookup into an exception, so the callers below can use the result unchecked. A
// null obj also finds nothing and raises the same error as an unknown name.
PPropInfo Require(const TObject* obj, const String& name) {
  PPropInfo p = TypInfo::GetPropInfo(obj, name);
  if (!p) RaiseUnknownProperty(name);
  return p;
}

}  // namespace

namespace QMRtti {

PTypeInfo IntegerInfo(const char* name, TOrdType ot, Int64 lo, Int64 hi) {
  using Key = std::tuple<String, int, Int64, Int64>;
  static std::map<Key, std::unique_ptr<TTypeInfo>> table;
  // All four parts make up the key because names repeat: TypeInfoOf calls both unsigned char and
  // unsigned int "Cardinal", and only the order type and bounds (255 against 4294967295) keep them
  // apart. Key is given explicitly so that the lambda can convert to the function pointer Intern
  // takes.
  return Intern<Key>(table, Key{name, ot, lo, hi}, [](const Key& k) {
    TTypeInfo t;
    t.Kind = tkInteger;
    t.Name = std::get<0>(k);
    t.Data.OrdType = static_cast<TOrdType>(std::get<1>(k));
    t.Data.MinValue = std::get<2>(k);
    t.Data.MaxValue = std::get<3>(k);
    return t;
  });
}

PTypeInfo BooleanInfo() {
  // The order matters: False must be ordinal 0 and True ordinal 1 to agree with bool converted to
  // Int64. The result is a tkEnumeration with the range 0 to 1.
  static const PTypeInfo info = QMMakeEnumInfo("Boolean", "False, True");
  return info;
}

PTypeInfo CharInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkChar;
    t.Name = "Char";
    t.Data.OrdType = otUByte;
    t.Data.MinValue = 0;
    t.Data.MaxValue = 255;
    return t;
  }();
  return &info;
}

PTypeInfo Int64Info() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkInt64;
    t.Name = "Int64";
    t.Data.MinValue = std::numeric_limits<Int64>::min();
    t.Data.MaxValue = std::numeric_limits<Int64>::max();
    return t;
  }();
  return &info;
}

PTypeInfo FloatInfo(TFloatType ft) {
  static const TTypeInfo single = [] {
    TTypeInfo t;
    t.Kind = tkFloat;
    t.Name = "Single";
    t.Data.FloatType = ftSingle;
    return t;
  }();
  static const TTypeInfo dbl = [] {
    TTypeInfo t;
    t.Kind = tkFloat;
    t.Name = "Double";
    t.Data.FloatType = ftDouble;
    return t;
  }();
  // Every float type other than ftSingle is described as Double.
  return ft == ftSingle ? &single : &dbl;
}

PTypeInfo StringInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkLString;
    t.Name = "AnsiString";
    return t;
  }();
  return &info;
}

PTypeInfo SetInfo(PTypeInfo element) {
  static std::map<PTypeInfo, std::unique_ptr<TTypeInfo>> table;
  // The element's address can serve as the key because equal element types already share one
  // description.
  return Intern<PTypeInfo>(table, element, [](const PTypeInfo& e) {
    TTypeInfo t;
    t.Kind = tkSet;
    t.Name = "Set of " + e->Name;
    t.Data.OrdType = otULong;
    t.Data.CompType = e;
    return t;
  });
}

PTypeInfo ClassTypeInfo(TClass cls) {
  static std::map<TClass, std::unique_ptr<TTypeInfo>> table;
  return Intern<TClass>(table, cls, [](const TClass& c) {
    TTypeInfo t;
    t.Kind = tkClass;
    t.Name = c->Name;
    t.Data.ClassType = c;
    return t;
  });
}

PTypeInfo MethodInfo(const std::type_info& signature) {
  static std::map<const std::type_info*, std::unique_ptr<TTypeInfo>> table;
  return Intern<const std::type_info*>(table, &signature, [](const std::type_info* const& s) {
    TTypeInfo t;
    t.Kind = tkMethod;
    t.Name = "TMethod";
    // Every closure type gets the same Name, so MethodSignature is what tells them apart.
    t.Data.MethodSignature = s;
    return t;
  });
}

PTypeInfo InterfaceInfo(const char* name, const TGUID& guid) {
  static std::map<String, std::unique_ptr<TTypeInfo>> table;
  // The GUID alone identifies the interface. A later call with the same GUID and another name gets
  // the first object, with its first name.
  String key = guid.ToString();
  auto it = table.find(key);
  if (it == table.end()) {
    auto t = std::make_unique<TTypeInfo>();
    t->Kind = tkInterface;
    t->Name = name;
    t->Data.Guid = guid;
    it = table.emplace(key, std::move(t)).first;
  }
  return it->second.get();
}

PTypeInfo VariantInfo() {
  static const TTypeInfo info = [] {
    TTypeInfo t;
    t.Kind = tkVariant;
    t.Name = "Variant";
    return t;
  }();
  return &info;
}

void FillClassTables(ClassTables& t, TClass cls, std::vector<TPublishedEntry> entries) {
  int index = 0;
  // Counts the properties of all ancestors, so numbering carries on where the parent's ended: with
  // 3 in the grandparent and 2 in the parent, the first one here gets 5. The walk starts at Parent
  // because this runs while the tables of cls itself are still being built.
  for (TClass c = cls->Parent; c; c = c->Parent) index += static_cast<int>(c->OwnProps().size());
  for (TPublishedEntry& e : entries) {
    if (e.IsProp) {
      e.Prop.NameIndex = index++;
      t.Props.push_back(std::move(e.Prop));
    } else {
      t.Methods.push_back(std::move(e.Method));
    }
  }
  // Pointers are taken only once Props is complete, since a push_back that reallocates would leave
  // earlier ones dangling. Moving the ClassTables afterwards keeps them valid, but copying it
  // would not.
  for (const TPropInfo& p : t.Props) t.PropPtrs.push_back(&p);
  t.Type = ClassTypeInfo(cls);
}

}  // namespace QMRtti

PTypeInfo QMMakeEnumInfo(const char* typeName, const char* enumerators) {
  // Held here for the process, like the class library's type information, one object per type
  // name and enumerator list: the library that asks keeps only the pointer, and may be unloaded
  // and loaded again, when it asks anew and finds the same object.
  static auto* made = new std::map<std::pair<String, String>, std::unique_ptr<TTypeInfo>>;
  std::pair<String, String> key(typeName, enumerators);
  if (auto it = made->find(key); it != made->end()) return it->second.get();
  auto info = std::make_unique<TTypeInfo>();
  // The raw pointer stays good after info is moved into the map, because only ownership moves and
  // not the object. BaseType relies on the same fixed address.
  TTypeInfo* t = info.get();
  t->Kind = tkEnumeration;
  t->Name = typeName;
  t->Data.OrdType = otUByte;
  String all = enumerators;
  std::size_t start = 0;
  // The text is the enumerator list as written in the source. "A = 0, B" yields the names A and B,
  // numbered by position. The <= lets a trailing comma lead to one last empty item, which is
  // dropped.
  while (start <= all.size()) {
    std::size_t comma = all.find(',', start);
    String item = all.substr(start, comma == String::npos ? String::npos : comma - start);
    std::size_t eq = item.find('=');
    if (eq != String::npos) item.resize(eq);
    item = SysUtils::Trim(item);
    if (!item.empty()) t->Data.EnumNames.push_back(item);
    if (comma == String::npos) break;
    start = comma + 1;
  }
  t->Data.MinValue = 0;
  // An empty list gives MaxValue -1, a range that admits no value.
  t->Data.MaxValue = static_cast<Int64>(t->Data.EnumNames.size()) - 1;
  t->Data.BaseType = t;
  // 256 names still fit a byte, as their ordinals run from 0 to 255.
  if (t->Data.EnumNames.size() > 256) t->Data.OrdType = otUWord;
  made->emplace(std::move(key), std::move(info));
  return t;
}

namespace TypInfo {

void RaisePropertyNotFound(const String& name) { RaiseUnknownProperty(name); }
void RaiseInvalidPropertyValue() { throw EPropertyError(RtlConsts::SInvalidPropertyValue); }

PPropInfo GetPropInfo(TClass cls, const String& name) {
  // Searching from the class upwards lets a property published again in a descendant hide the
  // ancestor's entry of the same name.
  for (TClass c = cls; c; c = c->Parent)
    for (const TPropInfo* p : c->OwnProps())
      if (SysUtils::CompareText(p->Name, name) == 0) return p;
  return nullptr;
}
PPropInfo GetPropInfo(const TObject* obj, const String& name) {
  return obj ? GetPropInfo(obj->ClassType(), name) : nullptr;
}
PPropInfo GetPropInfo(PTypeInfo classInfo, const String& name) {
  return classInfo && classInfo->Kind == tkClass ? GetPropInfo(classInfo->Data.ClassType, name)
                                                 : nullptr;
}

TPropList GetPropList(PTypeInfo classInfo, TTypeKinds kinds, bool sorted) {
  TPropList out;
  if (!classInfo || classInfo->Kind != tkClass) return out;
  std::vector<TClass> chain;
  for (TClass c = classInfo->Data.ClassType; c; c = c->Parent) chain.push_back(c);
  // The chain was gathered from descendant to ancestor, so it is read backwards. A name published
  // at two levels appears twice in the list.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropInfo* p : (*it)->OwnProps())
      if (kinds.Contains(p->Kind())) out.push_back(p);
  if (sorted)
    std::stable_sort(out.begin(), out.end(), [](PPropInfo a, PPropInfo b) {
      return SysUtils::CompareText(a->Name, b->Name) < 0;
    });
  return out;
}
TPropList GetPropList(const TObject* obj, TTypeKinds kinds, bool sorted) {
  return obj ? GetPropList(obj->ClassType()->TypeInfo(), kinds, sorted) : TPropList();
}
int GetPropCount(PTypeInfo classInfo) {
  // Counts with tkAny, so the result can exceed the size of a GetPropList call that uses the
  // default kinds.
  return static_cast<int>(GetPropList(classInfo, tkAny).size());
}

bool IsPublishedProp(const TObject* obj, const String& name) {
  return GetPropInfo(obj, name) != nullptr;
}
bool IsPublishedProp(TClass cls, const String& name) { return GetPropInfo(cls, name) != nullptr; }
bool PropIsType(const TObject* obj, const String& name, TTypeKind kind) {
  return Require(obj, name)->Kind() == kind;
}
TTypeKind PropType(const TObject* obj, const String& name) { return Require(obj, name)->Kind(); }

Int64 GetOrdProp(const TObject* obj, PPropInfo p) {
  if (!p->GetOrd) RaiseInvalidPropertyValue();
  return p->GetOrd(obj);
}
void SetOrdProp(TObject* obj, PPropInfo p, Int64 v) {
  if (!p->SetOrd) RaiseInvalidPropertyValue();
  const TTypeData& d = p->PropType->Data;
  // Only these kinds carry bounds to test here: for a property of range 0 to 255, 256 raises
  // ERangeError before the setter runs. Sets, object pointers and Int64 values pass straight on.
  if ((p->Kind() == tkInteger || p->Kind() == tkChar || p->Kind() == tkEnumeration) &&
      (v < d.MinValue || v > d.MaxValue))
    throw ERangeError(RtlConsts::SRangeError);
  p->SetOrd(obj, v);
}
Int64 GetOrdProp(const TObject* obj, const String& n) { return GetOrdProp(obj, Require(obj, n)); }
void SetOrdProp(TObject* obj, const String& n, Int64 v) { SetOrdProp(obj, Require(obj, n), v); }

String GetStrProp(const TObject* obj, PPropInfo p) {
  // A missing accessor also serves as the kind test: MakeProp fills GetStr for String properties
  // only, so an integer property ends here. The float, method and interface routines work the same
  // way.
  if (!p->GetStr) RaiseInvalidPropertyValue();
  return p->GetStr(obj);
}
void SetStrProp(TObject* obj, PPropInfo p, const String& v) {
  if (!p->SetStr) RaiseInvalidPropertyValue();
  p->SetStr(obj, v);
}
String GetStrProp(const TObject* obj, const String& n) { return GetStrProp(obj, Require(obj, n)); }
void SetStrProp(TObject* obj, const String& n, const String& v) {
  SetStrProp(obj, Require(obj, n), v);
}

double GetFloatProp(const TObject* obj, PPropInfo p) {
  if (!p->GetFloat) RaiseInvalidPropertyValue();
  return p->GetFloat(obj);
}
void SetFloatProp(TObject* obj, PPropInfo p, double v) {
  if (!p->SetFloat) RaiseInvalidPropertyValue();
  p->SetFloat(obj, v);
}
double GetFloatProp(const TObject* obj, const String& n) {
  return GetFloatProp(obj, Require(obj, n));
}
void SetFloatProp(TObject* obj, const String& n, double v) { SetFloatProp(obj, Require(obj, n), v); }

Int64 GetInt64Prop(const TObject* obj, PPropInfo p) { return GetOrdProp(obj, p); }
// Calls the setter without the bounds test of SetOrdProp, which makes no difference for a tkInt64
// property.
void SetInt64Prop(TObject* obj, PPropInfo p, Int64 v) {
  if (!p->SetOrd) RaiseInvalidPropertyValue();
  p->SetOrd(obj, v);
}
Int64 GetInt64Prop(const TObject* obj, const String& n) { return GetInt64Prop(obj, Require(obj, n)); }
void SetInt64Prop(TObject* obj, const String& n, Int64 v) { SetInt64Prop(obj, Require(obj, n), v); }

TMethod GetMethodProp(const TObject* obj, PPropInfo p) {
  if (!p->GetMethod) RaiseInvalidPropertyValue();
  return p->GetMethod(obj);
}
void SetMethodProp(TObject* obj, PPropInfo p, const TMethod& v) {
  if (!p->SetMethod) RaiseInvalidPropertyValue();
  p->SetMethod(obj, v);
}
TMethod GetMethodProp(const TObject* obj, const String& n) {
  return GetMethodProp(obj, Require(obj, n));
}
void SetMethodProp(TObject* obj, const String& n, const TMethod& v) {
  SetMethodProp(obj, Require(obj, n), v);
}

TObject* GetObjectProp(const TObject* obj, PPropInfo p) {
  // The kind must be tested as well, because integers, enumerations and sets have GetOrd too and
  // their numbers would be taken for addresses.
  if (p->Kind() != tkClass || !p->GetOrd) RaiseInvalidPropertyValue();
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(p->GetOrd(obj)));
}
TObject* GetObjectProp(const TObject* obj, const String& n) {
  return GetObjectProp(obj, Require(obj, n));
}
void SetObjectProp(TObject* obj, PPropInfo p, TObject* v) {
  if (p->Kind() != tkClass || !p->SetOrd) RaiseInvalidPropertyValue();
  // The value travels as a TObject pointer in an Int64. The setter MakeProp builds turns it back,
  // accepts null, and raises an invalid cast if the object is not of the property's class.
  p->SetOrd(obj, static_cast<Int64>(reinterpret_cast<std::intptr_t>(v)));
}

IntfPtr<IInterface> GetInterfaceProp(const TObject* obj, PPropInfo p) {
  if (!p->GetIntf) RaiseInvalidPropertyValue();
  return p->GetIntf(obj);
}
void SetInterfaceProp(TObject* obj, PPropInfo p, IInterface* v) {
  if (!p->SetIntf) RaiseInvalidPropertyValue();
  // For setters built by MakeProp, v is queried for the property's own interface type, and an
  // object that lacks it raises a cast error. Null is passed on as an empty reference.
  p->SetIntf(obj, v);
}

String GetEnumName(PTypeInfo t, int value) {
  // Types without a BaseType are looked up in themselves. One that is no enumeration has no names,
  // so the result is empty.
  const TTypeInfo* base = t->Data.BaseType ? t->Data.BaseType : t;
  if (value < 0 || value >= static_cast<int>(base->Data.EnumNames.size())) return String();
  return base->Data.EnumNames[static_cast<std::size_t>(value)];
}

int GetEnumValue(PTypeInfo t, const String& name) {
  const TTypeInfo* base = t->Data.BaseType ? t->Data.BaseType : t;
  String n = SysUtils::Trim(name);
  for (std::size_t i = 0; i < base->Data.EnumNames.size(); ++i)
    if (SysUtils::CompareText(base->Data.EnumNames[i], n) == 0) return static_cast<int>(i);
  return -1;
}

String SetToString(PPropInfo p, Int64 value, bool brackets) {
  PTypeInfo elem = p->PropType->Data.CompType;
  String out;
  for (int bit = 0; bit < 64; ++bit) {
    // The cast to unsigned makes the shift bring in zeros even when bit 63 is set and value is
    // negative.
    if ((static_cast<std::uint64_t>(value) >> bit) & 1u) {
      if (!out.empty()) out += ',';
      String name = elem ? GetEnumName(elem, bit) : String();
      // With the names A, B and C, value 5 has bits 0 and 2 set and gives "A,C". A bit that has no
      // name is written as its number.
      out += name.empty() ? std::to_string(bit) : name;
    }
  }
  return brackets ? "[" + out + "]" : out;
}

Int64 StringToSet(PPropInfo p, const String& value) {
  PTypeInfo elem = p->PropType->Data.CompType;
  String s = SysUtils::Trim(value);
  // Each bracket is optional, so "[A,C]" and "A,C" read alike.
  if (!s.empty() && s.front() == '[') s.erase(0, 1);
  if (!s.empty() && s.back() == ']') s.pop_back();
  std::uint64_t bits = 0;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t comma = s.find(',', start);
    String item = SysUtils::Trim(s.substr(start, comma == String::npos ? String::npos : comma - start));
    // Empty items are skipped, so "" and "[]" both give the empty set.
    if (!item.empty()) {
      int v = elem ? GetEnumValue(elem, item) : -1;
      // Refusing 64 and above also keeps the shift below within the width of the 64-bit mask. For
      // A and C at ordinals 0 and 2, the bits add up to 5.
      if (v < 0 || v >= 64) throw EPropertyError("Invalid property element: " + item);
      bits |= std::uint64_t{1} << v;
    }
    if (comma == String::npos) break;
    start = comma + 1;
  }
  return static_cast<Int64>(bits);
}

String GetSetProp(const TObject* obj, PPropInfo p, bool brackets) {
  return SetToString(p, GetOrdProp(obj, p), brackets);
}
String GetSetProp(const TObject* obj, const String& n, bool brackets) {
  return GetSetProp(obj, Require(obj, n), brackets);
}
// The text is parsed in full before the setter is called, so an unknown element name raises with
// the property unchanged.
void SetSetProp(TObject* obj, PPropInfo p, const String& v) { SetOrdProp(obj, p, StringToSet(p, v)); }
void SetSetProp(TObject* obj, const String& n, const String& v) { SetSetProp(obj, Require(obj, n), v); }

}  // namespace TypInfo
