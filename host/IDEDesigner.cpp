#include "IDEDesigner.h"

#include "IDEEditors.h"
#include "IDEModel.h"
#include "IDEModules.h"
#include "IDEProjects.h"

#include "rtl/Classes.h"
#include "rtl/Filer.h"
#include "rtl/SettingsIO.h"
#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"
#include "vcl/Controls.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

using namespace SysUtils;

QM_DEFINE_CLASS(TDesignForm)
QM_DEFINE_CLASS(THostComponent)
QM_DEFINE_CLASS(THostDesigner)
QM_DEFINE_CLASS(THostFormEditor)

namespace {
// The designer's popup menu: its commands, in order ("-" for a separator).
struct TDesignerCommand {
  const char* Name;
  const char* Caption;
};
// The names become component names under one owner, the popup menu, so they must be distinct
// identifiers. That is why the separators are called N1 and N2.
constexpr TDesignerCommand DesignerCommands[] = {
    {"EditItem", "&Edit"},
    {"ControlItem", "&Control"},
    {"PositionItem", "&Position"},
    {"FlipChildrenItem", "&Flip Children"},
    {"TabOrderItem", "&Tab Order..."},
    {"CreationOrderItem", "Creation &Order..."},
    {"RevertItem", "Revert to &Inherited"},
    {"N1", "-"},
    {"AddToRepositoryItem", "&Add to Repository..."},
    {"N2", "-"},
    {"ViewAsTextItem", "&View as Text"},
    {"TextDFMItem", "Text &DFM"},
};

bool IsIdentifier(const String& text) {
  return IsValidIdent(text);
}

// An event binding of the form file: a property "OnXxx" (no dotted path) of a named component
// whose value is the name of a method.
bool IsEventBinding(const String& component, const String& event, const String& method) {
  return !component.empty() && event.size() > 2 && event.compare(0, 2, "On") == 0 &&
         IsIdentifier(event) && IsIdentifier(method);
}

// A form's binary component stream (what the component stream's text reader makes of a form
// file, and what its writer makes of a form), copied to a new stream component by component.
// The copy may give the root another class name, take properties whose value is an identifier
// out of a component and add properties behind a component's own; everything else goes across
// byte for byte. So the designer reads and writes the form's names exactly as the component
// stream does, whatever the layout of the form file's text.
class TFormStreamCopy {
 public:
  virtual ~TFormStreamCopy() = default;

  // The copy of one root component's stream (signature included). Raises what the component
  // stream's reader raises for a stream it cannot read.
  String Run(const String& binary) {
    TStringStream in(binary);
    TStringStream out;
    TReader reader(&in);
    TWriter writer(&out);
    FIn = &binary;
    FReader = &reader;
    FWriter = &writer;
    reader.ReadSignature();
    writer.WriteSignature();
    Component(true);
    FReader = nullptr;
    FWriter = nullptr;
    return out.GetDataString();
  }

 protected:
  // The root's class name as it goes out.
  virtual String RootClass(const String& className) { return className; }
  // A property of a component whose value is the identifier `ident`; true takes it out.
  virtual bool TakeIdent(const String& component, const String& property, const String& ident) {
    (void)component, (void)property, (void)ident;
    return false;
  }
  // Writes the properties that go behind those of the component.
  virtual void AddProperties(const String& component, TWriter& writer) {
    (void)component, (void)writer;
  }

 private:
  Int64 Pos() const { return static_cast<Int64>(FIn->size()) - FReader->BytesLeft(); }
  void CopyRange(Int64 start, Int64 end) {
    if (end > start)
      FWriter->GetStream()->WriteBuffer(FIn->data() + start, static_cast<Longint>(end - start));
  }
  void CopyFrom(Int64 start) { CopyRange(start, Pos()); }

  // The stream's nesting is bounded by the reader and writer of the component stream, which
  // refuse components nested deeper than TFiler::MaxNesting.
  void Component(bool root) {
    const Int64 start = Pos();
    TFilerFlags flags;
    int childPos = 0;
    FReader->ReadPrefix(flags, childPos);
    const Int64 prefixEnd = Pos();
    const String className = FReader->ReadStr();
    const String name = FReader->ReadStr();
    if (root) {
      const String newClass = RootClass(className);
      CopyRange(start, prefixEnd);
      // A class name's length byte of 0xF0 or more would read as a flags byte: such a name
      // goes behind a flags byte, an empty one when the component has no flags.
      if (prefixEnd == start && newClass.size() >= 0xF0) {
        const char emptyFlags = '\xF0';
        FWriter->GetStream()->WriteBuffer(&emptyFlags, 1);
      }
      FWriter->WriteStr(newClass);
      FWriter->WriteStr(name);
    } else {
      CopyFrom(start);
    }
    while (!FReader->EndOfList()) {
      const Int64 property = Pos();
      const String propName = FReader->ReadStr();
      if (FReader->NextValue() == vaIdent) {
        if (TakeIdent(name, propName, FReader->ReadIdent())) continue;
      } else {
        FReader->SkipValue();
      }
      CopyFrom(property);
    }
    AddProperties(name, *FWriter);
    FReader->ReadListEnd();
    FWriter->WriteListEnd();
    while (!FReader->EndOfList()) Component(false);
    FReader->ReadListEnd();
    FWriter->WriteListEnd();
  }

