// A dialog's layout, read from a text form file: every control class is known to the component
// stream reader, and what the layout sets reaches the controls through their published setters.
#include "vcl/Buttons.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

#include "rtl/Filer.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Root class of the layout. Its published methods are the handlers the layout names, and two of
// them count their calls so that a check can tell whether an event ran. The counters start at 0
// for each form, so a count covers only what happened to that one form.
class TLayoutForm : public TForm {
  QM_CLASS(TLayoutForm, TForm)
 public:
  explicit TLayoutForm(TComponent* owner) : TForm(owner) {}
  void ActionConfigExecute(TObject*) { ++configured; }
  void chkActiveClick(TObject*) { ++activeClicks; }
  // Empty on purpose: the layout gives it as OnDblClick of lvExperts, so the name must resolve to
  // a method, but no check double-clicks the list.
  void lvExpertsDblClick(TObject*) {}
  int configured = 0;
  int activeClicks = 0;

  // Looks a control up by its component name and casts it to the class the caller expects. EXPECT
  // records a failure without leaving the function, so a wrong name or class still returns null. A
  // missing name is reported twice, because casting null gives null again.
  template <class T>
  T* Find(const char* name) {
    TComponent* c = FindComponent(name);
    EXPECT_NE(c, nullptr) << name;
    auto* typed = dynamic_cast<T*>(c);
    EXPECT_NE(typed, nullptr) << name;
    return typed;
  }
};

}  // namespace

// The layout refers to handlers by name, so each name given there to OnExecute, OnClick or
// OnDblClick must be in this list. Rename a method and its entry here together with the text in
// Layout.
QM_DEFINE_CLASS(TLayoutForm, QM_PUBLISHED_METHOD(TLayoutForm, ActionConfigExecute),
                QM_PUBLISHED_METHOD(TLayoutForm, chkActiveClick),
                QM_PUBLISHED_METHOD(TLayoutForm, lvExpertsDblClick))

namespace {

// The order of the text is part of the test. ActivePage names a page that comes after it, and
// btnConfig names ActionConfig, which stands near the end, so such references can be resolved only
// once the later objects exist. ItemIndex and TabIndex likewise come before the lists they index,
// and btnOK gives just its Kind. The expected values in CheckLayout are taken from here, so change
// both together.
constexpr const char* Layout = R"(object FormConfig: TLayoutForm
  Left = 0
  Top = 0
  Width = 669
  Height = 566
  Caption = 'Quillmate Configuration'
  object pgcConfig: TPageControl
    Left = 8
    Top = 8
    Width = 645
    Height = 480
    ActivePage = tsExperts
    object tsExperts: TTabSheet
      Caption = 'Experts'
      object gbExperts: TGroupBox
        Left = 4
        Top = 4
        Width = 500
        Height = 400
        Caption = 'Experts'
        object lvExperts: TListView
          Left = 8
          Top = 16
          Width = 400
          Height = 300
          Checkboxes = True
          Columns = <
            item
              Caption = 'ExpertName'
              Width = 185
            end
            item
              Caption = 'ShortCut'
              Width = 148
            end
            item
              Caption = 'Category'
              Width = 123
            end>
          HideSelection = False
          ReadOnly = True
          RowSelect = True
          ViewStyle = vsReport
          OnDblClick = lvExpertsDblClick
        end
      end
      object btnConfig: TButton
        Left = 520
        Top = 20
        Action = ActionConfig
        Caption = 'Configure...'
      end
    end
    object tsIDE: TTabSheet
      Caption = 'IDE Enhancements'
      object pcIDE: TPageControl
        Align = alClient
      end
    end
  end
  object btnOK: TBitBtn
    Left = 400
    Top = 500
    Kind = bkOK
  end
  object chkActive: TCheckBox
    Left = 8
    Top = 500
    Caption = 'Active'
    Checked = True
    OnClick = chkActiveClick
  end
  object rbFile: TRadioButton
    Checked = True
    Caption = 'Current file'
  end
  object rbProject: TRadioButton
    Caption = 'Current project'
  end
  object cbTimeFormat: TComboBox
    ItemIndex = 1
    Items.Strings = (
      'yyyy:mm:dd hh:nn:ss'
      'hh:nn')
  end
  object memTemplate: TMemo
    Lines.Strings = (
      'first'
      'second')
  end
  object hkHotKey: THotKey
    HotKey = 16454
    InvalidKeys = [hcNone, hcShift]
    Modifiers = [hkAlt]
  end
  object lblName: TLabel
    Caption = 'Name:'
  end
  object edtName: TEdit
    Text = 'Unit1.cpp'
    MaxLength = 20
  end
  object tcFiles: TTabControl
    TabIndex = 1
    Tabs.Strings = (
      'a.cpp'
      'b.cpp')
  end
  object tvFavorites: TTreeView
    Indent = 19
    ReadOnly = True
    SortType = stText
  end
  object pnlBottom: TPanel
    Align = alBottom
    Height = 41
    BevelOuter = bvNone
    object Bevel1: TBevel
      Shape = bsFrame
    end
    object sbAlign: TSpeedButton
      Flat = True
      GroupIndex = 1
      Down = True
    end
  end
  object tbTools: TToolBar
    ShowCaptions = True
    object tbBack: TToolButton
      Caption = 'Back'
      Style = tbsCheck
    end
  end
  object stBar: TStatusBar
    Panels = <
      item
        Text = 'Ready'
        Width = 100
      end>
  end
  object ActionList1: TActionList
    object ActionConfig: TAction
      Caption = 'Config'
      OnExecute = ActionConfigExecute
    end
  end
end
)";

