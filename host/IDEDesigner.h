// The IDE model's form editors: the form of a unit ("X.dfm") as the designer holds it, its
// components as the Open Tools API shows them, the selection, the form designer and the native
// form editor, and the form notifiers.
//
// The form is read from its text form file into a design form (TDesignForm: a TForm whose
// class stands for the form's own class, the class the file names for its root). The designer
// keeps the form's event handlers as names: the file's "OnXxx = Name" properties of named
// components bind no code, they are kept aside and written back when the form is saved. The
// file is read, and written, by the component stream's own text reader and writer, so that any
// layout of the text that the reader takes (a whole form on one line, say) reads the same.
//
// The model's choices:
// - The designer reports every rename through ComponentRenamed, inside the rename call that
//   caused it (the component still carries its old name while the notifiers run): renames
//   made through the Open Tools API, the designer or the class library's SetName alike. A new
//   component is reported with an empty old name once it is named, a deleted one with an empty
//   new name. Reading and closing the form report nothing. Each report marks the form
//   modified.
// - UniqueName(base) is base followed by the lowest number from 1 that no component of the form
//   (the form included) carries, names compared ignoring case.
// - The native form editor (INTAFormEditor) answers the identifier of the IDE version the model
//   runs as only.
#pragma once

#include "ota/ToolsAPI.h"
#include "rtl/System.h"
#include "vcl/Forms.h"

#include <functional>
#include <vector>

class THostFormEditor;
class THostModule;
class TPopupMenu;
class TIDEModules;

// The root of a designed form. Its name and its components' names are one name space: a name
// one of them carries is refused to the others (EComponentError).
class TDesignForm : public TForm {
  QM_CLASS(TDesignForm, TForm)
 public:
  explicit TDesignForm(TComponent* owner);
  // The form editor that reports this form's renames; null while nothing is reported.
  void SetReporter(THostFormEditor* editor) noexcept { FReporter = editor; }

 protected:
  void ValidateRename(TComponent* component, const String& curName,
                      const String& newName) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  THostFormEditor* FReporter = nullptr;
};

// ---------------------------------------------------------------------------------------------
// A component of a form as the form editor shows it. The object refers to the component while
// it lives on the form; once it is deleted (or the form closed) every call answers nothing.
class THostComponent : public TInterfacedObject,
                       public virtual IOTAComponent,
                       public virtual INTAComponent {
  QM_CLASS(THostComponent, TInterfacedObject)
  QM_INTERFACES(IOTAComponent, INTAComponent)
 public:
  THostComponent(THostFormEditor* editor, TComponent* component);

  String GetComponentType() override;
  TOTAHandle GetComponentHandle() override;
  IntfPtr<IOTAComponent> GetParent() override;
  bool IsTControl() override;
  int GetPropCount() override;
  String GetPropName(int index) override;
  TTypeKind GetPropType(int index) override;
  TTypeKind GetPropTypeByName(const String& name) override;
  bool GetPropValue(int index, void* value) override;
  bool GetPropValueByName(const String& name, void* value) override;
  bool SetProp(int index, const void* value) override;
  bool SetPropByName(const String& name, const void* value) override;
  bool GetChildren(void* param, TOTAGetChildCallback proc) override;
  int GetControlCount() override;
  IntfPtr<IOTAComponent> GetControl(int index) override;
  int GetComponentCount() override;
  IntfPtr<IOTAComponent> GetComponent(int index) override;
  bool Select(bool addToSelection) override;
  bool Focus(bool addToSelection) override { return Select(addToSelection); }
  // Deletes the component (the form itself cannot be deleted: false).
  bool Delete() override;

  // INTAComponent: the class-library object, or null once it is gone.
  TPersistent* GetPersistent() override { return GetComponentObject(); }
  TComponent* GetComponent() override { return GetComponentObject(); }

 private:
  TComponent* GetComponentObject() const;
  bool GetValue(PPropInfo prop, void* value);
  bool SetValue(PPropInfo prop, const void* value);
  IntfPtr<THostFormEditor> FEditor;
  TComponent* FComponent;
};

