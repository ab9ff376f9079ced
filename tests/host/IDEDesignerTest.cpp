/*
 * Opens units in the IDE model and works on their form through two doors: the open tools form
 * editor with its component wrappers, and the native form designer reached from it. Both act on
 * the same components, so a change made through one is checked through the other or in the form's
 * text. The fixture opens a unit with a form and attaches a recorder, whose log shows which
 * renames were reported. Two tests stand outside the fixture because they need another IDE version
 * or a form file of their own. The saving tests write the form, close the module and open the unit
 * again from disk.
 */
#include "IDEDesigner.h"

#include "HostFixture.h"
#include "HostRecorder.h"
#include "IDEModules.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtPanels.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

using namespace SysUtils;

namespace {
class DesignerFixture : public testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use Form without
  // checking it. The recorder joins after the unit is open, so Log begins with what happens from
  // then on.
  void SetUp() override {
    THostModule* module = Host.OpenUnit();
    ASSERT_NE(module, nullptr);
    Form = module->GetFormEditor();
    ASSERT_NE(Form, nullptr);
    Recorder = new TRecorder(Log);
    ASSERT_EQ(Form->AddNotifier(IntfPtr<IOTANotifier>(Recorder.get())), 0);
  }
  // Form is first wrapped as an IOTAFormEditor and then cast to the native interface, the one that
  // hands out the designer.
  IntfPtr<IDesigner> Designer() {
    IntfPtr<INTAFormEditor> native = IntfCast<INTAFormEditor>(IntfPtr<IOTAFormEditor>(Form));
    return native->GetFormDesigner();
  }

  HostFixture Host;
  THostFormEditor* Form = nullptr;
  std::vector<String> Log;
  IntfPtr<TRecorder> Recorder;
};
}  // namespace