class LayoutFixture : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The control classes are left out of the list,
  // so a read succeeds only if the stream reader knows them without help from the test.
  static void SetUpTestSuite() {
    Classes::RegisterClasses({TLayoutForm::StaticClass(), TActionList::StaticClass(),
                              TAction::StaticClass()});
  }
  // Reads the text into a form that already exists, rather than having the reader create one. The
  // form has no owner; the caller's pointer frees it.
  static std::unique_ptr<TLayoutForm> Read(const String& text) {
    auto form = std::make_unique<TLayoutForm>(nullptr);
    Classes::ReadComponentResText(text, form.get());
    return form;
  }
};

// Works on a freshly read form only: it clicks a button, unchecks a box and adds tree nodes, and
// it expects counts that start at 0. It returns void because the ASSERT macros need that; a failed
// ASSERT leaves this function, not the calling test.
void CheckLayout(TLayoutForm& f) {
  auto* pages = f.Find<TPageControl>("pgcConfig");
  auto* experts = f.Find<TTabSheet>("tsExperts");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->GetPageCount(), 2);
  EXPECT_EQ(pages->GetActivePage(), experts);
  EXPECT_TRUE(experts->GetVisible());
  EXPECT_FALSE(f.Find<TTabSheet>("tsIDE")->GetVisible());
  // The tab texts come from the captions of the pages; the layout sets no Tabs for pgcConfig.
  EXPECT_EQ(pages->GetTabs()->GetText(), "Experts\r\nIDE Enhancements\r\n");
  // The page fills the page area: 4 pixels in, below the row of tabs (19) and 2 + 2 pixels.
  EXPECT_EQ(experts->GetBoundsRect(), (TRect{4, 23, 641, 476}));

  auto* list = f.Find<TListView>("lvExperts");
  ASSERT_EQ(list->GetColumns()->GetCount(), 3);
  EXPECT_EQ(list->GetColumn(0)->GetCaption(), "ExpertName");
  EXPECT_EQ(list->GetColumn(1)->GetWidth(), 148);
  EXPECT_TRUE(list->GetCheckboxes());
  EXPECT_EQ(list->GetViewStyle(), vsReport);
  // The nesting in the text gives the parent, while the name is still looked up on the form,
  // however deep the object lies.
  EXPECT_EQ(list->GetParent(), f.Find<TGroupBox>("gbExperts"));

  // The layout's own caption is kept; the action runs.
  auto* config = f.Find<TButton>("btnConfig");
  EXPECT_EQ(config->GetCaption(), "Configure...");
  EXPECT_EQ(config->GetAction(), f.FindComponent("ActionConfig"));
  config->Perform(BM_CLICK);
  EXPECT_EQ(f.configured, 1);

  auto* ok = f.Find<TBitBtn>("btnOK");
  // None of these three values is in the layout: they all follow from Kind = bkOK.
  EXPECT_EQ(ok->GetCaption(), "OK");
  EXPECT_EQ(ok->GetModalResult(), mrOk);
  EXPECT_TRUE(ok->GetDefault());

  // Checked by the layout without running OnClick; the handler runs afterwards.
  auto* active = f.Find<TCheckBox>("chkActive");
  EXPECT_TRUE(active->GetChecked());
  EXPECT_EQ(f.activeClicks, 0);
  active->SetChecked(false);
  EXPECT_EQ(f.activeClicks, 1);

  EXPECT_TRUE(f.Find<TRadioButton>("rbFile")->GetChecked());
  EXPECT_FALSE(f.Find<TRadioButton>("rbProject")->GetChecked());

  auto* combo = f.Find<TComboBox>("cbTimeFormat");
  EXPECT_EQ(combo->GetItems()->GetCount(), 2);
  // The index is read before the items, so it has to be kept until they arrive. Applied at once to
  // an empty list, 1 would be out of range and the combo would end with no item.
  EXPECT_EQ(combo->GetItemIndex(), 1);
  EXPECT_EQ(combo->GetText(), "hh:nn");

  EXPECT_EQ(f.Find<TMemo>("memTemplate")->GetText(), "first\r\nsecond\r\n");
  EXPECT_EQ(f.Find<THotKey>("hkHotKey")->GetHotKey(), 16454);  // Ctrl+F
  EXPECT_EQ(f.Find<THotKey>("hkHotKey")->GetModifiers(), THKModifiers{hkAlt});
  EXPECT_EQ(f.Find<TLabel>("lblName")->GetWidth(), 30);
  EXPECT_EQ(f.Find<TEdit>("edtName")->GetText(), "Unit1.cpp");
  EXPECT_EQ(f.Find<TEdit>("edtName")->GetMaxLength(), 20);

  auto* tabs = f.Find<TTabControl>("tcFiles");
  EXPECT_EQ(tabs->GetTabs()->GetCount(), 2);
  // As with the combo box, TabIndex = 1 is read before the two tabs that make it valid.
  EXPECT_EQ(tabs->GetTabIndex(), 1);

  auto* tree = f.Find<TTreeView>("tvFavorites");
  EXPECT_TRUE(tree->GetReadOnly());
  // Added as b, then a: with SortType = stText from the layout, a must still come first.
  tree->GetItems()->AddChild(nullptr, "b");
  tree->GetItems()->AddChild(nullptr, "a");
  EXPECT_EQ(tree->GetItems()->GetFirstNode()->GetText(), "a");

  auto* panel = f.Find<TPanel>("pnlBottom");
  EXPECT_EQ(panel->GetBevelOuter(), bvNone);
  // The layout gives no Top; alBottom alone puts the lower edge at the end of the client area.
  EXPECT_EQ(panel->GetTop() + panel->GetHeight(), f.GetClientHeight());
  EXPECT_EQ(f.Find<TBevel>("Bevel1")->GetShape(), bsFrame);
  EXPECT_TRUE(f.Find<TSpeedButton>("sbAlign")->GetDown());

  auto* bar = f.Find<TToolBar>("tbTools");
  ASSERT_EQ(bar->GetButtonCount(), 1);
  EXPECT_EQ(bar->GetButton(0)->GetStyle(), tbsCheck);

  auto* status = f.Find<TStatusBar>("stBar");
  ASSERT_EQ(status->GetPanels()->GetCount(), 1);
  EXPECT_EQ(status->GetPanels()->GetItem(0)->GetText(), "Ready");
}

TEST_F(LayoutFixture, ADialogLayoutSetsEveryControl) {
  std::unique_ptr<TLayoutForm> form = Read(Layout);
  SCOPED_TRACE("read from the layout");
  CheckLayout(*form);
}

// Sends the layout through a full round trip: text to form, form to text, text to a second form. A
// property that is lost or changed in writing makes a check on the copy fail, unless its default
// happens to be the expected value.
TEST_F(LayoutFixture, TheControlsWriteWhatTheyRead) {
  std::unique_ptr<TLayoutForm> original = Read(Layout);
  // Undo what the first check changes, so that both reads start alike.
  original->Find<TCheckBox>("chkActive")->SetClicksDisabled(true);
  const String text = Classes::ComponentToText(original.get());
  std::unique_ptr<TLayoutForm> copy = Read(text);
  // Puts the written text into each failure message, since it exists nowhere else.
  SCOPED_TRACE(text);
  CheckLayout(*copy);
}

}  // namespace