// ---------------------------------------------------------------------------------------------
class THostDesigner : public TInterfacedObject, public virtual IDesigner {
  QM_CLASS(THostDesigner, TInterfacedObject)
  QM_INTERFACES(IDesigner)
 public:
  explicit THostDesigner(THostFormEditor* editor) : FEditor(editor) {}
  void Detach() noexcept { FEditor = nullptr; }

  void Modified() override;
  // Event handlers are names the designer keeps (the form's methods). The model makes no code:
  // a new method is added to the names and the closure returned is empty, so GetMethodName of
  // any closure is "".
  TMethod CreateMethod(const String& name, const TTypeData* typeData) override;
  String GetMethodName(const TMethod& method) override;
  void GetMethods(const TTypeData* typeData, const TGetStrProc& proc) override;
  bool MethodExists(const String& name) override;
  bool MethodFromAncestor(const TMethod& method) override { (void)method; return false; }
  void RenameMethod(const String& curName, const String& newName) override;
  // Shows the form's unit (the method's code is not looked for).
  void ShowMethod(const String& name) override;

  TComponent* GetComponent(const String& name) override;
  String GetComponentName(TComponent* component) override;
  void GetComponentNames(const TTypeData* typeData, const TGetStrProc& proc) override;
  TPersistent* GetObject(const String& name) override { return GetComponent(name); }
  String GetObjectName(TPersistent* instance) override;
  void GetObjectNames(const TTypeData* typeData, const TGetStrProc& proc) override {
    GetComponentNames(typeData, proc);
  }
  TComponent* GetRoot() override;
  TComponent* CreateComponent(TClass componentClass, TComponent* parent, int left, int top,
                              int width, int height) override;
  // Components of this form, and of any form open in the IDE, may be linked.
  bool IsComponentLinkable(TComponent* component) override;
  void MakeComponentLinkable(TComponent* component) override { (void)component; }
  // The model's forms have no ancestors: nothing is done.
  void Revert(TPersistent* instance, const TPropInfo* propInfo) override {
    (void)instance;
    (void)propInfo;
  }
  String UniqueName(const String& base) override;

  void GetSelections(const IntfPtr<IDesignerSelections>& list) override;
  void SetSelections(const IntfPtr<IDesignerSelections>& list) override;
  void SelectComponent(TPersistent* instance) override;

  IntfPtr<IDesigner> GetAncestorDesigner() override { return nullptr; }
  bool GetIsDormant() override { return false; }
  // The folder of the form's file.
  String GetPrivateDirectory() override;
  // The modules of the form's project (the first project that lists the form's unit).
  void GetProjectModules(const TGetModuleProc& proc) override;
  // True when the unit's source editor is read-only.
  bool IsSourceReadOnly() override;

 private:
  THostFormEditor* FEditor;
};

