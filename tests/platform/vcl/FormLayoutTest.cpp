// A form class with a layout: read from its text form file when it is made, fields bound by name,
// events bound to its published methods.
#include "vcl/Forms.h"

#include "rtl/Filer.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

#include <gtest/gtest.h>

#include <functional>

// A windowed control class for layouts (the standard controls live elsewhere).
class TLayoutBox : public TCustomControl {
  QM_CLASS(TLayoutBox, TCustomControl)
 public:
  explicit TLayoutBox(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(GetControlStyle() << csAcceptsControls);
  }
};

class TFormSample : public TForm {
  QM_CLASS(TFormSample, TForm)
 public:
  explicit TFormSample(TComponent* owner) : TForm(owner) {
    InitInheritedComponent({QM_FIELD(pnlTop), QM_FIELD(pnlClient), QM_FIELD(MainMenu1),
                            QM_FIELD(mnuOK), QM_FIELD(ActionOK), QM_FIELD(Timer1),
                            QM_FIELD(PopupMenu1)});
  }
  // OnDestroy is one of its own methods: it runs from here, while the whole form exists.
  ~TFormSample() override { BeforeDestruction(); }
  void FormCreate(TObject*) { Log.push_back("create " + String(pnlTop ? "bound" : "unbound")); }
  void FormDestroy(TObject*) {
    ++Destroyed;
    EXPECT_NE(pnlTop, nullptr);  // its fields are still there
  }
  static inline int Destroyed = 0;
  void ActionOKExecute(TObject*) { Log.push_back("ok"); }
  void Timer1Timer(TObject*) { Log.push_back("tick"); }

  TLayoutBox* pnlTop = nullptr;
  TLayoutBox* pnlClient = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* mnuOK = nullptr;
  TAction* ActionOK = nullptr;
  TTimer* Timer1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  std::vector<String> Log;
};

// A class whose layout lacks a component its fields expect, and one without layout.
class TFormMissing : public TForm {
  QM_CLASS(TFormMissing, TForm)
 public:
  explicit TFormMissing(TComponent* owner) : TForm(owner) {
    InitInheritedComponent({QM_FIELD(Timer1), QM_FIELD(pnlTop)});
  }
  TTimer* Timer1 = nullptr;
  TLayoutBox* pnlTop = nullptr;
};

class TFormWrongClass : public TForm {
  QM_CLASS(TFormWrongClass, TForm)
 public:
  explicit TFormWrongClass(TComponent* owner) : TForm(owner) { InitInheritedComponent({QM_FIELD(Timer1)}); }
  TLayoutBox* Timer1 = nullptr;  // the layout has a TTimer of that name
};

// A form class with OnDestroy bound to its own method and no BeforeDestruction.
class TFormMissingFree : public TForm {
  QM_CLASS(TFormMissingFree, TForm)
 public:
  explicit TFormMissingFree(TComponent* owner) : TForm(owner) {
    SetOnDestroy(TNotifyEvent(this, &TFormMissingFree::FormDestroy));
  }
  void FormDestroy(TObject*) { ADD_FAILURE() << "ran after the class was gone"; }
};

class TFormNoLayout : public TForm {
  QM_CLASS(TFormNoLayout, TForm)
 public:
  explicit TFormNoLayout(TComponent* owner) : TForm(owner) { InitInheritedComponent(); }
};

QM_DEFINE_CLASS(TLayoutBox)
QM_DEFINE_CLASS(TFormSample, QM_PUBLISHED_METHOD(TFormSample, FormCreate),
                QM_PUBLISHED_METHOD(TFormSample, FormDestroy),
                QM_PUBLISHED_METHOD(TFormSample, ActionOKExecute),
                QM_PUBLISHED_METHOD(TFormSample, Timer1Timer))
QM_DEFINE_CLASS(TFormMissing)
QM_DEFINE_CLASS(TFormWrongClass)
QM_DEFINE_CLASS(TFormNoLayout)
QM_DEFINE_CLASS(TFormMissingFree)

namespace {

constexpr const char* SampleLayout = R"(object FormSample: TFormSample
  Left = 200
  Top = 100
  BorderStyle = bsDialog
  Caption = 'Quillmate Configuration'
  ClientHeight = 535
  ClientWidth = 661
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Menu = MainMenu1
  OldCreateOrder = False
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 13
  object pnlTop: TLayoutBox
    Left = 0
    Top = 0
    Width = 100
    Height = 41
    Align = alTop
    Caption = 'Top'
    TabOrder = 0
  end
  object pnlClient: TLayoutBox
    Align = alClient
    PopupMenu = PopupMenu1
    TabOrder = 1
  end
  object MainMenu1: TMainMenu
    Images = ImageList1
    object mnuFile: TMenuItem
      Caption = '&File'
      object mnuOK: TMenuItem
        Action = ActionOK
      end
    end
  end
  object ActionList1: TActionList
    object ActionOK: TAction
      Caption = 'OK'
      ShortCut = 16463
      OnExecute = ActionOKExecute
    end
  end
  object Timer1: TTimer
    Interval = 100
    OnTimer = Timer1Timer
  end
  object PopupMenu1: TPopupMenu
  end
  object ImageList1: TImageList
  end
end
)";

class FormLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    Classes::RegisterClass(TLayoutBox::StaticClass());
    Forms::RegisterFormResource("TFormSample", SampleLayout);
    Forms::RegisterFormResource("TFormMissing", "object FormMissing: TFormMissing\n"
                                                "  object Timer1: TTimer\n  end\nend\n");
    Forms::RegisterFormResource("TFormWrongClass", "object FormWrongClass: TFormWrongClass\n"
                                                   "  object Timer1: TTimer\n  end\nend\n");
  }
  void TearDown() override {
    for (const char* name : {"TFormSample", "TFormMissing", "TFormWrongClass"})
      Forms::UnregisterFormResource(name);
  }
};

TEST_F(FormLayout, ReadsTheLayoutAndBindsFieldsAndEvents) {
  auto* form = new TFormSample(Application);
  EXPECT_EQ(form->GetName(), "FormSample");
  EXPECT_EQ(form->GetCaption(), "Quillmate Configuration");
  EXPECT_EQ(form->GetBorderStyle(), bsDialog);
  EXPECT_EQ(form->GetClientWidth(), 661);
  EXPECT_EQ(form->GetClientHeight(), 535);
  EXPECT_EQ(form->GetFont()->GetName(), "MS Sans Serif");
  EXPECT_EQ(form->Log, (std::vector<String>{"create bound"}));  // OnCreate after the binding
  ASSERT_NE(form->pnlTop, nullptr);
  ASSERT_NE(form->pnlClient, nullptr);
  EXPECT_EQ(form->pnlTop->GetParent(), form);
  // Aligned in the client area: the top box across it, the client box below.
  EXPECT_EQ(form->pnlTop->GetBoundsRect(), (TRect{0, 0, 661, 41}));
  EXPECT_EQ(form->pnlClient->GetBoundsRect(), (TRect{0, 41, 661, 535}));
  EXPECT_EQ(form->pnlTop->GetFont()->GetName(), "MS Sans Serif");  // the parent's font
  EXPECT_EQ(form->pnlClient->GetPopupMenu(), form->PopupMenu1);
  EXPECT_EQ(form->GetMenu(), form->MainMenu1);
  EXPECT_NE(form->MainMenu1->GetImages(), nullptr);
  // The menu item took its caption and shortcut from the action.
  EXPECT_EQ(form->mnuOK->GetCaption(), "OK");
  EXPECT_EQ(form->mnuOK->GetShortCut(), 16463);
  EXPECT_EQ(form->mnuOK->GetParent()->GetCaption(), "&File");

  form->Log.clear();
  form->mnuOK->Click();
  form->Show();
  EXPECT_TRUE(Application->IsShortCut(16463));
  Application->AdvanceClock(100);
  EXPECT_EQ(form->Log, (std::vector<String>{"ok", "ok", "tick"}));

  // A bound field is cleared when its component goes.
  delete form->Timer1;
  EXPECT_EQ(form->Timer1, nullptr);
  int destroyed = TFormSample::Destroyed;
  delete form;
  EXPECT_EQ(TFormSample::Destroyed, destroyed + 1);
}

// Without BeforeDestruction, ~TCustomForm runs OnDestroy for a handler of another object and
// skips one bound to the form itself (whose class is gone by then).
TEST_F(FormLayout, OnDestroyWithoutBeforeDestruction) {
  struct Watcher : TObject {
    int Seen = 0;
    void Destroyed(TObject*) { ++Seen; }
  } watcher;
  auto* other = new TForm(nullptr);
  other->SetOnDestroy(TNotifyEvent(&watcher, &Watcher::Destroyed));
  delete other;
  EXPECT_EQ(watcher.Seen, 1);
  auto* self = new TFormMissingFree(nullptr);
  delete self;  // its own handler is not called, and nothing breaks
}

TEST_F(FormLayout, ALayoutThatDoesNotFitItsClassIsRefused) {
  auto message = [](std::function<void()> make) -> String {
    try {
      make();
    } catch (const Exception& e) {
      return e.ClassName() + ": " + e.Message();
    }
    return "(no exception)";
  };
  int before = Application->GetComponentCount();
  EXPECT_EQ(message([] { new TFormMissing(Application); }), "EReadError: Component pnlTop not found");
  EXPECT_EQ(message([] { new TFormWrongClass(Application); }),
            "EReadError: Component Timer1 is not a TLayoutBox");
  EXPECT_EQ(message([] { new TFormNoLayout(Application); }),
            "EResNotFound: Resource TFormNoLayout not found");
  EXPECT_EQ(Application->GetComponentCount(), before);  // the half-made forms were freed
}

TEST_F(FormLayout, AFormWrittenOutReadsBackTheSame) {
  auto* form = new TFormSample(nullptr);
  String text = Classes::ComponentToText(form);
  delete form;
  Forms::RegisterFormResource("TFormSample", text);
  auto* again = new TFormSample(nullptr);
  EXPECT_EQ(again->GetClientWidth(), 661);
  EXPECT_EQ(again->mnuOK->GetAction(), again->ActionOK);
  EXPECT_EQ(again->pnlClient->GetBoundsRect(), (TRect{0, 41, 661, 535}));
  EXPECT_EQ(Classes::ComponentToText(again), text);
  delete again;
}

}  // namespace