// The form is read from its file: its own class, its components, its event handlers.
TEST_F(DesignerFixture, TheFormIsReadFromItsFile) {
  IntfPtr<IOTAComponent> root = Form->GetRootComponent();
  EXPECT_EQ(root->GetComponentType(), "TForm1");
  EXPECT_EQ(root->GetComponentCount(), 1);
  // Component lookup ignores case, and it finds the form itself by name as well, as "form1" shows
  // below.
  IntfPtr<IOTAComponent> button = Form->FindComponent("BUTTON1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetComponentType(), "TButton");
  EXPECT_TRUE(button->IsTControl());
  // Property values travel through untyped addresses, so the variable must have the property's own
  // type: a String for Caption, an int for Left.
  String caption;
  EXPECT_TRUE(button->GetPropValueByName("Caption", &caption));
  EXPECT_EQ(caption, "Go");
  EXPECT_EQ(button->GetPropTypeByName("Caption"), tkLString);
  EXPECT_EQ(button->GetPropTypeByName("NoSuchProperty"), tkUnknown);
  EXPECT_FALSE(button->GetPropValueByName("NoSuchProperty", &caption));
  EXPECT_EQ(Form->FindComponent("form1")->GetComponentHandle(), root->GetComponentHandle());
  EXPECT_EQ(Form->GetComponentFromHandle(button->GetComponentHandle())->GetComponentType(),
            "TButton");
  // The address of a local string is no component's handle, and the answer is null.
  EXPECT_EQ(Form->GetComponentFromHandle(&caption), nullptr);
  EXPECT_EQ(Form->Methods(), (std::vector<String>{"Button1Click"}));
  // Reading reported nothing.
  EXPECT_TRUE(Log.empty());
  EXPECT_FALSE(Form->GetModified());
}

// UniqueName is base followed by the lowest number from 1 that no component carries, ignoring
// case.
TEST_F(DesignerFixture, UniqueNameTakesTheLowestFreeNumber) {
  TComponent* root = Form->GetRoot();
  for (const char* name : {"button2", "Label1", "Label3"}) {
    // The root is passed as the owner, which is what makes the label one of the form's components
    // and its name a taken one.
    auto* label = new TLabel(root);
    label->SetName(name);
  }
  // Button1 from the file and button2 are taken, which gives 3; Label1 and Label3 leave the gap at
  // 2. The form's own name counts too, hence Form2. The base keeps the case it was given in, and
  // an empty base yields the bare number.
  const std::pair<const char*, const char*> cases[] = {
      {"Button", "Button3"}, {"Label", "Label2"}, {"Edit", "Edit1"},
      {"Form", "Form2"},     {"LABEL", "LABEL2"}, {"", "1"},
  };
  IntfPtr<IDesigner> designer = Designer();
  for (const auto& [base, unique] : cases) EXPECT_EQ(designer->UniqueName(base), unique) << base;
}

// Every rename is reported inside the call that caused it; a new component with an empty old
// name, a deleted one with an empty new name.
TEST_F(DesignerFixture, RenamesAreReportedInsideTheRenamingCall) {
  IntfPtr<IOTAComponent> button = Form->FindComponent("Button1");
  bool inside = false;
  // The flag is read directly after SetPropByName returns, so a report that was queued for later
  // would leave it false.
  Recorder->OnRename = [&] { inside = true; };
  const String name = "OKButton";
  EXPECT_TRUE(button->SetPropByName("Name", &name));
  EXPECT_TRUE(inside);
  EXPECT_EQ(Log, (std::vector<String>{"renamed 'Button1' 'OKButton'"}));
  EXPECT_TRUE(Form->GetModified());

  Log.clear();
  // The rename above freed the name Button1, so the new button receives it again.
  IntfPtr<IOTAComponent> created =
      Form->CreateComponent(Form->GetRootComponent(), "TButton", 10, 20, 75, 25);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(Log, (std::vector<String>{"renamed '' 'Button1'"}));
  EXPECT_EQ(created->GetParent()->GetComponentType(), "TForm1");
  int left = 0;
  EXPECT_TRUE(created->GetPropValueByName("Left", &left));
  EXPECT_EQ(left, 10);
  EXPECT_EQ(Form->CreateComponent(nullptr, "TNoSuchClass", 0, 0, -1, -1), nullptr);

  Log.clear();
  EXPECT_TRUE(created->Delete());
  EXPECT_EQ(Log, (std::vector<String>{"renamed 'Button1' ''"}));
  // The wrapper outlives its component: it answers an empty type, and a second Delete returns
  // false instead of failing. The root cannot be deleted this way at all.
  EXPECT_EQ(created->GetComponentType(), "");  // it is gone
  EXPECT_FALSE(created->Delete());
  EXPECT_FALSE(Form->GetRootComponent()->Delete());

  // A duplicate name is refused and reported to no one.
  Log.clear();
  // The name is taken by the form itself, not by a sibling of the button.
  const String taken = "Form1";
  EXPECT_THROW(button->SetPropByName("Name", &taken), EComponentError);
  EXPECT_TRUE(Log.empty());
  // The class library's own SetName is reported too.
  Form->GetRoot()->FindComponent("OKButton")->SetName("Go");
  EXPECT_EQ(Log, (std::vector<String>{"renamed 'OKButton' 'Go'"}));
}

// The native form editor answers only its own IDE version's identifier.
TEST(IDEDesigner, TheNativeFormEditorAnswersItsVersionsIdentifier) {
  for (int version : {6, 5}) {
    HostFixture host(version);
    THostFormEditor* form = host.OpenUnit()->GetFormEditor();
    IntfPtr<IOTAFormEditor> intf(form);
    const TGUID own = version == 6 ? ToolsAPI::IID_INTAFormEditor60 : ToolsAPI::IID_INTAFormEditor50;
    const TGUID other = version == 6 ? ToolsAPI::IID_INTAFormEditor50 : ToolsAPI::IID_INTAFormEditor60;
    void* p = nullptr;
    EXPECT_EQ(intf->QueryInterface(own, &p), S_OK) << version;
    ASSERT_NE(p, nullptr);
    // A successful QueryInterface has already counted a reference for the caller, so the pointer
    // is adopted rather than wrapped as a new one.
    IntfPtr<INTAFormEditor> native = IntfPtr<INTAFormEditor>::Adopt(static_cast<INTAFormEditor*>(p));
    EXPECT_EQ(native->GetFormDesigner()->GetRoot(), form->GetRoot());
    // p still holds the pointer of the first query, so the null check below shows that a refused
    // query clears it.
    EXPECT_EQ(intf->QueryInterface(other, &p), E_NOINTERFACE) << version;
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(Supports<IOTAEditor>(intf));
  }
}

// The selection: components of the form in selection order; the create parent is a selected
// container, else the form.
TEST_F(DesignerFixture, TheSelectionHoldsComponentsInOrder) {
  IntfPtr<IDesigner> designer = Designer();
  auto* panel = new TPanel(Form->GetRoot());
  panel->SetName("Panel1");
  panel->SetParent(Form->GetRoot());
  EXPECT_EQ(Form->GetSelCount(), 0);
  EXPECT_EQ(Form->GetCreateParent()->GetComponentType(), "TForm1");
  // Select(false) starts the selection with the button and Select(true) adds the panel, so the
  // indices are 0 and 1, and index 2 answers null.
  Form->FindComponent("Button1")->Select(false);
  Form->FindComponent("Panel1")->Select(true);
  EXPECT_EQ(Form->GetSelCount(), 2);
  EXPECT_EQ(Form->GetSelComponent(1)->GetComponentType(), "TPanel");
  EXPECT_EQ(Form->GetSelComponent(2), nullptr);
  EXPECT_EQ(Form->GetCreateParent()->GetComponentType(), "TPanel");
  IntfPtr<IDesignerSelections> list = CreateSelectionList();
  designer->GetSelections(list);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->Get(0), Form->GetRoot()->FindComponent("Button1"));
  // Selecting null selects the form itself, so the count is 1 and not 0. The list filled earlier
  // is unaffected and restores both components below.
  designer->SelectComponent(nullptr);
  EXPECT_EQ(Form->GetSelCount(), 1);
  EXPECT_EQ(Form->GetSelComponent(0)->GetComponentType(), "TForm1");
  designer->SetSelections(list);
  EXPECT_EQ(Form->GetSelCount(), 2);
  delete panel;  // a deleted component leaves the selection
  EXPECT_EQ(Form->GetSelCount(), 1);
}

