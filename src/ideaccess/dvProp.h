// Unit dvProp: TdProp, class operations that reach an object's published properties by name.
// The IDE access layer reads the IDE editor control's properties through GetPropByName; the rest
// list property names, set a property from a typed value and describe one property line by line.
#pragma once

#include "rtl/System.h"
#include "rtl/TypInfo.h"

class TStringList;
class Variant;

// Never instantiated: every member is a class operation. The property information handed out
// belongs to the class information and is never freed.
//
// The property list of an object is that of its class over all type kinds; with the IDE-6 class
// library it is sorted by name, with the IDE-5 one (whose GetPropList takes no sort flag) it is in
// the order the class library gives it. Names are compared ignoring case.
class TdProp : public TObject {
  QM_CLASS(TdProp, TObject)
 public:
  TdProp() = delete;

  // The object's published property of that name, or null (also for a nil object).
  static PPropInfo GetPropByName(TObject* object, const String& name);
  // Clears the list and adds the name of every published property, in the property list's order.
  static void GetPropNames(TObject* object, TStringList* list);

  // Set the named property from a typed value; a name that no property has changes nothing, and a
  // property of unknown kind is left alone. A value that does not suit the property's kind raises
  // (EPropertyError "Invalid property value", or the variant's conversion error), so nothing is
  // ever read as something it is not:
  // - a variant sets the ordinal kinds (integers, characters, enumerations by name or ordinal,
  //   booleans, sets by their element names or bits), floating point, texts, Int64, variants and
  //   interfaces (a variant holding one, or Empty for nil), converted as SetPropValue converts;
  // - an object sets an object-typed property (it must be of the property's class);
  // - a method sets an event property (it must have the event's signature).
  // Array, record and dynamic-array properties raise EPropertyError "Invalid property type: %s".
  static void SetPropByName(TObject* object, const String& name, const Variant& value);
  static void SetPropByName(TObject* object, const String& name, TObject* value);
  static void SetPropByName(TObject* object, const String& name, const TMethod& value);

  // Appends (without clearing) the description lines of the named property, by the writer of its
  // kind; appends nothing when the object has no published property of that name.
  static void GetPropInfoListByName(TObject* object, const String& name, TStringList* list);

  // The description writers, one per type kind. Each appends "  property: <name>" and then the
  // lines of its kind, reading the current value where the kind has one. A null property
  // information or list appends nothing.
  static void procTkUnknown(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkInteger(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkChar(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkEnumeration(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkFloat(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkString(TObject* object, PPropInfo prop, TStringList* list);
  // The set's 32 bits as a signed number, then for an enumeration element type one line per
  // element: bit n is the element of ordinal n, whatever ordinal the enumeration starts at.
  static void procTkSet(TObject* object, PPropInfo prop, TStringList* list);
  // The declared class, its unit (the model's type information carries no unit names, so that
  // part is empty) and its parent class; the current value is not read.
  static void procTkClass(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkMethod(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkWChar(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkLString(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkWString(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkVariant(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkArray(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkRecord(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkInterface(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkInt64(TObject* object, PPropInfo prop, TStringList* list);
  static void procTkDynArray(TObject* object, PPropInfo prop, TStringList* list);
};
