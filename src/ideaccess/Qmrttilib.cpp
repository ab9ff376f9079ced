/*
 * Copies objects through their published-property type information and answers small queries over
 * the same information and over variant codes. CloneObjectList makes the new instances and hands
 * each pair to CloneObject, which checks the pair and starts an empty chain. CopyProperties and
 * CopyObjectProperty then call each other down the object graph, and that chain is the only state
 * they share. The remaining functions are independent lookups.
 */
#include "ideaccess/Qmrttilib.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Qmrttilib {

namespace {
constexpr const char* SNilObject = "源对象和目标对象都不能为nil";
constexpr const char* SDifferentClasses = "源对象和目标对象不是同样的对象类型";
constexpr const char* SNotBoolean = "对象的%s属性不是布尔属性";

// GetVariantType compares for equality, so the order of the entries is free; varArray combined
// with varInteger equals neither entry and finds no name.
struct TVariantTypeName {
  TVarType Code;
  const char* Name;
};
constexpr TVariantTypeName VariantTypeNames[] = {
    {varEmpty, "Empty"},       {varNull, "Null"},         {varSmallint, "SmallInt"},
    {varInteger, "Integer"},   {varSingle, "Single"},     {varDouble, "Double"},
    {varCurrency, "Currency"}, {varDate, "Date"},         {varOleStr, "OleStr"},
    {varDispatch, "Dispatch"}, {varError, "Error"},       {varBoolean, "Boolean"},
    {varVariant, "Variant"},   {varUnknown, "Unknown"},   {varByte, "Byte"},
    {varString, "String"},     {varTypeMask, "TypeMask"}, {varArray, "Array"},
    {varByRef, "ByRef"},
};

// The objects whose properties are being copied, outermost first: an object graph that leads
// back to one of them is not followed again.
using TCopyChain = std::vector<const TObject*>;

void CopyProperties(TObject* source, TObject* destination, TCopyChain& chain);

// Copies an object-typed property without letting the two objects share what the source owns.
void CopyObjectProperty(TObject* source, TObject* destination, PPropInfo prop, TCopyChain& chain) {
  TObject* from = TypInfo::GetObjectProp(source, prop);
  TClass declared = prop->PropType->Data.ClassType;
  auto* component = dynamic_cast<TComponent*>(from);
  // The declared type decides, not the value: a nil value in a component-typed property still
  // counts as a reference, so the destination's property is set to nil too.
  const bool reference = declared && declared->InheritsFrom(TComponent::StaticClass()) &&
                         !(component && component->GetOwner() == source);
  if (reference) {
    if (prop->Writable()) TypInfo::SetObjectProp(destination, prop, from);
    return;
  }
  TObject* to = TypInfo::GetObjectProp(destination, prop);
  if (!from || !to || from == to || from->ClassName() != to->ClassName()) return;
  // The chain holds only objects still being copied, so A -> B -> A stops at the second A, while
  // an object reached again after its copy ended is copied again.
  if (std::find(chain.begin(), chain.end(), from) != chain.end()) return;
  // The cast of `from` relies on the class-name test above. Only EConvertError leads to the
  // property copy; any other exception ends the whole clone.
  if (auto* persistent = dynamic_cast<TPersistent*>(to)) {
    try {
      persistent->Assign(static_cast<TPersistent*>(from));
      return;
    } catch (const EConvertError&) {
      // Neither side knows how to assign: copy the published properties instead.
    }
  }
  CopyProperties(from, to, chain);
}

void CopyProperties(TObject* source, TObject* destination, TCopyChain& chain) {
  chain.push_back(source);
  for (PPropInfo prop : TypInfo::GetPropList(source, tkAny, true)) {
    // Tested before Writable, so that a read-only object property still reaches the content copy.
    if (prop->Kind() == tkClass) {
      CopyObjectProperty(source, destination, prop, chain);
    } else if (prop->Writable()) {
      TypInfo::SetPropValue(destination, prop->Name,
                            TypInfo::GetPropValue(source, prop->Name, true));
    }
  }
  // An exception skips this pop, but it also leaves CloneObject, whose local chain is then
  // discarded.
  chain.pop_back();
}
}  // namespace