  const String* FIn = nullptr;
  TReader* FReader = nullptr;
  TWriter* FWriter = nullptr;
};
}  // namespace

// =============================================================================================
// TDesignForm

TDesignForm::TDesignForm(TComponent* owner) : TForm(owner) {}

void TDesignForm::ValidateRename(TComponent* component, const String& curName,
                                 const String& newName) {
  // The inherited check and the name test below may both throw, so the reporter hears only of
  // renames that passed. The test ignores case, so changing "button1" to "Button1" is allowed.
  TForm::ValidateRename(component, curName, newName);
  // On a designed form the form's name and its components' names are one name space.
  if (!newName.empty() && !SameText(curName, newName) &&
      ((component && component != this && SameText(newName, GetName())) ||
       (!component && FindComponent(newName))))
    throw EComponentError(Format(RtlConsts::SDuplicateName, {newName}));
  // A null component stands for the form itself. This comparison is case-sensitive, so a change of
  // case alone is reported too.
  if (FReporter && curName != newName)
    FReporter->ComponentRenamed(component ? component : this, curName, newName);
}

void TDesignForm::Notification(TComponent* component, TOperation operation) {
  TForm::Notification(component, operation);
  // The editor must hear of a removal so that its selection does not keep a pointer to a deleted
  // component.
  if (FReporter && operation == opRemove) FReporter->ComponentRemoved(component);
}

// =============================================================================================
// THostComponent

THostComponent::THostComponent(THostFormEditor* editor, TComponent* component)
    : FEditor(editor), FComponent(component) {}

TComponent* THostComponent::GetComponentObject() const {
  // IsOnForm compares the pointer before following it, so a wrapper whose component has been
  // deleted gets null here. The other methods start from this call and answer empty, zero or false
  // in that case.
  return FEditor->IsOnForm(FComponent) ? FComponent : nullptr;
}

String THostComponent::GetComponentType() {
  TComponent* c = GetComponentObject();
  if (!c) return String();
  // The root is really a TDesignForm; callers are given the class named in the form's text, such
  // as TForm1.
  if (c == FEditor->GetRoot()) return FEditor->GetRootClassName();
  return c->ClassName();
}

TOTAHandle THostComponent::GetComponentHandle() {
  return GetComponentObject();
}

IntfPtr<IOTAComponent> THostComponent::GetParent() {
  TComponent* c = GetComponentObject();
  if (!c || c == FEditor->GetRoot()) return nullptr;
  // A control answers with the window control it sits in. Components that are not controls, and
  // controls without a parent, fall under the form.
  if (auto* control = dynamic_cast<TControl*>(c))
    if (TWinControl* parent = control->GetParent()) return FEditor->Wrap(parent);
  return FEditor->Wrap(FEditor->GetRoot());
}

bool THostComponent::IsTControl() {
  return dynamic_cast<TControl*>(GetComponentObject()) != nullptr;
}

// Property indexes are positions in TypInfo's list. The methods that take an index fetch the same
// list again, so an index means the same property in each of them.
int THostComponent::GetPropCount() {
  TComponent* c = GetComponentObject();
  return c ? static_cast<int>(TypInfo::GetPropList(c).size()) : 0;
}

String THostComponent::GetPropName(int index) {
  TComponent* c = GetComponentObject();
  if (!c) return String();
  const TPropList props = TypInfo::GetPropList(c);
  if (index < 0 || index >= static_cast<int>(props.size())) return String();
  return props[static_cast<std::size_t>(index)]->Name;
}

TTypeKind THostComponent::GetPropType(int index) {
  TComponent* c = GetComponentObject();
  if (!c) return tkUnknown;
  const TPropList props = TypInfo::GetPropList(c);
  if (index < 0 || index >= static_cast<int>(props.size())) return tkUnknown;
  return props[static_cast<std::size_t>(index)]->Kind();
}

TTypeKind THostComponent::GetPropTypeByName(const String& name) {
  TComponent* c = GetComponentObject();
  PPropInfo prop = c ? TypInfo::GetPropInfo(c, name) : nullptr;
  return prop ? prop->Kind() : tkUnknown;
}