// Saving writes the form's own class and its event bindings back.
TEST_F(DesignerFixture, SavingKeepsTheFormsClassAndEvents) {
  IntfPtr<IDesigner> designer = Designer();
  designer->RenameMethod("Button1Click", "GoClick");
  const String text = Form->GetFormText();
  // rfind with position 0 can match at the very start only, so this tests how the text begins.
  EXPECT_EQ(text.rfind("object Form1: TForm1\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("    OnClick = GoClick\r\n  end\r\n"), String::npos) << text;
  Form->SaveToFile(Form->GetFileName());
  EXPECT_FALSE(Form->GetModified());
  // Read again, the form has the same components and handlers.
  THostModule* module = Form->GetHostModule();
  // Keeps a reference across Close, since module is a plain pointer and the call goes through it.
  IntfPtr<THostModule> held(module);
  ASSERT_TRUE(module->Close());
  // The form argument is false so that OpenUnit does not write its standard form over the saved
  // file; otherwise Button1Click would be back.
  THostFormEditor* again = Host.OpenUnit("Unit1", true, false)->GetFormEditor();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Methods(), (std::vector<String>{"GoClick"}));
  EXPECT_NE(again->FindComponent("Button1"), nullptr);
}

// The form designer answers with the form's components and methods.
TEST_F(DesignerFixture, TheDesignerListsTheFormsComponentsAndMethods) {
  IntfPtr<IDesigner> designer = Designer();
  EXPECT_EQ(designer->GetComponent("button1"), Form->GetRoot()->FindComponent("Button1"));
  EXPECT_EQ(designer->GetComponent("Form1"), Form->GetRoot());
  EXPECT_EQ(designer->GetComponent("Nothing"), nullptr);
  std::vector<String> names;
  // The listing leaves out the form, although GetComponent finds it by name.
  designer->GetComponentNames(nullptr, [&](const String& n) { names.push_back(n); });
  EXPECT_EQ(names, (std::vector<String>{"Button1"}));
  EXPECT_TRUE(designer->MethodExists("button1click"));
  // The returned method is empty, yet the name is registered and appears in the list below.
  EXPECT_TRUE(designer->CreateMethod("FormCreate", nullptr).IsEmpty());
  std::vector<String> methods;
  designer->GetMethods(nullptr, [&](const String& n) { methods.push_back(n); });
  EXPECT_EQ(methods, (std::vector<String>{"Button1Click", "FormCreate"}));
  EXPECT_EQ(designer->GetPrivateDirectory(), Host.Home.Path() + "/");
  TComponent* made = designer->CreateComponent(TLabel::StaticClass(), nullptr, 1, 2, -1, -1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), "Label1");
  EXPECT_TRUE(designer->IsComponentLinkable(made));
  // It has no owner and so belongs to no form, unlike the label made above.
  TComponent stranger(nullptr);
  EXPECT_FALSE(designer->IsComponentLinkable(&stranger));
}

