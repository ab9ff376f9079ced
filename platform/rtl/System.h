// The run-time's System unit: basic types, TObject with its class information, the exception
// family, TGUID and counted interfaces, closures (the IDE's method pointers) and sets.
//
// Everything the add-in and the IDE model share across the library boundary is declared here or
// in the headers beside it; both sides link the one libqmplatform.so.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Basic types. `String` holds UTF-8; routines that count characters from 1 keep doing so.
using String = std::string;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Integer = std::int32_t;
using LongInt = std::int32_t;
using Longint = std::int32_t;
using Int64 = std::int64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Boolean = bool;
using TDateTime = double;
using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

class TObject;
class TComponent;
struct TClassInfo;
struct TPropInfo;
struct TTypeInfo;
struct TPublishedMethod;
using TClass = const TClassInfo*;
using PTypeInfo = const TTypeInfo*;

// ---------------------------------------------------------------------------------------------
// Class information. Every class of the class library and of the add-in that takes part in
// run-time type information carries one TClassInfo, made once (a function-local static in the
// class's own .cpp, so there is exactly one per class whatever loads it) by QM_DEFINE_CLASS of
// TypInfo.h. The published properties are built on first use, in declaration order.
struct TClassInfo {
  const char* Name;
  TClass Parent;
  // Makes a new instance of this very class without further set-up; components get the
  // owner given, other classes ignore it. Null for abstract classes.
  TObject* (*Factory)(TComponent* owner);
  // The class's own published properties and methods (not the parent's), in declaration order.
  const std::vector<const TPropInfo*>& (*OwnProps)();
  const std::vector<TPublishedMethod>& (*OwnMethods)();
  // The tkClass type information whose TypeData.ClassType is this class.
  PTypeInfo (*TypeInfo)();

  bool InheritsFrom(TClass other) const noexcept {
    for (TClass c = this; c; c = c->Parent)
      if (c == other) return true;
    return false;
  }
  // Also true when `other` names this class or an ancestor (for classes met across libraries).
  bool InheritsFromName(const String& name) const noexcept;
  TObject* NewInstance(TComponent* owner = nullptr) const;
};

// Declares the class-information members. Put it first in the class body; the matching
// QM_DEFINE_CLASS goes into the class's .cpp file. ClassType() is the class's key function: it is
// defined out of line with the class information, so the class's virtual table and type
// information exist once, in the library that defines the class. (With only inline virtual
// functions every library that creates an instance would carry a private copy, and an object
// made by an add-in would point into the add-in's code after the add-in is unloaded.)
#define QM_CLASS(Cls, Parent)                                                                  \
 public:                                                                                       \
  using inherited = Parent;                                                                    \
  static TClass StaticClass() noexcept;                                                        \
  static PTypeInfo ClassInfo() noexcept { return StaticClass()->TypeInfo(); }                  \
  TClass ClassType() const noexcept override;                                                  \
                                                                                               \
 private:

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static TClass StaticClass() noexcept;
  static PTypeInfo ClassInfo() noexcept { return StaticClass()->TypeInfo(); }
  virtual TClass ClassType() const noexcept { return StaticClass(); }

  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const noexcept { return ClassType()->Parent; }
  bool InheritsFrom(TClass c) const noexcept { return ClassType()->InheritsFrom(c); }
  // The name of the published method of this object's class whose code is `code`, or "".
  String MethodName(const void* code) const;
  // The interface of the given identifier, counted, or false (TInterfacedObject answers).
  virtual bool GetInterface(const struct TGUID& iid, void** obj);
};