// The caller's buffer must have the type that goes with the property's kind, as nothing here can
// check it. GetPropType or GetPropTypeByName tells the kind beforehand.
bool THostComponent::GetValue(PPropInfo prop, void* value) {
  TComponent* c = GetComponentObject();
  if (!c || !prop || !value) return false;
  switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    // Characters and enumerations are widened too, so the buffer must hold a full int even for a
    // single character.
    case tkEnumeration:
      *static_cast<int*>(value) = static_cast<int>(TypInfo::GetOrdProp(c, prop));
      return true;
    // Sets travel as a 64-bit mask, however few elements the set type has.
    case tkSet:
      *static_cast<std::uint64_t*>(value) = static_cast<std::uint64_t>(TypInfo::GetOrdProp(c, prop));
      return true;
    case tkFloat:
      *static_cast<double*>(value) = TypInfo::GetFloatProp(c, prop);
      return true;
    case tkInt64:
      *static_cast<Int64*>(value) = TypInfo::GetInt64Prop(c, prop);
      return true;
    // The target must be a constructed String, because the value is assigned to it.
    case tkString:
    case tkLString:
    case tkWString:
      *static_cast<String*>(value) = TypInfo::GetStrProp(c, prop);
      return true;
    case tkClass:
      *static_cast<TObject**>(value) = TypInfo::GetObjectProp(c, prop);
      return true;
    case tkMethod:
      *static_cast<TMethod*>(value) = TypInfo::GetMethodProp(c, prop);
      return true;
    case tkVariant:
      // Variants go through the property's own accessor, which may be absent; the read then fails
      // without touching the buffer.
      if (!prop->GetVariant) return false;
      prop->GetVariant(c, value);
      return true;
    default:
      return false;
  }
}

bool THostComponent::SetValue(PPropInfo prop, const void* value) {
  TComponent* c = GetComponentObject();
  // Read-only properties are refused before the value is looked at. The value's type must match
  // the kind just as in GetValue.
  if (!c || !prop || !value || !prop->Writable()) return false;
  switch (prop->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
      TypInfo::SetOrdProp(c, prop, *static_cast<const int*>(value));
      break;
    case tkSet:
      TypInfo::SetOrdProp(c, prop, static_cast<Int64>(*static_cast<const std::uint64_t*>(value)));
      break;
    case tkFloat:
      TypInfo::SetFloatProp(c, prop, *static_cast<const double*>(value));
      break;
    case tkInt64:
      TypInfo::SetInt64Prop(c, prop, *static_cast<const Int64*>(value));
      break;
    case tkString:
    case tkLString:
    case tkWString:
      TypInfo::SetStrProp(c, prop, *static_cast<const String*>(value));
      break;
    case tkClass:
      TypInfo::SetObjectProp(c, prop, *static_cast<TObject* const*>(value));
      break;
    case tkMethod:
      TypInfo::SetMethodProp(c, prop, *static_cast<const TMethod*>(value));
      break;
    case tkVariant:
      if (!prop->SetVariant) return false;
      prop->SetVariant(c, value);
      break;
    default:
      return false;
  }
  // Reached only after a setter has run: a refused kind returns earlier and an exception skips
  // this line, so neither marks the form as modified.
  FEditor->MarkModified();
  return true;
}

bool THostComponent::GetPropValue(int index, void* value) {
  TComponent* c = GetComponentObject();
  if (!c) return false;
  const TPropList props = TypInfo::GetPropList(c);
  if (index < 0 || index >= static_cast<int>(props.size())) return false;
  return GetValue(props[static_cast<std::size_t>(index)], value);
}

bool THostComponent::GetPropValueByName(const String& name, void* value) {
  TComponent* c = GetComponentObject();
  // An unknown name gives no property info, which GetValue refuses.
  return c && GetValue(TypInfo::GetPropInfo(c, name), value);
}

bool THostComponent::SetProp(int index, const void* value) {
  TComponent* c = GetComponentObject();
  if (!c) return false;
  const TPropList props = TypInfo::GetPropList(c);
  if (index < 0 || index >= static_cast<int>(props.size())) return false;
  return SetValue(props[static_cast<std::size_t>(index)], value);
}

bool THostComponent::SetPropByName(const String& name, const void* value) {
  TComponent* c = GetComponentObject();
  return c && SetValue(TypInfo::GetPropInfo(c, name), value);
}

bool THostComponent::GetChildren(void* param, TOTAGetChildCallback proc) {
  TComponent* c = GetComponentObject();
  if (!c || !proc) return false;
  // The children are collected first, because the callback may add or delete components while the
  // walk is going on.
  std::vector<TComponent*> children;
  c->GetChildren([&](TComponent* child) { children.push_back(child); }, FEditor->GetRoot());
  for (TComponent* child : children) {
    IntfPtr<IOTAComponent> wrapped = FEditor->Wrap(child);
    // A child deleted by an earlier callback is no longer on the form, so it has no wrapper and is
    // passed over.
    if (!wrapped) continue;
    // Starts as true, so a callback that leaves it alone continues the walk. Setting it to false
    // stops the walk and makes GetChildren return false.
    bool result = true;
    proc(param, wrapped, result);
    if (!result) return false;
  }
  return true;
}

int THostComponent::GetControlCount() {
  // The cast gives null both for a component that has gone and for one that cannot hold controls,
  // so both count 0.
  auto* control = dynamic_cast<TWinControl*>(GetComponentObject());
  return control ? control->GetControlCount() : 0;
}

IntfPtr<IOTAComponent> THostComponent::GetControl(int index) {
  auto* control = dynamic_cast<TWinControl*>(GetComponentObject());
  if (!control || index < 0 || index >= control->GetControlCount()) return nullptr;
  return FEditor->Wrap(control->GetControl(index));
}

int THostComponent::GetComponentCount() {
  TComponent* c = GetComponentObject();
  return c ? c->GetComponentCount() : 0;
}

