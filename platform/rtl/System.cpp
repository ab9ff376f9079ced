/*
 * Holds the class tables, exception texts and reference counting behind the run-time's objects.
 * Each class record links to its parent, so lookups by name or method start at the object's own
 * class and climb until Parent is null. A lookup that finds nothing returns an empty or false
 * result, while failed assertions and bad GUID texts throw.
 */
#include "rtl/System.h"

#include "rtl/TypInfo.h"

#include <cstdio>

TObject::~TObject() = default;

// TObject is the root: no parent, no published entries.
TClass TObject::StaticClass() noexcept {
  struct Tables {
    static const std::vector<const TPropInfo*>& Props() {
      static const std::vector<const TPropInfo*> none;
      return none;
    }
    static const std::vector<TPublishedMethod>& Methods() {
      static const std::vector<TPublishedMethod> none;
      return none;
    }
    static PTypeInfo Type() {
      static const PTypeInfo t = QMRtti::ClassTypeInfo(TObject::StaticClass());
      return t;
    }
  };
  // The getters are stored, not called: Type() calls StaticClass() again, which must not happen
  // while this static is still being initialised.
  static const TClassInfo info{"TObject", nullptr, &QMRtti::Factory<TObject>, &Tables::Props,
                               &Tables::Methods, &Tables::Type};
  return &info;
}

bool TClassInfo::InheritsFromName(const String& name) const noexcept {
  for (TClass c = this; c; c = c->Parent) {
    const char* n = c->Name;
    if (std::strlen(n) == name.size()) {
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i) {
        unsigned char a = static_cast<unsigned char>(n[i]), b = static_cast<unsigned char>(name[i]);
        // Folds ASCII letters only, so 'a' (97) meets 'A' (65); bytes of multi-byte UTF-8
        // characters must match exactly.
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
        same = a == b;
      }
      if (same) return true;
    }
  }
  return false;
}

TObject* TClassInfo::NewInstance(TComponent* owner) const {
  if (!Factory) throw EInvalidOperation(String("Cannot create an instance of abstract class ") + Name);
  return Factory(owner);
}

// `code` must point to CodeSize readable bytes, such as TMethod::Code() returns. The nearest class
// wins, as ancestors are searched later.
String TObject::MethodName(const void* code) const {
  for (TClass c = ClassType(); c; c = c->Parent)
    for (const TPublishedMethod& m : c->OwnMethods())
      if (std::memcmp(m.Code, code, TMethod::CodeSize) == 0) return m.Name;
  return String();
}

bool TObject::GetInterface(const TGUID&, void** obj) {
  if (obj) *obj = nullptr;
  return false;
}

QM_DEFINE_CLASS(Exception)
QM_DEFINE_CLASS(EAbort)
QM_DEFINE_CLASS(EConvertError)
QM_DEFINE_CLASS(EIntError)
QM_DEFINE_CLASS(ERangeError)
QM_DEFINE_CLASS(EInvalidCast)
QM_DEFINE_CLASS(EIntfCastError)
QM_DEFINE_CLASS(EInvalidOperation)
QM_DEFINE_CLASS(EOutOfMemory)
QM_DEFINE_CLASS(EInOutError)
QM_DEFINE_CLASS(EListError)
QM_DEFINE_CLASS(EStringListError)
QM_DEFINE_CLASS(EComponentError)
QM_DEFINE_CLASS(EStreamError)
QM_DEFINE_CLASS(EFileStreamError)
QM_DEFINE_CLASS(EFOpenError)
QM_DEFINE_CLASS(EFCreateError)
QM_DEFINE_CLASS(EReadError)
QM_DEFINE_CLASS(EWriteError)
QM_DEFINE_CLASS(EClassNotFound)
QM_DEFINE_CLASS(EPropertyError)
QM_DEFINE_CLASS(EVariantError)
QM_DEFINE_CLASS(ERegistryException)
QM_DEFINE_CLASS(EIniFileException)
QM_DEFINE_CLASS(EOSError)
QM_DEFINE_CLASS(EAssertionFailed)
QM_DEFINE_CLASS(TInterfacedObject)

static String AssertMessage(const String& message, const String& unit, int line) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d", line);
  return message + " (" + unit + ", line " + buf + ")";
}

// The base is built first and reads `unit` by reference, so the text is complete before FUnit
// moves it away.
EAssertionFailed::EAssertionFailed(const String& message, String unit, int line)
    : Exception(AssertMessage(message, unit, line)), FUnit(std::move(unit)), FLine(line) {}

void Assert(bool condition, const String& message, const char* unit, int line) {
  if (!condition) throw EAssertionFailed(message, unit, line);
}

String TGUID::ToString() const {
  char buf[40];
  // Writes 38 characters and the terminator, 39 of the 40 bytes.
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(D1), D2, D3, D4[0], D4[1], D4[2], D4[3], D4[4], D4[5],
                D4[6], D4[7]);
  return buf;
}

// Deliberately not constexpr: reaching this call while Parse runs at compile time is what stops
// the build.
void TGUID::ThrowBadGuid(const char* s) {
  throw EConvertError(String("'") + s + "' is not a valid GUID value");
}

void RaiseIntfCastError() { throw EIntfCastError(RtlConsts::SIntfCastError); }
void RaiseInvalidCast() { throw EInvalidCast(RtlConsts::SInvalidCast); }

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  if (iid == IInterface::IID) {
    *obj = static_cast<IInterface*>(this);
    // The caller receives a counted reference, which Supports() adopts without a second AddRef.
    AddRef();
    return S_OK;
  }
  *obj = nullptr;
  return E_NOINTERFACE;
}

std::int32_t TInterfacedObject::Release() {
  // The local copy is needed because FRefCount is gone after `delete this`. Counts start at 0, so
  // AddRef must come before the first Release; going from 0 to -1 would skip the delete.
  std::int32_t n = --FRefCount;
  if (n == 0) delete this;
  return n;
}