// ---------------------------------------------------------------------------------------------
// The exception family. Every failure travels as one of these; `Message()` is what the IDE shows.
class Exception : public TObject, public std::exception {
  QM_CLASS(Exception, TObject)
 public:
  explicit Exception(String message) : FMessage(std::move(message)) {}
  const String& Message() const noexcept { return FMessage; }
  void SetMessage(String m) { FMessage = std::move(m); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  String FMessage;
};

#define QM_EXCEPTION(Cls, Parent)                                                              \
  class Cls : public Parent {                                                                  \
    QM_CLASS(Cls, Parent)                                                                      \
   public:                                                                                     \
    using Parent::Parent;                                                                      \
  };

QM_EXCEPTION(EAbort, Exception)
QM_EXCEPTION(EConvertError, Exception)
QM_EXCEPTION(EIntError, Exception)
QM_EXCEPTION(ERangeError, EIntError)
QM_EXCEPTION(EInvalidCast, Exception)
QM_EXCEPTION(EIntfCastError, Exception)
QM_EXCEPTION(EInvalidOperation, Exception)
QM_EXCEPTION(EOutOfMemory, Exception)
QM_EXCEPTION(EInOutError, Exception)
QM_EXCEPTION(EListError, Exception)
QM_EXCEPTION(EStringListError, Exception)
QM_EXCEPTION(EComponentError, Exception)
QM_EXCEPTION(EStreamError, Exception)
QM_EXCEPTION(EFileStreamError, EStreamError)
QM_EXCEPTION(EFOpenError, EFileStreamError)
QM_EXCEPTION(EFCreateError, EFileStreamError)
QM_EXCEPTION(EReadError, EStreamError)
QM_EXCEPTION(EWriteError, EStreamError)
QM_EXCEPTION(EClassNotFound, EReadError)
QM_EXCEPTION(EPropertyError, Exception)
QM_EXCEPTION(EVariantError, Exception)
QM_EXCEPTION(ERegistryException, Exception)
QM_EXCEPTION(EIniFileException, Exception)
QM_EXCEPTION(EOSError, Exception)

class EAssertionFailed : public Exception {
  QM_CLASS(EAssertionFailed, Exception)
 public:
  EAssertionFailed(const String& message, String unit, int line);
  const String& UnitName() const noexcept { return FUnit; }
  int LineNumber() const noexcept { return FLine; }

 private:
  String FUnit;
  int FLine;
};

// The run-time's resource strings (message texts), as data.
namespace RtlConsts {
inline constexpr const char* SRangeError = "Index out of range";
inline constexpr const char* SIntfCastError = "Interface not supported";
inline constexpr const char* SInvalidCast = "Invalid class typecast";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted string list";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SInvalidBoolean = "'%s' is not a valid boolean value";
inline constexpr const char* SAssertionFailed = "%s (%s, line %d)";
inline constexpr const char* SFOpenError = "Cannot open file %s";
inline constexpr const char* SFCreateError = "Cannot create file %s";
// A file that could not be replaced: its name and the system's reason.
inline constexpr const char* SFCreateErrorEx = "Cannot create file %s: %s";
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SInvalidImage = "Invalid stream format";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SPropertyNotFound = "Property %s not found";
inline constexpr const char* SInvalidPropertyValue = "Invalid property value";
inline constexpr const char* SDuplicateName = "A component named %s already exists";
inline constexpr const char* SInvalidName = "'%s' is not a valid component name";
inline constexpr const char* SInvalidVarCast = "Invalid variant type conversion";
inline constexpr const char* SRegCreateFailed = "Failed to create key %s";
inline constexpr const char* SRegGetDataFailed = "Failed to get data for '%s'";
inline constexpr const char* SRegSetDataFailed = "Failed to set data for '%s'";
inline constexpr const char* SInvalidRegType = "Invalid data type for '%s'";
inline constexpr const char* SInvalidFormat = "Format '%s' invalid or incompatible with argument";
inline constexpr const char* SArgumentMissing = "No argument for format '%s'";
inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";
inline constexpr const char* SCannotCreateDir = "Unable to create directory";
inline constexpr const char* SInvalidPropertyType = "Invalid property type: %s";
inline constexpr const char* SInvalidPropertyElement = "Invalid property element: %s";
}  // namespace RtlConsts

// Raises EAssertionFailed naming the unit and line the check is known by, when `condition` is
// false. The message defaults to "Assertion failed".
void Assert(bool condition, const String& message, const char* unit, int line);
inline void Assert(bool condition, const char* unit, int line) {
  Assert(condition, "Assertion failed", unit, line);
}

// ---------------------------------------------------------------------------------------------
// GUIDs and counted interfaces.
struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0, D3 = 0;
  std::uint8_t D4[8] = {};

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any case). At compile
  // time a malformed text fails the build; at run time it raises EConvertError.
  static constexpr TGUID Parse(const char* s) {
    TGUID g;
    int i = 0;
    if (s[i] == '{') ++i;
    auto hex = [&](int digits) -> std::uint64_t {
      std::uint64_t v = 0;
      for (int k = 0; k < digits; ++k, ++i) {
        char c = s[i];
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) ThrowBadGuid(s);
        v = v * 16 + static_cast<std::uint64_t>(d);
      }
      return v;
    };
    auto dash = [&] {
      if (s[i] != '-') ThrowBadGuid(s);
      ++i;
    };
    g.D1 = static_cast<std::uint32_t>(hex(8));
    dash();
    g.D2 = static_cast<std::uint16_t>(hex(4));
    dash();
    g.D3 = static_cast<std::uint16_t>(hex(4));
    dash();
    g.D4[0] = static_cast<std::uint8_t>(hex(2));
    g.D4[1] = static_cast<std::uint8_t>(hex(2));
    dash();
    for (int k = 2; k < 8; ++k) g.D4[k] = static_cast<std::uint8_t>(hex(2));
    if (s[0] == '{' && s[i++] != '}') ThrowBadGuid(s);
    if (s[i] != '\0') ThrowBadGuid(s);
    return g;
  }
  static TGUID FromString(const String& s) { return Parse(s.c_str()); }
  String ToString() const;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int k = 0; k < 8; ++k)
      if (a.D4[k] != b.D4[k]) return false;
    return true;
  }

 private:
  [[noreturn]] static void ThrowBadGuid(const char* s);
};