IntfPtr<IOTAComponent> THostComponent::GetComponent(int index) {
  TComponent* c = GetComponentObject();
  if (!c || index < 0 || index >= c->GetComponentCount()) return nullptr;
  return FEditor->Wrap(c->GetComponent(index));
}

bool THostComponent::Select(bool addToSelection) {
  TComponent* c = GetComponentObject();
  if (!c) return false;
  FEditor->Select(c, addToSelection);
  return true;
}

bool THostComponent::Delete() {
  TComponent* c = GetComponentObject();
  // The root belongs to the editor and goes only with it, so it cannot be deleted through a
  // wrapper.
  if (!c || c == FEditor->GetRoot()) return false;
  // The wrapper itself lives on; its next lookup finds no such component on the form.
  delete c;
  return true;
}

// =============================================================================================
// THostDesigner

void THostDesigner::Modified() {
  if (FEditor) FEditor->MarkModified();
}

TMethod THostDesigner::CreateMethod(const String& name, const TTypeData* typeData) {
  (void)typeData;
  // Methods exist here as names alone: a new valid name is listed once, regardless of case, and
  // the method handed back is empty.
  if (FEditor && IsIdentifier(name) && !MethodExists(name)) FEditor->Methods().push_back(name);
  if (FEditor) FEditor->MarkModified();
  return TMethod();
}

String THostDesigner::GetMethodName(const TMethod& method) {
  (void)method;
  return String();
}

void THostDesigner::GetMethods(const TTypeData* typeData, const TGetStrProc& proc) {
  (void)typeData;
  if (!FEditor || !proc) return;
  // A copy is walked, so the callback may create or rename methods.
  const std::vector<String> methods = FEditor->Methods();
  for (const String& name : methods) proc(name);
}

bool THostDesigner::MethodExists(const String& name) {
  if (!FEditor) return false;
  for (const String& m : FEditor->Methods())
    if (SameText(m, name)) return true;
  return false;
}

void THostDesigner::RenameMethod(const String& curName, const String& newName) {
  if (!FEditor || !IsIdentifier(newName)) return;
  for (String& m : FEditor->Methods())
    if (SameText(m, curName)) m = newName;
  // The list and the event bindings hold the name separately. If the bindings were not changed as
  // well, GetFormText would still write the old one.
  FEditor->RenameEventMethod(curName, newName);
  FEditor->MarkModified();
}

void THostDesigner::ShowMethod(const String& name) {
  (void)name;
  if (!FEditor || !FEditor->GetHostModule()) return;
  std::vector<THostSourceEditor*> editors = FEditor->GetHostModule()->GetSourceEditors();
  // The name is not looked up; the module's first source editor is simply brought up.
  if (!editors.empty()) editors.front()->Show();
}

TComponent* THostDesigner::GetComponent(const String& name) {
  if (!FEditor || !FEditor->GetRoot() || name.empty()) return nullptr;
  TComponent* root = FEditor->GetRoot();
  // The root is tested by itself because FindComponent searches only the components it owns.
  if (SameText(root->GetName(), name)) return root;
  return root->FindComponent(name);
}

String THostDesigner::GetComponentName(TComponent* component) {
  return component ? component->GetName() : String();
}

void THostDesigner::GetComponentNames(const TTypeData* typeData, const TGetStrProc& proc) {
  if (!FEditor || !FEditor->GetRoot() || !proc) return;
  // Without type data no class is asked for, and the names of all components the form owns are
  // given. With it, descendants of the class count as well.
  TClass cls = typeData ? typeData->ClassType : nullptr;
  // Names are collected before the first call, so the callback may add or delete components.
  std::vector<String> names;
  TComponent* root = FEditor->GetRoot();
  for (int i = 0; i < root->GetComponentCount(); ++i) {
    TComponent* c = root->GetComponent(i);
    if (!cls || c->ClassType()->InheritsFrom(cls)) names.push_back(c->GetName());
  }
  for (const String& name : names) proc(name);
}

String THostDesigner::GetObjectName(TPersistent* instance) {
  auto* component = dynamic_cast<TComponent*>(instance);
  return component ? component->GetName() : String();
}

TComponent* THostDesigner::GetRoot() {
  return FEditor ? FEditor->GetRoot() : nullptr;
}

TComponent* THostDesigner::CreateComponent(TClass componentClass, TComponent* parent, int left,
                                           int top, int width, int height) {
  if (!FEditor) return nullptr;
  return FEditor->NewComponent(componentClass, parent, left, top, width, height);
}

bool THostDesigner::IsComponentLinkable(TComponent* component) {
  if (!FEditor || !component) return false;
  // A component on this form is linkable at once; otherwise the forms of the other open modules
  // are searched, which needs the module's link to the IDE.
  if (FEditor->IsOnForm(component)) return true;
  TIDEModules* ide = FEditor->GetHostModule() ? FEditor->GetHostModule()->GetIDE() : nullptr;
  if (!ide) return false;
  for (int i = 0; i < ide->GetModuleCount(); ++i)
    if (THostFormEditor* form = ide->GetModule(i)->GetFormEditor())
      if (form->IsOnForm(component)) return true;
  return false;
}