void CloneObjectList(TObjectList* source, TObjectList* destination) {
  if (!source || !destination || source == destination) return;
  // The copies are made before the destination is cleared, so an item that both lists hold is
  // still alive while it is copied; what the destination ends up with is the same.
  std::vector<std::unique_ptr<TObject>> copies;
  try {
    for (int i = 0, n = source->GetCount(); i < n; ++i) {
      TObject* item = source->GetItem(i);
      // Caught below, so a nil item ends the loop: from A, nil, B only the copy of A is kept.
      if (!item) throw Exception(SNilObject);
      std::unique_ptr<TObject> copy(item->ClassType()->NewInstance(nullptr));
      if (!copy)
        throw EInvalidOperation(String("Cannot create an instance of ") + item->ClassName());
      // Until the push, `copy` owns the instance, so a failure here frees the half-filled object.
      CloneObject(item, copy.get());
      copies.push_back(std::move(copy));
    }
  } catch (...) {
    // Discarded by contract: the copies made so far are kept.
  }
  try {
    // Runs after a failed copy loop as well: if the first item fails, the destination ends up
    // empty.
    destination->Clear();
    for (auto& copy : copies) destination->Add(copy.release());
  } catch (...) {
  }
}

void CloneObject(TObject* source, TObject* destination) {
  if (!source || !destination) throw Exception(SNilObject);
  if (source->ClassName() != destination->ClassName()) throw Exception(SDifferentClasses);
  TCopyChain chain;
  CopyProperties(source, destination, chain);
}

void GetPropNames(TObject* object, TStrings* list) {
  list->BeginUpdate();
  try {
    list->Clear();
    if (object)
      for (PPropInfo prop : TypInfo::GetPropList(object, tkAny, true)) list->Add(prop->Name);
  } catch (...) {
    // Balances BeginUpdate before the exception travels on.
    list->EndUpdate();
    throw;
  }
  list->EndUpdate();
}

bool GetBoolProp(TObject* object, const String& propName) {
  PPropInfo prop = TypInfo::GetPropInfo(object, propName);
  if (!prop) TypInfo::RaisePropertyNotFound(propName);
  // The kind is checked before the ordinal is read; other kinds, and enumeration names other than
  // the two below, fall through to the exception.
  if (prop->Kind() == tkEnumeration) {
    String name =
        TypInfo::GetEnumName(prop->PropType, static_cast<int>(TypInfo::GetOrdProp(object, prop)));
    if (SysUtils::SameText(name, "FALSE")) return false;
    if (SysUtils::SameText(name, "TRUE")) return true;
  }
  throw Exception(SysUtils::Format(SNotBoolean, {propName}));
}

bool HasPublishedProp(TObject* object, const String& propName) {
  return TypInfo::GetPropInfo(object, propName) != nullptr;
}

bool InheritsFromClassName(TObject* object, const String& className) {
  if (!object) return false;
  // Starts at the object's own class, so its own name matches too.
  for (TClass c = object->ClassType(); c; c = c->Parent)
    if (SysUtils::SameText(c->Name, className)) return true;
  return false;
}

bool ParseProp(TObject*& object, String& path) {
  // With "Font.Name" the first pass makes `object` the Font object and `path` "Name"; the second
  // finds no dot and returns true. The dot is tested before `object`, so a path without one
  // succeeds even for nil.
  for (;;) {
    std::size_t dot = path.find('.');
    if (dot == String::npos) return true;
    if (!object) return false;
    String head = path.substr(0, dot);
    PPropInfo prop = TypInfo::GetPropInfo(object, head);
    if (!prop) TypInfo::RaisePropertyNotFound(head);
    TObject* next = TypInfo::GetObjectProp(object, prop);  // raises for a kind that is no class
    // Both arguments change only after the lookups succeed, so an exception leaves them at the
    // last completed step.
    path.erase(0, dot + 1);
    object = next;
    // Without this test, a nil Font in "Font.Name" would reach the no-dot exit and be reported as
    // an arrival.
    if (!object) return false;
  }
}

String GetVariantType(const Variant& value) {
  const TVarType code = value.VarType();
  for (const TVariantTypeName& entry : VariantTypeNames)
    if (entry.Code == code) return entry.Name;
  return String();
}

}  // namespace Qmrttilib