// ---------------------------------------------------------------------------------------------
class THostFormEditor : public TInterfacedObject,
                        public virtual IOTAFormEditor,
                        public virtual INTAFormEditor {
  QM_CLASS(THostFormEditor, TInterfacedObject)
 public:
  // Reads the form file; raises EFOpenError when it cannot be read and what the component
  // reader raises for a text it cannot read (EParserError, EReadError, EClassNotFound).
  THostFormEditor(TIDEModules* ide, THostModule* module, const String& fileName);
  // The same from the form file's text (the file is not read).
  THostFormEditor(TIDEModules* ide, THostModule* module, const String& fileName,
                  const String& text);
  ~THostFormEditor() override;

  // The native form editor answers the identifier of the IDE version the model runs as.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // IOTAEditor. Notifiers: as the source editor's; the form editor calls each one's
  // IOTAFormNotifier.
  int AddNotifier(const IntfPtr<IOTANotifier>& notifier) override;
  void RemoveNotifier(int index) override;
  String GetFileName() override { return FFileName; }
  bool GetModified() override { return FModified; }
  IntfPtr<IOTAModule> GetModule() override;
  bool MarkModified() override;
  // Brings the form designer of the module's page to the front.
  void Show() override;

  // IOTAFormEditor
  IntfPtr<IOTAComponent> GetRootComponent() override;
  IntfPtr<IOTAComponent> FindComponent(const String& name) override;
  IntfPtr<IOTAComponent> GetComponentFromHandle(TOTAHandle componentHandle) override;
  int GetSelCount() override { return static_cast<int>(FSelection.size()); }
  IntfPtr<IOTAComponent> GetSelComponent(int index) override;
  IntfPtr<IOTAComponent> GetCreateParent() override;
  IntfPtr<IOTAComponent> CreateComponent(const IntfPtr<IOTAComponent>& container,
                                         const String& typeName, int x, int y, int w,
                                         int h) override;
  void GetFormResource(const IntfPtr<IStream>& stream) override;

  // INTAFormEditor
  IntfPtr<IDesigner> GetFormDesigner() override;
  void GetFormResource(TStream* stream) override;

  // --- The model's side ---------------------------------------------------------------------
  THostModule* GetHostModule() const noexcept { return FModule; }
  TDesignForm* GetRoot() const noexcept { return FRoot; }
  void SetFileName(const String& fileName) { FFileName = fileName; }
  // The class the form file names for the form ("TForm1").
  const String& GetRootClassName() const noexcept { return FRootClassName; }
  // True when the component is the form or one of the components it owns.
  bool IsOnForm(const TComponent* component) const;
  // The wrapper of a component of the form, or null.
  IntfPtr<IOTAComponent> Wrap(TComponent* component);
  // A new component of the class on the form: owned by the form, named UniqueName of the class
  // name without its leading "T", placed on `parent` (a windowed control of the form; null: the
  // form) when it is a control, with those bounds (a width or height of -1 keeps the class's).
  TComponent* NewComponent(TClass componentClass, TComponent* parent, int left, int top,
                           int width, int height);
  String UniqueName(const String& base) const;

  // The selection, in selection order.
  const std::vector<TComponent*>& GetSelection() const noexcept { return FSelection; }
  void Select(TComponent* component, bool add);
  void SetSelection(const std::vector<TComponent*>& selection);

  // The form's event handlers (names), and renaming one in the bindings read from its file.
  std::vector<String>& Methods() noexcept { return FMethods; }
  void RenameEventMethod(const String& curName, const String& newName);

  // The form as text (the form file's content, event bindings included), and writing it (the
  // file replaced whole or not at all; EFCreateError "Cannot create file <name>: <reason>", the
  // modified flag kept).
  String GetFormText() const;
  void SaveToFile(const String& fileName);

  // The designer's popup menu as the IDE shows it now: made afresh for each showing, without a
  // name, holding the designer's commands ("Text DFM" among them).
  TPopupMenu* MakePopupMenu();

  // What the design form reports (see the model's choices above).
  void ComponentRenamed(TComponent* component, const String& oldName, const String& newName);
  void ComponentRemoved(TComponent* component);

  const std::vector<IntfPtr<IOTANotifier>>& GetNotifiers() const noexcept { return FNotifiers; }
  void ForEachFormNotifier(const std::function<void(IOTAFormNotifier&)>& visit);
  void NotifyFormActivated();
  // The module lets the form editor go: notifiers told Destroyed and released, the form freed.
  void Detach();

 private:
  struct TEventBinding {
    String Component;
    String Event;
    String Method;
  };
  void ReadForm(const String& text);

  TIDEModules* FIDE;
  THostModule* FModule;
  String FFileName;
  String FRootClassName;
  TDesignForm* FRoot = nullptr;
  TPopupMenu* FPopup = nullptr;
  std::vector<TEventBinding> FEvents;
  std::vector<String> FMethods;
  std::vector<TComponent*> FSelection;
  std::vector<IntfPtr<IOTANotifier>> FNotifiers;
  IntfPtr<THostDesigner> FDesigner;
  bool FModified = false;
};
