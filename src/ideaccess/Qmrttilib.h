// Unit Qmrttilib: work on objects through the published-property type information: copy a list of
// objects property by property, test a class's ancestry by name, walk a dotted property path
// ("Font.Name") to the object that owns its last property, and a few property and variant
// queries. The routines keep no state.
#pragma once

#include "rtl/System.h"

class TObjectList;
class TStrings;
class Variant;

namespace Qmrttilib {

// Empties `destination` and fills it with a copy of every item of `source`, in order: a new
// instance of the item's class (made by its class information) into which CloneObject copies the
// item. Never raises: a nil list changes nothing, and any failure ends the copy silently, the
// destination keeping the copies made so far; an instance whose copy failed is freed, not added.
void CloneObjectList(TObjectList* source, TObjectList* destination);

// Copies every writable published property of `source` to `destination`'s property of that name,
// in the order of their names. Values travel as variants, enumerations and sets as their texts;
// a kind the variant conversion cannot carry raises its conversion error and ends the copy there,
// the properties written before staying written. Read-only properties are skipped (there is
// nothing to write them with), but for object-typed ones, whose contents are copied. Object-typed
// properties never make the copy share an object that the source owns:
// - a property whose type is a component refers to a component that someone else owns (unless
//   the source itself owns it): the copy refers to the same one;
// - any other object is owned by the object that holds it: its contents are copied into the
//   destination's own object of the same class (Assign for persistent objects that support it,
//   else its published properties), and it is left alone when either side has none.
// Raises Exception "源对象和目标对象都不能为nil" for a nil argument and
// "源对象和目标对象不是同样的对象类型" when the class names differ, before copying anything.
void CloneObject(TObject* source, TObject* destination);

// Clears the list and adds the names of all published properties of the object's class, sorted
// by name (ignoring case). A nil object leaves the list empty.
void GetPropNames(TObject* object, TStrings* list);

// The property's value read as the name of an enumeration value: false for "FALSE", true for
// "TRUE" (any case). Raises Exception "对象的%s属性不是布尔属性" (with the property name) for any
// other value or a property that is no enumeration, and the property error for an unknown name.
bool GetBoolProp(TObject* object, const String& propName);

// True when the object's class publishes a property of that name (any kind); false for nil.
bool HasPublishedProp(TObject* object, const String& propName);

// True when the object's class or an ancestor has that name, ignoring case; false for nil.
bool InheritsFromClassName(TObject* object, const String& className);

// Walks a dotted path: while `path` holds a ".", its head names an object-typed published
// property of `object`, whose value becomes `object`, and `path` becomes the rest. True when the
// walk arrives: `object` owns the last property of the path and `path` is that property's name (a
// path without "." answers true at once and changes nothing). False when an object on the way is
// nil: `object` is nil and `path` holds the rest of the path (also when nil is passed in with a
// dotted path). A head that names no published property raises EPropertyError "Property %s does
// not exist"; one that names a property that is not object-typed raises EPropertyError "Invalid
// property value" (its value is never taken for an object). When it raises, `object` is the
// object whose property failed and `path` still begins with that property's name.
bool ParseProp(TObject*& object, String& path);

// The name of the variant's type code ("Empty", "String", ...); "" for any other code, also for
// a code combined with the array or by-reference flag.
String GetVariantType(const Variant& value);

}  // namespace Qmrttilib
