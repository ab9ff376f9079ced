// The check group box: its caption check box enables and disables everything inside the box,
// nested containers included, from its layout on, and controls put into it follow it.
#include "core/QMCheckGroupBox.h"

#include "rtl/Classes.h"
#include "rtl/Filer.h"
#include "vcl/ExtPanels.h"
#include "vcl/Forms.h"
#include "vcl/Messages.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr const char* Layout = R"(object Form: TForm
  object Box: TQMCheckGroupBox
    Left = 8
    Top = 8
    Width = 200
    Height = 120
    Caption = 'Prefix'
    Checked = False
    OnCheckBoxClick = BoxCheckBoxClick
    object Edit1: TEdit
      Left = 8
      Top = 24
    end
    object Panel1: TPanel
      Left = 8
      Top = 56
      object Check1: TCheckBox
        Left = 4
        Top = 4
      end
    end
  end
end
)";

class TBoxForm : public TForm {
  QM_CLASS(TBoxForm, TForm)
 public:
  explicit TBoxForm(TComponent* owner) : TForm(owner) {}
  void BoxCheckBoxClick(TObject* sender) { Clicks.push_back(sender); }
  std::vector<TObject*> Clicks;
};

class QMCheckGroupBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QMCheckGroupBox::Initialize();
    Form = std::make_unique<TBoxForm>(Application);
    Classes::ReadComponentResText(Layout, Form.get());
    Box = dynamic_cast<TQMCheckGroupBox*>(Form->FindComponent("Box"));
    ASSERT_NE(Box, nullptr);
  }
  void TearDown() override {
    Form.reset();
    QMCheckGroupBox::Finalize();
  }
  TControl* Child(const char* name) const {
    return dynamic_cast<TControl*>(Form->FindComponent(name));
  }
  // Enabled of the box's controls, in order: Edit1, Panel1, Check1, the caption check box.
  std::vector<bool> States() const {
    return {Child("Edit1")->GetEnabled(), Child("Panel1")->GetEnabled(),
            Child("Check1")->GetEnabled(), Box->GetCheckBox()->GetEnabled()};
  }

  std::unique_ptr<TBoxForm> Form;
  TQMCheckGroupBox* Box = nullptr;
};

QM_DEFINE_CLASS(TBoxForm, QM_PUBLISHED_METHOD(TBoxForm, BoxCheckBoxClick))

TEST_F(QMCheckGroupBoxTest, LoadedUncheckedEverythingInsideIsDisabled) {
  EXPECT_FALSE(Box->GetChecked());
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true}));
  // The caption check box shows the caption and the state, over the caption.
  THackCheckBox* check = Box->GetCheckBox();
  EXPECT_EQ(check->GetParent(), Box);
  EXPECT_EQ(check->GetOwner(), Box);
  EXPECT_EQ(check->GetCaption(), "Prefix");
  EXPECT_FALSE(check->GetChecked());
  const int h = Box->GetCanvas()->TextHeight("Yy");
  EXPECT_EQ(check->GetBoundsRect(),
            (TRect{8, 0, 8 + Box->GetCanvas()->TextWidth("yy   Prefix"), h}));
  EXPECT_TRUE(Form->Clicks.empty());  // loading clicks nothing
}

TEST_F(QMCheckGroupBoxTest, TheCaptionCheckBoxEnablesAndDisablesTheBoxesControls) {
  // The user checks the caption: everything comes back, also a control disabled on its own.
  Box->GetCheckBox()->Perform(BM_CLICK);
  EXPECT_TRUE(Box->GetChecked());
  EXPECT_EQ(States(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(Form->Clicks, std::vector<TObject*>{Box->GetCheckBox()});

  Child("Edit1")->SetEnabled(false);
  Box->GetCheckBox()->Perform(BM_CLICK);
  EXPECT_FALSE(Box->GetChecked());
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false, true}));
  Box->SetChecked(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, true, true, true}));
  EXPECT_TRUE(Box->GetCheckBox()->GetChecked());

  // The same value again changes nothing.
  Child("Check1")->SetEnabled(false);
  Box->SetChecked(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(Form->Clicks.size(), 2u);  // the program's changes click nothing
}

TEST_F(QMCheckGroupBoxTest, AControlPutIntoTheBoxFollowsIt) {
  for (bool checked : {false, true}) {
    Box->SetChecked(checked);
    auto* edit = new TEdit(Form.get());
    edit->SetEnabled(!checked);
    edit->SetParent(Box);
    EXPECT_EQ(edit->GetEnabled(), checked);
  }
}

TEST_F(QMCheckGroupBoxTest, CaptionAndFrameRepaintTheCheckBox) {
  Box->SetCaption("Use prefixes");
  EXPECT_EQ(Box->GetCaption(), "Use prefixes");
  EXPECT_EQ(Box->GetCheckBox()->GetCaption(), "Use prefixes");
  EXPECT_EQ(Box->GetCheckBox()->GetWidth(), Box->GetCanvas()->TextWidth("yy   Use prefixes"));
  Box->SetFrameVisible(false);
  EXPECT_FALSE(Box->GetFrameVisible());
  // A new box: checked, with a frame, tab stop off.
  TQMCheckGroupBox fresh(nullptr);
  EXPECT_TRUE(fresh.GetChecked());
  EXPECT_TRUE(fresh.GetFrameVisible());
  EXPECT_FALSE(fresh.GetTabStop());
  EXPECT_TRUE(fresh.GetCheckBox()->GetChecked());
}
}  // namespace