// An interface is an abstract class deriving virtually from IInterface (so an object that
// implements several interfaces of one family has one IInterface and one of each parent), with
// its identifier declared by QM_INTERFACE.
class IInterface {
 public:
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;

 protected:
  virtual ~IInterface() = default;
};
using IUnknown = IInterface;

// Inside an interface body: its identifier and its parent interface (the one it extends).
#define QM_INTERFACE(Parent, Guid)                                                             \
 public:                                                                                       \
  using QMParentInterface = Parent;                                                            \
  static constexpr TGUID IID = TGUID::Parse(Guid);

// A counted reference to an interface.
template <class T>
class IntfPtr {
 public:
  IntfPtr() noexcept = default;
  IntfPtr(std::nullptr_t) noexcept {}
  IntfPtr(T* p) noexcept : FPtr(p) {
    if (FPtr) FPtr->AddRef();
  }
  IntfPtr(const IntfPtr& o) noexcept : IntfPtr(o.FPtr) {}
  IntfPtr(IntfPtr&& o) noexcept : FPtr(std::exchange(o.FPtr, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  IntfPtr(const IntfPtr<U>& o) noexcept : IntfPtr(static_cast<T*>(o.get())) {}
  ~IntfPtr() { reset(); }

  IntfPtr& operator=(IntfPtr o) noexcept {
    std::swap(FPtr, o.FPtr);
    return *this;
  }
  void reset() noexcept {
    if (T* p = std::exchange(FPtr, nullptr)) p->Release();
  }
  // Takes over a reference already counted (what QueryInterface hands out).
  static IntfPtr Adopt(T* p) noexcept {
    IntfPtr r;
    r.FPtr = p;
    return r;
  }
  T* get() const noexcept { return FPtr; }
  T* operator->() const noexcept { return FPtr; }
  T& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  friend bool operator==(const IntfPtr& a, const IntfPtr& b) noexcept { return a.FPtr == b.FPtr; }
  friend bool operator==(const IntfPtr& a, std::nullptr_t) noexcept { return a.FPtr == nullptr; }

 private:
  T* FPtr = nullptr;
};

// Asks `obj` for interface T; true and a counted reference in `out` when it answers.
template <class T>
bool Supports(IInterface* obj, IntfPtr<T>& out) {
  out.reset();
  void* p = nullptr;
  if (!obj || obj->QueryInterface(T::IID, &p) != S_OK || !p) return false;
  out = IntfPtr<T>::Adopt(static_cast<T*>(p));
  return true;
}
template <class T, class U>
bool Supports(const IntfPtr<U>& obj, IntfPtr<T>& out) {
  return Supports<T>(static_cast<IInterface*>(obj.get()), out);
}
template <class T>
bool Supports(IInterface* obj) {
  IntfPtr<T> tmp;
  return Supports<T>(obj, tmp);
}
template <class T, class U>
bool Supports(const IntfPtr<U>& obj) {
  return Supports<T>(static_cast<IInterface*>(obj.get()));
}
// The object's interface T (objects that implement interfaces answer through GetInterface).
template <class T>
bool Supports(TObject* obj, IntfPtr<T>& out) {
  out.reset();
  void* p = nullptr;
  if (!obj || !obj->GetInterface(T::IID, &p) || !p) return false;
  out = IntfPtr<T>::Adopt(static_cast<T*>(p));
  return true;
}
[[noreturn]] void RaiseIntfCastError();
// The `as` conversion: interface T of `obj`, or EIntfCastError "Interface not supported".
template <class T, class U>
IntfPtr<T> IntfCast(const U& obj) {
  IntfPtr<T> r;
  if (!Supports<T>(obj, r)) RaiseIntfCastError();
  return r;
}

// Answers QueryInterface for interface I and each interface it extends.
template <class I>
bool QMTryInterface(I* self, const TGUID& iid, void** obj) {
  if (I::IID == iid) {
    *obj = self;
    self->AddRef();
    return true;
  }
  if constexpr (!std::is_same_v<typename I::QMParentInterface, IInterface>)
    return QMTryInterface<typename I::QMParentInterface>(self, iid, obj);
  else
    return false;
}

// A counted implementation of IInterface, freed on its last Release. Classes that implement
// interfaces derive from it (and virtually from their interfaces) and list the interfaces they
// answer with QM_INTERFACES, after QM_CLASS.
class TInterfacedObject : public TObject, public virtual IInterface {
  QM_CLASS(TInterfacedObject, TObject)
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  std::int32_t AddRef() override { return ++FRefCount; }
  std::int32_t Release() override;
  std::int32_t RefCount() const noexcept { return FRefCount; }
  bool GetInterface(const TGUID& iid, void** obj) override { return QueryInterface(iid, obj) == S_OK; }

 protected:
  ~TInterfacedObject() override = default;

 private:
  std::int32_t FRefCount = 0;
};

#define QM_INTERFACES(...)                                                                     \
 public:                                                                                       \
  HRESULT QueryInterface(const TGUID& iid, void** obj) override {                              \
    if (::QMQueryInterfaces<__VA_ARGS__>(this, iid, obj)) return S_OK;                         \
    return inherited::QueryInterface(iid, obj);                                                \
  }                                                                                            \
                                                                                               \
 private:

template <class... Is, class Self>
bool QMQueryInterfaces(Self* self, const TGUID& iid, void** obj) {
  *obj = nullptr;
  return (QMTryInterface<Is>(static_cast<Is*>(self), iid, obj) || ...);
}

// ---------------------------------------------------------------------------------------------
// Closures: the IDE's method pointers (events, window procedures). A closure is bound from an
// object and a member function (Data and Code), or from any callable; it is callable,
// empty-checkable, copyable and comparable, so a handler can be saved, replaced, chained and
// given back. Closures bound to the same object and member function compare equal; closures
// made from a callable compare equal only to copies of themselves.
class TMethod {
 public:
  TMethod() = default;
  // The bound object, when it is a TObject (Delphi's Data); null for callables.
  TObject* DataObject() const noexcept { return FObject; }
  void* Data() const noexcept { return FData; }
  // Identity of the member function (Delphi's Code), comparable with TPublishedMethod::Code.
  const unsigned char* Code() const noexcept { return FCode; }
  bool HasCode() const noexcept { return FThunk != nullptr; }
  // The code that calls the closure (instantiated where the closure was made): tells which
  // library a handler belongs to without touching its bound object.
  const void* Invoker() const noexcept { return FThunk; }
  bool IsEmpty() const noexcept { return FThunk == nullptr; }
  explicit operator bool() const noexcept { return FThunk != nullptr; }
  const std::type_info& Signature() const noexcept { return *FSignature; }
  friend bool operator==(const TMethod& a, const TMethod& b) noexcept {
    return a.FThunk == b.FThunk && a.FData == b.FData && a.FFunctor == b.FFunctor &&
           std::memcmp(a.FCode, b.FCode, sizeof a.FCode) == 0;
  }
  bool SameCode(const unsigned char* code) const noexcept {
    return std::memcmp(FCode, code, sizeof FCode) == 0;
  }

  static constexpr std::size_t CodeSize = 2 * sizeof(void*);

 protected:
  void* FData = nullptr;
  TObject* FObject = nullptr;
  alignas(void*) unsigned char FCode[CodeSize] = {};
  void* FThunk = nullptr;  // the signature's trampoline, as an opaque pointer
  std::shared_ptr<void> FFunctor;
  const std::type_info* FSignature = &typeid(void);
};

template <class Sig>
class TClosure;

template <class R, class... A>
class TClosure<R(A...)> : public TMethod {
  using Thunk = R (*)(const TClosure&, A...);

 public:
  TClosure() noexcept { FSignature = &typeid(R(A...)); }
  TClosure(std::nullptr_t) noexcept : TClosure() {}

  template <class C, class M, class = std::enable_if_t<std::is_member_function_pointer_v<M>>>
  TClosure(C* obj, M method) : TClosure() {
    static_assert(sizeof(M) <= CodeSize);
    FData = static_cast<void*>(obj);
    if constexpr (std::is_base_of_v<TObject, C>) FObject = static_cast<TObject*>(obj);
    std::memcpy(FCode, &method, sizeof(M));
    FThunk = reinterpret_cast<void*>(static_cast<Thunk>(&CallMember<C, M>));
  }

  template <class F, class = std::enable_if_t<!std::is_base_of_v<TMethod, std::decay_t<F>> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  TClosure(F&& f) : TClosure() {
    using Fn = std::decay_t<F>;
    FFunctor = std::make_shared<Fn>(std::forward<F>(f));
    FThunk = reinterpret_cast<void*>(static_cast<Thunk>(&CallFunctor<Fn>));
  }

  // A closure of this signature made from a type-erased method (for SetMethodProp); raises
  // EInvalidCast when the signatures differ.
  static TClosure FromMethod(const TMethod& m);

  R operator()(A... args) const {
    return reinterpret_cast<Thunk>(FThunk)(*this, std::forward<A>(args)...);
  }

 private:
  template <class C, class M>
  static R CallMember(const TClosure& self, A... args) {
    M method;
    std::memcpy(&method, self.FCode, sizeof(M));
    return (static_cast<C*>(self.FData)->*method)(std::forward<A>(args)...);
  }
  template <class Fn>
  static R CallFunctor(const TClosure& self, A... args) {
    return (*static_cast<Fn*>(self.FFunctor.get()))(std::forward<A>(args)...);
  }
};

[[noreturn]] void RaiseInvalidCast();

template <class R, class... A>
TClosure<R(A...)> TClosure<R(A...)>::FromMethod(const TMethod& m) {
  TClosure r;
  if (m.IsEmpty()) return r;
  if (m.Signature() != typeid(R(A...))) RaiseInvalidCast();
  static_cast<TMethod&>(r) = m;
  return r;
}

using TNotifyEvent = TClosure<void(TObject* Sender)>;

// ---------------------------------------------------------------------------------------------
// Sets over an enumeration whose ordinals lie in 0..63.
template <class E>
class Set {
 public:
  constexpr Set() noexcept = default;
  constexpr Set(std::initializer_list<E> items) noexcept {
    for (E e : items) FBits |= Bit(e);
  }
  static constexpr Set FromBits(std::uint64_t bits) noexcept {
    Set s;
    s.FBits = bits;
    return s;
  }
  constexpr std::uint64_t Bits() const noexcept { return FBits; }
  constexpr bool Contains(E e) const noexcept { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const noexcept { return FBits == 0; }
  constexpr Set& operator<<(E e) noexcept {
    FBits |= Bit(e);
    return *this;
  }
  constexpr Set& operator>>(E e) noexcept {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr Set operator+(Set o) const noexcept { return FromBits(FBits | o.FBits); }
  constexpr Set operator-(Set o) const noexcept { return FromBits(FBits & ~o.FBits); }
  constexpr Set operator*(Set o) const noexcept { return FromBits(FBits & o.FBits); }
  friend constexpr bool operator==(Set a, Set b) noexcept { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint64_t Bit(E e) noexcept {
    return std::uint64_t{1} << static_cast<unsigned>(e);
  }
  std::uint64_t FBits = 0;
};
