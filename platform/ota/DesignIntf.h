// The form designer's interfaces: the designer of one form (`IDesigner`, known to older add-ins
// as `IFormDesigner`) and the selection lists it fills and takes, with the class library's own
// selection list.
//
// The designer works on class-library objects (the form's root component and what it owns); a
// native form editor hands it out (INTAFormEditor::GetFormDesigner, ToolsAPIModules.h).
#pragma once

#include "rtl/Classes.h"
#include "rtl/System.h"
#include "rtl/TypInfo.h"

#include <vector>

// ---------------------------------------------------------------------------------------------
// A list of selected objects, in selection order. The designer fills one (GetSelections) and
// takes one (SetSelections); the objects belong to the form, the list only refers to them.
class IDesignerSelections : public virtual IInterface {
  QM_INTERFACE(IInterface, "{A528873F-B79E-48FF-8EC4-DEEADAAB97B3}")
  // Appends the object; returns its index.
  virtual int Add(TPersistent* item) = 0;
  // True when both lists hold the same objects in the same order.
  virtual bool Equals(const IntfPtr<IDesignerSelections>& list) = 0;
  // The object at that index (from 0); raises EListError outside 0 .. count - 1.
  virtual TPersistent* Get(int index) = 0;
  virtual int GetCount() = 0;
};

// The class library's selection list: a counted list of object references, freed on its last
// release. It never frees the objects it refers to.
class TDesignerSelections : public TInterfacedObject, public virtual IDesignerSelections {
  QM_CLASS(TDesignerSelections, TInterfacedObject)
  QM_INTERFACES(IDesignerSelections)
 public:
  int Add(TPersistent* item) override;
  bool Equals(const IntfPtr<IDesignerSelections>& list) override;
  TPersistent* Get(int index) override;
  int GetCount() override { return static_cast<int>(FItems.size()); }

 private:
  std::vector<TPersistent*> FItems;
};

// A new, empty selection list (a TDesignerSelections).
IntfPtr<IDesignerSelections> CreateSelectionList();

// ---------------------------------------------------------------------------------------------
class IDesigner;
using IFormDesigner = IDesigner;

// Receives each name (of a method, component or object) the designer lists.
using TGetStrProc = TClosure<void(const String& S)>;
// Receives each module of the designer's project: its file, unit, form and design class, and
// its co-classes (a list the designer owns; it may be null).
using TGetModuleProc =
    TClosure<void(const String& FileName, const String& UnitName, const String& FormName,
                  const String& DesignClass, TStrings* CoClasses)>;

// The designer of one form. Names of components and objects compare ignoring case, as the
// class library's FindComponent does.
class IDesigner : public virtual IInterface {
  QM_INTERFACE(IInterface, "{79CDBBD2-46C3-462C-8571-581600C7A247}")
  // Tells the designer (and through it the form editor and the module) that the form changed.
  virtual void Modified() = 0;

  // Event handlers: methods of the form's class in its unit.
  // A new event handler of that name and signature (`typeData` of a tkMethod type); the result
  // is bound to the root component.
  virtual TMethod CreateMethod(const String& name, const TTypeData* typeData) = 0;
  // The name of the form's event handler that `method` is bound to, or "".
  virtual String GetMethodName(const TMethod& method) = 0;
  // Lists the names of the form's event handlers of that signature.
  virtual void GetMethods(const TTypeData* typeData, const TGetStrProc& proc) = 0;
  virtual bool MethodExists(const String& name) = 0;
  // True when the handler comes from an ancestor form.
  virtual bool MethodFromAncestor(const TMethod& method) = 0;
  virtual void RenameMethod(const String& curName, const String& newName) = 0;
  // Shows the handler's code in the source editor.
  virtual void ShowMethod(const String& name) = 0;

  // Components and objects of the form.
  // The form's component of that name (the root included), or null.
  virtual TComponent* GetComponent(const String& name) = 0;
  // The component's name as the designer knows it ("" for null).
  virtual String GetComponentName(TComponent* component) = 0;
  // Lists the names of the form's components whose class is `typeData`'s class or descends
  // from it (`typeData` of a tkClass type).
  virtual void GetComponentNames(const TTypeData* typeData, const TGetStrProc& proc) = 0;
  virtual TPersistent* GetObject(const String& name) = 0;
  virtual String GetObjectName(TPersistent* instance) = 0;
  virtual void GetObjectNames(const TTypeData* typeData, const TGetStrProc& proc) = 0;
  // The form's root component.
  virtual TComponent* GetRoot() = 0;
  // A new component of that class on the form, with that parent and bounds; it receives a
  // unique name (see UniqueName) and is reported to the form's notifiers.
  virtual TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top,
                                      int width, int height) = 0;
  // Whether a property of this form may refer to that component (components of other forms
  // included), and making it so.
  virtual bool IsComponentLinkable(TComponent* component) = 0;
  virtual void MakeComponentLinkable(TComponent* component) = 0;
  // Puts the property back to the value the ancestor form gives it.
  virtual void Revert(TPersistent* instance, const TPropInfo* propInfo) = 0;
  // `base` followed by the lowest number from 1 that gives a name no component of the form
  // carries (compared ignoring case): UniqueName("Button") is "Button1", then "Button2", ...
  virtual String UniqueName(const String& base) = 0;

  // The selection.
  // Appends the selected objects to `list`, in selection order.
  virtual void GetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
  // Makes the objects of `list` the selection.
  virtual void SetSelections(const IntfPtr<IDesignerSelections>& list) = 0;
  // Makes that object the whole selection (null: the root component).
  virtual void SelectComponent(TPersistent* instance) = 0;

  // The designer's surroundings.
  // The designer of the ancestor form of an inherited form, or null.
  virtual IntfPtr<IDesigner> GetAncestorDesigner() = 0;
  // True while the form is open only as part of a project, without its own window.
  virtual bool GetIsDormant() = 0;
  // The folder the designer keeps its private files in.
  virtual String GetPrivateDirectory() = 0;
  // Lists the modules of the form's project.
  virtual void GetProjectModules(const TGetModuleProc& proc) = 0;
  // True when the form's unit may not be changed.
  virtual bool IsSourceReadOnly() = 0;
};
