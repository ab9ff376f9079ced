// Run-time type information of published properties, and the TypInfo routines over it.
//
// A class publishes its properties with QM_DEFINE_CLASS in its .cpp file:
//
//   QM_DEFINE_CLASS(TFormatTemplate,
//                   QM_PUBLISHED(TFormatTemplate, Name, GetName, SetName),
//                   QM_PUBLISHED_METHOD(TFormatTemplate, OnClick))
//
// Each property's type information is worked out from its getter's return type: integers,
// characters, bool and enumerations declared with QM_ENUM, Set<E>, floating point, String,
// pointers to TObject descendants, closures, IntfPtr<I> and Variant (Variants.h).
#pragma once

#include "rtl/System.h"

#include <functional>
#include <limits>

class TCollection;

enum TTypeKind {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass, tkMethod,
  tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface, tkInt64, tkDynArray
};
inline constexpr int TypeKindCount = 18;
using TTypeKinds = Set<TTypeKind>;
inline constexpr TTypeKinds tkAny = TTypeKinds::FromBits((std::uint64_t{1} << TypeKindCount) - 1);
inline constexpr TTypeKinds tkProperties = tkAny - TTypeKinds{tkArray, tkRecord, tkDynArray};
inline constexpr TTypeKinds tkMethods = TTypeKinds{tkMethod};

enum TOrdType { otSByte, otUByte, otSWord, otUWord, otSLong, otULong };
enum TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeData {
  TOrdType OrdType = otSLong;
  Int64 MinValue = 0;  // integers, characters, enumerations; Int64 range for tkInt64
  Int64 MaxValue = 0;
  PTypeInfo BaseType = nullptr;   // enumerations: the type itself
  std::vector<String> EnumNames;  // enumerations: the names by ordinal
  PTypeInfo CompType = nullptr;   // sets: the element type
  TFloatType FloatType = ftDouble;
  TClass ClassType = nullptr;     // classes
  const std::type_info* MethodSignature = nullptr;  // closures
  TGUID Guid;                     // interfaces
};

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  TTypeData Data;
};

inline const TTypeData* GetTypeData(PTypeInfo t) { return &t->Data; }

// One published property: its name, its type, and how to reach its value. Ordinal kinds
// (integer, char, enumeration, set, class as a pointer-sized value) go through GetOrd/SetOrd;
// a setter left null makes the property read-only.
struct TPropInfo {
  String Name;
  PTypeInfo PropType = nullptr;
  int NameIndex = 0;  // declaration order within the whole class chain
  Int64 (*GetOrd)(const TObject*) = nullptr;
  void (*SetOrd)(TObject*, Int64) = nullptr;
  String (*GetStr)(const TObject*) = nullptr;
  void (*SetStr)(TObject*, const String&) = nullptr;
  double (*GetFloat)(const TObject*) = nullptr;
  void (*SetFloat)(TObject*, double) = nullptr;
  TMethod (*GetMethod)(const TObject*) = nullptr;
  void (*SetMethod)(TObject*, const TMethod&) = nullptr;
  IntfPtr<IInterface> (*GetIntf)(const TObject*) = nullptr;
  void (*SetIntf)(TObject*, IInterface*) = nullptr;
  // tkVariant: the value travels as a Variant held behind the pointer (see Variants.h).
  void (*GetVariant)(const TObject*, void* variantOut) = nullptr;
  void (*SetVariant)(TObject*, const void* variantIn) = nullptr;

  // Ordinal kinds: the value a component stream leaves out (the class library's `default`
  // directive, given with QM_PUBLISHED_DEFAULT); NoDefault (its `nodefault`) writes every value.
  static constexpr Int64 NoDefault = std::numeric_limits<Int64>::min();
  Int64 Default = NoDefault;