// A form file is read as the component stream reads it, whatever the layout of its text: after a
// component is dropped and everything saved, the unit opens again with the form's own class, its
// components and its event handlers.
TEST(IDEDesigner, FormsOfAnyLayoutOpenAgainAfterASave) {
  // Methods are expected in the order the text first mentions them, once each: in the last case
  // FormCreate serves both OnCreate and OnEnter but is listed one time.
  struct TCase {
    const char* Text;
    std::vector<String> Methods;
    std::vector<String> Components;
  } cases[] = {
      {"object Form1: TForm1 end", {}, {}},
      {"object Form1:TForm1 Caption='A' object Button1:TButton OnClick=Button1Click end end",
       {"Button1Click"},
       {"Button1"}},
      {"object Form1\t:\tTForm1\nOnCreate =\n  FormCreate\nobject Button1: TButton\r\n"
       "OnClick = Button1Click OnEnter = FormCreate Caption = 'x'\rend\nend\n",
       {"FormCreate", "Button1Click"},
       {"Button1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    HostFixture host;
    // The form file must be there before the unit is opened, and OpenUnit is told not to write its
    // own.
    host.Home.File("Unit1.dfm", c.Text);
    THostModule* module = host.OpenUnit("Unit1", true, false);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->GetFormEditor(), nullptr);
    ASSERT_NE(module->GetFormEditor()->CreateComponent(nullptr, "TLabel", 1, 2, -1, -1), nullptr);
    host.Modules().SaveAll();
    const String saved = ReadWholeFile(host.Home / "Unit1.dfm");
    IntfPtr<THostModule> held(module);
    ASSERT_TRUE(module->Close());

    THostModule* again = host.OpenUnit("Unit1", true, false);
    ASSERT_NE(again, nullptr);
    THostFormEditor* form = again->GetFormEditor();
    ASSERT_NE(form, nullptr) << saved;
    EXPECT_EQ(form->GetRootComponent()->GetComponentType(), "TForm1");
    EXPECT_EQ(form->Methods(), c.Methods);
    for (const String& name : c.Components) EXPECT_NE(form->FindComponent(name), nullptr) << name;
    EXPECT_NE(form->FindComponent("Label1"), nullptr);
    // The form read back produces exactly the bytes that were saved, so a further save would not
    // alter the layout again.
    EXPECT_EQ(form->GetFormText(), saved);
  }
}