String THostDesigner::UniqueName(const String& base) {
  return FEditor ? FEditor->UniqueName(base) : base + "1";
}

void THostDesigner::GetSelections(const IntfPtr<IDesignerSelections>& list) {
  if (!FEditor || !list) return;
  for (TComponent* c : FEditor->GetSelection()) list->Add(c);
}

void THostDesigner::SetSelections(const IntfPtr<IDesignerSelections>& list) {
  if (!FEditor) return;
  // Stays empty for a null list, which clears the selection. Entries that are not components of
  // this form are left out.
  std::vector<TComponent*> selection;
  if (list)
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* c = dynamic_cast<TComponent*>(list->Get(i));
      if (c && FEditor->IsOnForm(c)) selection.push_back(c);
    }
  FEditor->SetSelection(selection);
}

void THostDesigner::SelectComponent(TPersistent* instance) {
  if (!FEditor) return;
  // Null selects the form itself. An object that is not a component gives null here and leaves the
  // selection alone.
  auto* c = instance ? dynamic_cast<TComponent*>(instance) : FEditor->GetRoot();
  if (c && FEditor->IsOnForm(c)) FEditor->Select(c, false);
}

String THostDesigner::GetPrivateDirectory() {
  return FEditor ? ExtractFilePath(FEditor->GetFileName()) : String();
}

void THostDesigner::GetProjectModules(const TGetModuleProc& proc) {
  if (!FEditor || !FEditor->GetHostModule() || !proc) return;
  THostModule* module = FEditor->GetHostModule();
  TIDEModules* ide = module->GetIDE();
  if (!ide) return;
  for (THostProject* project : ide->GetProjects()) {
    // Only the first project that contains this module's unit is listed; the return after its
    // units ends the search.
    if (!project->HasUnit(module->GetFileName())) continue;
    const std::vector<String> units = project->GetUnits();
    for (const String& unit : units) {
      THostModuleInfo info(ide, unit);
      info.AddRef();
      proc(unit, info.GetName(), info.GetFormName(), info.GetDesignClass(), nullptr);
      info.Release();
    }
    return;
  }
}

bool THostDesigner::IsSourceReadOnly() {
  if (!FEditor || !FEditor->GetHostModule()) return false;
  std::vector<THostSourceEditor*> editors = FEditor->GetHostModule()->GetSourceEditors();
  // The first source editor decides; a module without one counts as writable.
  return !editors.empty() && editors.front()->GetIsReadOnly();
}

// =============================================================================================
// THostFormEditor

THostFormEditor::THostFormEditor(TIDEModules* ide, THostModule* module, const String& fileName)
    : FIDE(ide), FModule(module), FFileName(fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError(Format(RtlConsts::SFOpenError, {fileName}));
  std::ostringstream text;
  text << in.rdbuf();
  // If this throws, the destructor does not run, so ReadForm has to free its own half-read form.
  ReadForm(text.str());
  FDesigner = new THostDesigner(this);
}

THostFormEditor::THostFormEditor(TIDEModules* ide, THostModule* module, const String& fileName,
                                 const String& text)
    : FIDE(ide), FModule(module), FFileName(fileName) {
  // The text comes from the caller and no file is opened; the file name is just kept.
  ReadForm(text);
  FDesigner = new THostDesigner(this);
}

THostFormEditor::~THostFormEditor() {
  // Others may still hold the designer through its interface, so it must lose its link to the
  // editor before the editor is gone.
  if (FDesigner) FDesigner->Detach();
  delete FPopup;
  if (FRoot) {
    // Deleting the form removes its components, and each removal would be reported to this editor
    // while it is being destroyed. The reporter is therefore taken away first.
    FRoot->SetReporter(nullptr);
    delete FRoot;
  }
}

HRESULT THostFormEditor::QueryInterface(const TGUID& iid, void** obj) {
  *obj = nullptr;
  // The IDE's version decides which native interface is offered: version 5 answers to
  // INTAFormEditor50, any other to INTAFormEditor60. After Detach there is no IDE to ask, and 6 is
  // assumed.
  const int version = FIDE ? FIDE->GetVersion() : 6;
  if (iid == ToolsAPI::IID_INTAFormEditor60 || iid == ToolsAPI::IID_INTAFormEditor50) {
    const TGUID own =
        version == 5 ? ToolsAPI::IID_INTAFormEditor50 : ToolsAPI::IID_INTAFormEditor60;
    if (iid != own) return E_NOINTERFACE;
    *obj = static_cast<INTAFormEditor*>(this);
    // This pointer is handed out without the query helpers, so the caller's reference has to be
    // counted here.
    AddRef();
    return S_OK;
  }
  if (QMQueryInterfaces<IOTAFormEditor>(this, iid, obj)) return S_OK;
  return inherited::QueryInterface(iid, obj);
}