  TTypeKind Kind() const { return PropType->Kind; }
  bool Writable() const {
    return SetOrd || SetStr || SetFloat || SetMethod || SetIntf || SetVariant;
  }
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

// A published method: its name, the identity of its code, and how to make a closure of it
// bound to an instance of its class (what a form file's "OnClick = ButtonClick" needs).
struct TPublishedMethod {
  String Name;
  unsigned char Code[TMethod::CodeSize] = {};
  TMethod (*Bind)(TObject* instance) = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The TypInfo routines. Lookups ignore case. The Get/Set routines raise EPropertyError
// ("Property %s does not exist") for a name the object's class does not publish, and
// EPropertyError ("Invalid property value") for a read-only property or a kind mismatch.
namespace TypInfo {
PPropInfo GetPropInfo(TClass cls, const String& name);
PPropInfo GetPropInfo(const TObject* obj, const String& name);
PPropInfo GetPropInfo(PTypeInfo classInfo, const String& name);
// Every published property of the class chain, ancestors' first, in declaration order; with
// `sorted` (the IDE-6 class library's flag) ordered by name ignoring case instead. The IDE-5
// class library has the form without the flag, which keeps declaration order.
TPropList GetPropList(PTypeInfo classInfo, TTypeKinds kinds = tkProperties, bool sorted = false);
TPropList GetPropList(const TObject* obj, TTypeKinds kinds = tkProperties, bool sorted = false);
int GetPropCount(PTypeInfo classInfo);
bool IsPublishedProp(const TObject* obj, const String& name);
bool IsPublishedProp(TClass cls, const String& name);
bool PropIsType(const TObject* obj, const String& name, TTypeKind kind);
TTypeKind PropType(const TObject* obj, const String& name);

Int64 GetOrdProp(const TObject* obj, PPropInfo prop);
void SetOrdProp(TObject* obj, PPropInfo prop, Int64 value);
Int64 GetOrdProp(const TObject* obj, const String& name);
void SetOrdProp(TObject* obj, const String& name, Int64 value);
String GetStrProp(const TObject* obj, PPropInfo prop);
void SetStrProp(TObject* obj, PPropInfo prop, const String& value);
String GetStrProp(const TObject* obj, const String& name);
void SetStrProp(TObject* obj, const String& name, const String& value);
double GetFloatProp(const TObject* obj, PPropInfo prop);
void SetFloatProp(TObject* obj, PPropInfo prop, double value);
double GetFloatProp(const TObject* obj, const String& name);
void SetFloatProp(TObject* obj, const String& name, double value);
Int64 GetInt64Prop(const TObject* obj, PPropInfo prop);
void SetInt64Prop(TObject* obj, PPropInfo prop, Int64 value);
Int64 GetInt64Prop(const TObject* obj, const String& name);
void SetInt64Prop(TObject* obj, const String& name, Int64 value);
TMethod GetMethodProp(const TObject* obj, PPropInfo prop);
void SetMethodProp(TObject* obj, PPropInfo prop, const TMethod& value);
TMethod GetMethodProp(const TObject* obj, const String& name);
void SetMethodProp(TObject* obj, const String& name, const TMethod& value);
TObject* GetObjectProp(const TObject* obj, PPropInfo prop);
TObject* GetObjectProp(const TObject* obj, const String& name);
void SetObjectProp(TObject* obj, PPropInfo prop, TObject* value);
IntfPtr<IInterface> GetInterfaceProp(const TObject* obj, PPropInfo prop);
void SetInterfaceProp(TObject* obj, PPropInfo prop, IInterface* value);

String GetEnumName(PTypeInfo t, int value);     // "" out of range
int GetEnumValue(PTypeInfo t, const String& name);  // -1 when no name matches (ignoring case)
// Set as text: "[a,b]" with brackets, or "a,b" without; elements named by their ordinal.
String GetSetProp(const TObject* obj, PPropInfo prop, bool brackets = false);
String GetSetProp(const TObject* obj, const String& name, bool brackets = false);
void SetSetProp(TObject* obj, PPropInfo prop, const String& value);
void SetSetProp(TObject* obj, const String& name, const String& value);
String SetToString(PPropInfo prop, Int64 value, bool brackets = false);
Int64 StringToSet(PPropInfo prop, const String& value);  // EPropertyError on an unknown name

[[noreturn]] void RaisePropertyNotFound(const String& name);
[[noreturn]] void RaiseInvalidPropertyValue();
}  // namespace TypInfo

// ---------------------------------------------------------------------------------------------
// Type information of C++ types. Enumerations take part through QM_ENUM (or QM_ENUM_INFO for an
// enumeration declared elsewhere); their names are the enumerators' own. The information is made
// once per type name and enumerator list and lives, held by the platform, for the process.
PTypeInfo QMMakeEnumInfo(const char* typeName, const char* enumerators);

#define QM_ENUM(Name, ...)                                                                     \
  enum Name { __VA_ARGS__ };                                                                   \
  QM_ENUM_INFO(Name, __VA_ARGS__)

#define QM_ENUM_INFO(Name, ...)                                                                \
  [[maybe_unused]] inline PTypeInfo QMEnumTypeInfo(Name*) {                                    \
    static const PTypeInfo info = ::QMMakeEnumInfo(#Name, #__VA_ARGS__);                        \
    return info;                                                                               \
  }

namespace QMRtti {
PTypeInfo IntegerInfo(const char* name, TOrdType ot, Int64 lo, Int64 hi);
PTypeInfo BooleanInfo();
PTypeInfo CharInfo();
PTypeInfo Int64Info();
PTypeInfo FloatInfo(TFloatType ft);
PTypeInfo StringInfo();
PTypeInfo SetInfo(PTypeInfo element);
PTypeInfo ClassTypeInfo(TClass cls);
PTypeInfo MethodInfo(const std::type_info& signature);
PTypeInfo InterfaceInfo(const char* name, const TGUID& guid);
PTypeInfo VariantInfo();

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<Set<E>> : std::true_type {
  using Element = E;
};
template <class T>
struct IsIntf : std::false_type {};
template <class I>
struct IsIntf<IntfPtr<I>> : std::true_type {
  using Interface = I;
};

template <class T>
concept HasEnumInfo = requires(T* p) { QMEnumTypeInfo(p); };

// Variants.h adds Variant's type information.
template <class T>
struct ExtraTypeInfo;

template <class T>
PTypeInfo TypeInfoOf() {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) return BooleanInfo();
  else if constexpr (std::is_same_v<U, char>) return CharInfo();
  else if constexpr (std::is_enum_v<U>) {
    static_assert(HasEnumInfo<U>, "declare the enumeration with QM_ENUM or QM_ENUM_INFO");
    return QMEnumTypeInfo(static_cast<U*>(nullptr));
  } else if constexpr (std::is_same_v<U, Int64> || std::is_same_v<U, std::uint64_t>)
    return Int64Info();
  else if constexpr (std::is_integral_v<U>) {
    constexpr bool s = std::is_signed_v<U>;
    constexpr TOrdType ot = sizeof(U) == 1 ? (s ? otSByte : otUByte)
                            : sizeof(U) == 2 ? (s ? otSWord : otUWord)
                                             : (s ? otSLong : otULong);
    return IntegerInfo(sizeof(U) == 2 && !s ? "Word" : s ? "Integer" : "Cardinal", ot,
                       static_cast<Int64>(std::numeric_limits<U>::min()),
                       static_cast<Int64>(std::numeric_limits<U>::max()));
  } else if constexpr (std::is_floating_point_v<U>)
    return FloatInfo(sizeof(U) == 4 ? ftSingle : ftDouble);
  else if constexpr (std::is_same_v<U, String>) return StringInfo();
  else if constexpr (IsSet<U>::value) return SetInfo(TypeInfoOf<typename IsSet<U>::Element>());
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<TObject, std::remove_pointer_t<U>>)
    return ClassTypeInfo(std::remove_pointer_t<U>::StaticClass());
  else if constexpr (std::is_base_of_v<TMethod, U>) return MethodInfo(U().Signature());
  else if constexpr (IsIntf<U>::value)
    return InterfaceInfo(typeid(typename IsIntf<U>::Interface).name(),
                         IsIntf<U>::Interface::IID);
  else
    return ExtraTypeInfo<U>::Get();
}

template <class M>
struct MemberTraits;
template <class C, class R>
struct MemberTraits<R (C::*)()> {
  using Class = C;
  using Value = R;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const> {
  using Class = C;
  using Value = R;
};
template <class C, class R>
struct MemberTraits<R (C::*)() const noexcept> {
  using Class = C;
  using Value = R;
};
template <class C, class R>
struct MemberTraits<R (C::*)() noexcept> {
  using Class = C;
  using Value = R;
};

// Builds a TPropInfo from a getter and an optional setter (nullptr for read-only properties).
template <class Cls, auto Getter, auto Setter>
TPropInfo MakeProp(const char* name) {
  using V = std::remove_cvref_t<typename MemberTraits<decltype(Getter)>::Value>;
  constexpr bool writable = !std::is_same_v<decltype(Setter), std::nullptr_t>;
  TPropInfo p;
  p.Name = name;
  p.PropType = TypeInfoOf<V>();
  auto self = [](const TObject* o) { return static_cast<const Cls*>(o); };
  auto mut = [](TObject* o) { return static_cast<Cls*>(o); };
  (void)self;
  (void)mut;
  if constexpr (std::is_same_v<V, String>) {
    p.GetStr = [](const TObject* o) -> String {
      return (const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)();
    };
    if constexpr (writable)
      p.SetStr = [](TObject* o, const String& v) { (static_cast<Cls*>(o)->*Setter)(v); };
  } else if constexpr (std::is_floating_point_v<V>) {
    p.GetFloat = [](const TObject* o) -> double {
      return static_cast<double>((const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)());
    };
    if constexpr (writable)
      p.SetFloat = [](TObject* o, double v) { (static_cast<Cls*>(o)->*Setter)(static_cast<V>(v)); };
  } else if constexpr (std::is_base_of_v<TMethod, V>) {
    p.GetMethod = [](const TObject* o) -> TMethod {
      return (const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)();
    };
    if constexpr (writable)
      p.SetMethod = [](TObject* o, const TMethod& v) {
        (static_cast<Cls*>(o)->*Setter)(V::FromMethod(v));
      };
  } else if constexpr (IsIntf<V>::value) {
    using I = typename IsIntf<V>::Interface;
    p.GetIntf = [](const TObject* o) -> IntfPtr<IInterface> {
      V v = (const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)();
      return IntfPtr<IInterface>(static_cast<IInterface*>(v.get()));
    };
    if constexpr (writable)
      p.SetIntf = [](TObject* o, IInterface* v) {
        IntfPtr<I> typed;
        if (v && !Supports<I>(v, typed)) RaiseIntfCastError();
        (static_cast<Cls*>(o)->*Setter)(typed);
      };
  } else if constexpr (IsSet<V>::value) {
    p.GetOrd = [](const TObject* o) -> Int64 {
      return static_cast<Int64>((const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)().Bits());
    };
    if constexpr (writable)
      p.SetOrd = [](TObject* o, Int64 v) {
        (static_cast<Cls*>(o)->*Setter)(V::FromBits(static_cast<std::uint64_t>(v)));
      };
  } else if constexpr (std::is_pointer_v<V>) {
    p.GetOrd = [](const TObject* o) -> Int64 {
      TObject* v = (const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)();
      return static_cast<Int64>(reinterpret_cast<std::intptr_t>(v));
    };
    if constexpr (writable)
      p.SetOrd = [](TObject* o, Int64 v) {
        auto* obj = reinterpret_cast<TObject*>(static_cast<std::intptr_t>(v));
        using Target = std::remove_pointer_t<V>;
        if (obj && !obj->InheritsFrom(Target::StaticClass())) RaiseInvalidCast();
        (static_cast<Cls*>(o)->*Setter)(static_cast<V>(obj));
      };
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
    p.GetOrd = [](const TObject* o) -> Int64 {
      return static_cast<Int64>((const_cast<Cls*>(static_cast<const Cls*>(o))->*Getter)());
    };
    if constexpr (writable)
      p.SetOrd = [](TObject* o, Int64 v) { (static_cast<Cls*>(o)->*Setter)(static_cast<V>(v)); };
  } else {
    ExtraTypeInfo<V>::template Bind<Cls, Getter, Setter>(p);
  }
  return p;
}

template <class M>
struct MethodSignature;
template <class C, class R, class... A>
struct MethodSignature<R (C::*)(A...)> {
  using Type = R(A...);
};
template <class C, class R, class... A>
struct MethodSignature<R (C::*)(A...) noexcept> {
  using Type = R(A...);
};
template <class C, class R, class... A>
struct MethodSignature<R (C::*)(A...) const> {
  using Type = R(A...);
};
template <class C, class R, class... A>
struct MethodSignature<R (C::*)(A...) const noexcept> {
  using Type = R(A...);
};

template <class Cls, auto Method>
TPublishedMethod MakeMethod(const char* name) {
  TPublishedMethod m;
  m.Name = name;
  auto code = Method;
  static_assert(sizeof(code) <= TMethod::CodeSize);
  std::memcpy(m.Code, &code, sizeof(code));
  using Sig = typename MethodSignature<decltype(Method)>::Type;
  m.Bind = [](TObject* instance) -> TMethod {
    return TClosure<Sig>(static_cast<Cls*>(instance), Method);
  };
  return m;
}

template <class V>
Int64 OrdinalDefault(V value) {
  if constexpr (IsSet<V>::value) return static_cast<Int64>(value.Bits());
  else return static_cast<Int64>(value);
}
inline TPropInfo WithDefault(TPropInfo p, Int64 value) {
  p.Default = value;
  return p;
}

// One entry of QM_DEFINE_CLASS: a property or a method.
struct TPublishedEntry {
  TPublishedEntry(TPropInfo p) : IsProp(true), Prop(std::move(p)) {}
  TPublishedEntry(TPublishedMethod m) : IsProp(false), Method(std::move(m)) {}
  bool IsProp;
  TPropInfo Prop;
  TPublishedMethod Method;
};

// The class information of Cls, built once.
struct ClassTables {
  std::vector<TPropInfo> Props;
  std::vector<const TPropInfo*> PropPtrs;
  std::vector<TPublishedMethod> Methods;
  PTypeInfo Type = nullptr;
};
void FillClassTables(ClassTables& t, TClass cls, std::vector<TPublishedEntry> entries);

template <class Cls>
TObject* Factory(TComponent* owner) {
  if constexpr (std::is_abstract_v<Cls>) {
    (void)owner;
    return nullptr;
  } else if constexpr (std::is_constructible_v<Cls, TComponent*>)
    return new Cls(owner);
  else if constexpr (std::is_default_constructible_v<Cls>) {
    (void)owner;
    return new Cls();
  } else if constexpr (std::is_constructible_v<Cls, TCollection*>) {
    // A collection item is made outside any collection; the collection then takes it in.
    (void)owner;
    return new Cls(static_cast<TCollection*>(nullptr));
  } else {
    (void)owner;
    return nullptr;
  }
}
}  // namespace QMRtti

#define QM_PUBLISHED(Cls, Prop, Getter, Setter)                                                \
  ::QMRtti::MakeProp<Cls, &Cls::Getter, &Cls::Setter>(#Prop)
// An ordinal property with the class library's `default` value: a component stream does not
// write it while it holds that value.
#define QM_PUBLISHED_DEFAULT(Cls, Prop, Getter, Setter, Value)                                 \
  ::QMRtti::WithDefault(::QMRtti::MakeProp<Cls, &Cls::Getter, &Cls::Setter>(#Prop),             \
                        ::QMRtti::OrdinalDefault(Value))
#define QM_PUBLISHED_READONLY(Cls, Prop, Getter)                                               \
  ::QMRtti::MakeProp<Cls, &Cls::Getter, nullptr>(#Prop)
#define QM_PUBLISHED_METHOD(Cls, Method) ::QMRtti::MakeMethod<Cls, &Cls::Method>(#Method)

// Defines Cls::StaticClass(): the class information with the published entries given (none for
// a class that only takes part in ClassName/InheritsFrom). Use at global scope in the .cpp.
#define QM_DEFINE_CLASS(Cls, ...) QM_DEFINE_CLASS_NAMED(Cls, #Cls, __VA_ARGS__)
#define QM_DEFINE_CLASS_NAMED(Cls, NameText, ...)                                              \
  TClass Cls::StaticClass() noexcept {                                                         \
    struct Tables {                                                                            \
      static ::QMRtti::ClassTables& Get() {                                                    \
        static ::QMRtti::ClassTables t = [] {                                                  \
          ::QMRtti::ClassTables r;                                                             \
          ::QMRtti::FillClassTables(r, Cls::StaticClass(),                                      \
                                    std::vector<::QMRtti::TPublishedEntry>{__VA_ARGS__});       \
          return r;                                                                            \
        }();                                                                                   \
        return t;                                                                              \
      }                                                                                        \
      static const std::vector<const TPropInfo*>& Props() { return Get().PropPtrs; }          \
      static const std::vector<TPublishedMethod>& Methods() { return Get().Methods; }         \
      static PTypeInfo Type() { return Get().Type; }                                           \
    };                                                                                         \
    static const TClassInfo info{NameText,         Cls::inherited::StaticClass(),            \
                                 &::QMRtti::Factory<Cls>, &Tables::Props, &Tables::Methods,    \
                                 &Tables::Type};                                               \
    return &info;                                                                              \
  }                                                                                            \
  TClass Cls::ClassType() const noexcept { return StaticClass(); }