void THostFormEditor::ReadForm(const String& text) {
  // The text is read by the component stream's own reader; the form's own class and the event
  // bindings (which bind no code) are then taken out of what it made, so that the design form
  // reads the rest.
  class TReadCopy : public TFormStreamCopy {
   public:
    explicit TReadCopy(THostFormEditor& editor) : FEditor(editor) {}

   protected:
    String RootClass(const String& className) override {
      FEditor.FRootClassName = className;
      return className;
    }
    bool TakeIdent(const String& component, const String& property,
                   const String& ident) override {
      if (!IsEventBinding(component, property, ident)) return false;
      FEditor.FEvents.push_back({component, property, ident});
      std::vector<String>& methods = FEditor.FMethods;
      if (std::none_of(methods.begin(), methods.end(),
                       [&](const String& m) { return SameText(m, ident); }))
        methods.push_back(ident);
      return true;
    }

   private:
    THostFormEditor& FEditor;
  };
  TStringStream input(text);
  TStringStream binary;
  Classes::ObjectTextToBinary(&input, &binary);
  TStringStream stripped(TReadCopy(*this).Run(binary.GetDataString()));
  auto* root = new TDesignForm(nullptr);
  try {
    stripped.ReadComponent(root);
  } catch (...) {
    delete root;
    throw;
  }
  FRoot = root;
  FRoot->SetReporter(this);
}

int THostFormEditor::AddNotifier(const IntfPtr<IOTANotifier>& notifier) {
  // After Detach there is no module, and nothing more can be registered.
  if (!notifier || !FModule) return -1;
  FNotifiers.push_back(notifier);
  return static_cast<int>(FNotifiers.size()) - 1;
}

void THostFormEditor::RemoveNotifier(int index) {
  if (index < 0 || index >= static_cast<int>(FNotifiers.size())) return;
  // The slot is emptied but stays in the list, so the indexes given to other notifiers keep their
  // meaning.
  IntfPtr<IOTANotifier> gone = std::move(FNotifiers[static_cast<std::size_t>(index)]);
}

IntfPtr<IOTAModule> THostFormEditor::GetModule() {
  return FModule ? IntfPtr<IOTAModule>(FModule) : IntfPtr<IOTAModule>();
}

bool THostFormEditor::MarkModified() {
  // Set before the module is told, so that the flag is already right if the module asks.
  FModified = true;
  if (FModule) FModule->NotifyModified();
  return true;
}

void THostFormEditor::Show() {
  if (FIDE && FModule) FIDE->ShowDesigner(FModule);
}

// Only the form and the components it owns directly count. The pointer is compared before it is
// followed, so a stale one may be passed in; a component already being destroyed counts as gone.
bool THostFormEditor::IsOnForm(const TComponent* component) const {
  if (!FRoot || !component) return false;
  if (component == FRoot) return true;
  for (int i = 0; i < FRoot->GetComponentCount(); ++i)
    if (FRoot->GetComponent(i) == component)
      return !component->GetComponentState().Contains(csDestroying);
  return false;
}

IntfPtr<IOTAComponent> THostFormEditor::Wrap(TComponent* component) {
  if (!IsOnForm(component)) return nullptr;
  // A new wrapper is made on each call, so two wrappers of one component are different objects;
  // compare their handles to see whether they mean the same component.
  return IntfPtr<IOTAComponent>(new THostComponent(this, component));
}

IntfPtr<IOTAComponent> THostFormEditor::GetRootComponent() {
  return Wrap(FRoot);
}

IntfPtr<IOTAComponent> THostFormEditor::FindComponent(const String& name) {
  if (!FRoot || name.empty()) return nullptr;
  if (SameText(FRoot->GetName(), name)) return Wrap(FRoot);
  return Wrap(FRoot->FindComponent(name));
}

IntfPtr<IOTAComponent> THostFormEditor::GetComponentFromHandle(TOTAHandle componentHandle) {
  // The handle is compared only, never followed, until it is known to be on the form.
  if (!FRoot || !componentHandle) return nullptr;
  if (componentHandle == static_cast<void*>(FRoot)) return Wrap(FRoot);
  for (int i = 0; i < FRoot->GetComponentCount(); ++i)
    if (static_cast<void*>(FRoot->GetComponent(i)) == componentHandle)
      return Wrap(FRoot->GetComponent(i));
  return nullptr;
}

IntfPtr<IOTAComponent> THostFormEditor::GetSelComponent(int index) {
  // The selection holds plain pointers, so the index is checked here and the component once more
  // in Wrap.
  if (index < 0 || index >= GetSelCount()) return nullptr;
  return Wrap(FSelection[static_cast<std::size_t>(index)]);
}

IntfPtr<IOTAComponent> THostFormEditor::GetCreateParent() {
  // The first selected window control that accepts children wins: with a label and then a panel
  // selected, it is the panel. Otherwise the form is the parent.
  for (TComponent* c : FSelection)
    if (auto* control = dynamic_cast<TWinControl*>(c))
      if (control->GetControlStyle().Contains(csAcceptsControls)) return Wrap(control);
  return Wrap(FRoot);
}

IntfPtr<IOTAComponent> THostFormEditor::CreateComponent(const IntfPtr<IOTAComponent>& container,
                                                       const String& typeName, int x, int y,
                                                       int w, int h) {
  TClass cls = Classes::GetClass(typeName);
  if (!cls || !FRoot) return nullptr;
  TComponent* parent = nullptr;
  // Without a container the new component goes where the selection suggests.
  IntfPtr<IOTAComponent> where = container ? container : GetCreateParent();
  IntfPtr<INTAComponent> native;
  // The container is known only by its interface, so its native side is asked for the real
  // component. If it has none, the parent stays null and NewComponent uses the form.
  if (where && Supports(where, native)) parent = native->GetComponent();
  return Wrap(NewComponent(cls, parent, x, y, w, h));
}

TComponent* THostFormEditor::NewComponent(TClass componentClass, TComponent* parent, int left,
                                          int top, int width, int height) {
  if (!FRoot || !componentClass || !componentClass->InheritsFrom(TComponent::StaticClass()))
    return nullptr;
  // The form is made the owner, which is what lets IsOnForm find the component and frees it with
  // the form.
  TObject* made = componentClass->NewInstance(FRoot);
  auto* component = dynamic_cast<TComponent*>(made);
  if (!component) {
    delete made;
    return nullptr;
  }
  String base = componentClass->Name;
  // The leading T is dropped for the name, so a TButton is named from "Button" and becomes Button1
  // if that is free.
  if (base.size() > 1 && (base[0] == 'T' || base[0] == 't')) base.erase(0, 1);
  try {
    component->SetName(UniqueName(base));
    if (auto* control = dynamic_cast<TControl*>(component)) {
      auto* container = dynamic_cast<TWinControl*>(parent);
      // A parent that is missing, is not a window control or is on another form is replaced by the
      // form itself.
      if (!container || !IsOnForm(container)) container = FRoot;
      control->SetParent(container);
      // A negative width or height keeps the control's own default size; left and top are taken as
      // given, even if negative.
      control->SetBounds(left, top, width < 0 ? control->GetWidth() : width,
                         height < 0 ? control->GetHeight() : height);
    }
  } catch (...) {
    // A failure while naming or placing leaves nothing behind: deleting the component also takes
    // it off the form.
    delete component;
    throw;
  }
  MarkModified();
  return component;
}

String THostFormEditor::UniqueName(const String& base) const {
  // Counting starts at 1 each time, so gaps are filled: with Button1 and Button3 on the form,
  // "Button" gives Button2.
  for (int n = 1;; ++n) {
    const String candidate = base + IntToStr(n);
    bool used = FRoot && SameText(FRoot->GetName(), candidate);
    if (FRoot && !used) used = FRoot->FindComponent(candidate) != nullptr;
    if (!used) return candidate;
  }
}

void THostFormEditor::GetFormResource(const IntfPtr<IStream>& stream) {
  if (!stream || !FRoot) return;
  TMemoryStream data;
  // The component writer needs a TStream, so the form goes to memory first and is passed to the
  // caller's stream in a single write.
  GetFormResource(&data);
  ULONG done = 0;
  stream->Write(data.GetMemory(), static_cast<ULONG>(data.GetSize()), &done);
}

IntfPtr<IDesigner> THostFormEditor::GetFormDesigner() {
  // The designer is offered only while the form exists, so after Detach callers get null.
  return FRoot && FDesigner ? IntfPtr<IDesigner>(FDesigner.get()) : IntfPtr<IDesigner>();
}

void THostFormEditor::GetFormResource(TStream* stream) {
  if (!stream || !FRoot) return;
  stream->WriteComponent(FRoot);
}

void THostFormEditor::Select(TComponent* component, bool add) {
  // A component that is not on the form changes nothing, even when the selection was to be
  // replaced.
  if (!IsOnForm(component)) return;
  if (!add) FSelection.clear();
  // A component that is already selected keeps its place, so the selection holds no duplicates.
  if (std::find(FSelection.begin(), FSelection.end(), component) == FSelection.end())
    FSelection.push_back(component);
}

void THostFormEditor::SetSelection(const std::vector<TComponent*>& selection) {
  FSelection.clear();
  for (TComponent* c : selection)
    if (IsOnForm(c) && std::find(FSelection.begin(), FSelection.end(), c) == FSelection.end())
      FSelection.push_back(c);
}

// Changes the bindings alone; the list of method names is the designer's part in RenameMethod.
void THostFormEditor::RenameEventMethod(const String& curName, const String& newName) {
  for (TEventBinding& binding : FEvents)
    if (SameText(binding.Method, curName)) binding.Method = newName;
}

String THostFormEditor::GetFormText() const {
  if (!FRoot) return String();
  // The component stream's writer writes the form; the form's own class and its event bindings
  // (behind the other properties of their components) go into what it wrote, which the
  // stream's text writer then writes as text.
  class TWriteCopy : public TFormStreamCopy {
   public:
    explicit TWriteCopy(const THostFormEditor& editor)
        : FEditor(editor), FPlaced(editor.FEvents.size(), false) {}

   protected:
    String RootClass(const String&) override { return FEditor.FRootClassName; }
    void AddProperties(const String& component, TWriter& writer) override {
      if (component.empty()) return;
      for (std::size_t i = 0; i < FEditor.FEvents.size(); ++i) {
        const TEventBinding& binding = FEditor.FEvents[i];
        if (FPlaced[i] || !SameText(binding.Component, component)) continue;
        FPlaced[i] = true;
        writer.WriteStr(binding.Event);
        writer.WriteValue(vaIdent);
        writer.WriteStr(binding.Method);
      }
    }

   private:
    const THostFormEditor& FEditor;
    std::vector<bool> FPlaced;  // a binding goes to the first component of its name only
  };
  TMemoryStream written;
  written.WriteComponent(FRoot);
  TStringStream binary(TWriteCopy(*this).Run(
      String(reinterpret_cast<const char*>(written.GetMemory()),
             static_cast<std::size_t>(written.GetSize()))));
  TStringStream text;
  Classes::ObjectBinaryToText(&binary, &text);
  return text.GetDataString();
}

void THostFormEditor::SaveToFile(const String& fileName) {
  SettingsIO::WriteFileOrRaise(fileName, GetFormText());
  FModified = false;
}

TPopupMenu* THostFormEditor::MakePopupMenu() {
  // The editor owns the menu and makes a new one on each call, so a pointer returned earlier is no
  // longer valid.
  delete FPopup;
  FPopup = new TPopupMenu(nullptr);
  TIDEModel* ide = FIDE ? &FIDE->GetIDE() : nullptr;
  for (const TDesignerCommand& command : DesignerCommands) {
    // Owned by the menu, so the items are freed with it.
    auto* item = new TMenuItem(FPopup);
    item->SetName(command.Name);
    item->SetCaption(command.Caption);
    if (ide && String(command.Caption) != "-") {
      const String name = command.Name;
      // The name is captured by value because it is gone when the item is clicked. The IDE is
      // captured as a plain pointer and must outlive the menu.
      item->SetOnClick(TNotifyEvent([ide, name](TObject*) { ide->Print("ide: " + name); }));
    }
    FPopup->GetItems()->Add(item);
  }
  return FPopup;
}

void THostFormEditor::ComponentRenamed(TComponent* component, const String& oldName,
                                       const String& newName) {
  FModified = true;
  // Holds the editor while the module and the notifiers are called, since one of them may release
  // it.
  IntfPtr<THostFormEditor> keep(this);
  // Bindings refer to components by name and must follow the rename, or GetFormText would not find
  // their object. An empty old or new name leaves them as they are.
  for (TEventBinding& binding : FEvents)
    if (!oldName.empty() && !newName.empty() && SameText(binding.Component, oldName))
      binding.Component = newName;
  if (FModule) FModule->NotifyModified();
  ForEachFormNotifier([&](IOTAFormNotifier& n) {
    // This runs while the rename is still being validated, so a notifier should take the new name
    // from the argument; the component may still carry the old one.
    n.ComponentRenamed(static_cast<TOTAHandle>(component), oldName, newName);
  });
}

void THostFormEditor::ComponentRemoved(TComponent* component) {
  // Only the pointer's value is compared, as the component may already be partly destroyed.
  FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), component),
                   FSelection.end());
}

void THostFormEditor::ForEachFormNotifier(const std::function<void(IOTAFormNotifier&)>& visit) {
  // Notifiers added during a call wait for the next round, and the second test in the loop covers
  // a list emptied by Detach meanwhile.
  const std::size_t count = FNotifiers.size();
  for (std::size_t i = 0; i < count && i < FNotifiers.size(); ++i) {
    IntfPtr<IOTANotifier> n = FNotifiers[i];
    IntfPtr<IOTAFormNotifier> formNotifier;
    // The list holds general notifiers; those without the form interface are skipped here but
    // still hear Destroyed in Detach.
    if (n && Supports(n, formNotifier)) visit(*formNotifier);
  }
}

void THostFormEditor::NotifyFormActivated() {
  ForEachFormNotifier([](IOTAFormNotifier& n) { n.FormActivated(); });
}

void THostFormEditor::Detach() {
  // Read now because FIDE is cleared below. When quiet, the notifiers are released without being
  // told Destroyed.
  const bool quiet = FIDE && FIDE->IsQuiet();
  // Moved out first, so a notifier that calls RemoveNotifier from Destroyed finds an empty list
  // and cannot disturb the loop.
  std::vector<IntfPtr<IOTANotifier>> notifiers = std::move(FNotifiers);
  FNotifiers.clear();
  if (!quiet)
    for (auto& n : notifiers)
      if (n) n->Destroyed();
  while (!notifiers.empty()) notifiers.pop_back();
  // Cleared before the form goes, as its entries point to components that are about to be deleted.
  FSelection.clear();
  delete FPopup;
  FPopup = nullptr;
  if (FRoot) {
    FRoot->SetReporter(nullptr);
    delete FRoot;
    // With no root, IsOnForm refuses every component, so wrappers still held elsewhere answer as
    // empty. It also keeps the destructor from deleting the form again.
    FRoot = nullptr;
  }
  if (FDesigner) FDesigner->Detach();
  FModule = nullptr;
  FIDE = nullptr;
}
