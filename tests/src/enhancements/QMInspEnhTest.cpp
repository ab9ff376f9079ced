// The object inspector enhancement: its items in the inspector's popup menu as the settings
// load and as the configuration dialog is confirmed, their shortcut-table lines, and the IDE
// without an object inspector or without one of the actions.
#include "enhancements/ObjInsp/QMInspEnh.h"

#include "IDEForms.h"
#include "core/QMExperts.h"
#include "core/QMUILib.h"
#include "enhancements/ObjInsp/QMInspEnhCfg.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
constexpr const char* IDEItems = "StayOnTopItem HideItem HelpItem";

class QMInspEnhTest : public CoreFixture {
 protected:
  void TearDown() override {
    Experts.reset();
    CoreFixture::TearDown();
  }
  // The stored switches, as the configuration dialog left them at an earlier session.
  void Stored(bool edit, bool undo) {
    TRegIniFile ini(QMExpert::GetQMRegPath());
    ini.WriteBool(QMInspEnh::RegSection, QMInspEnh::EditMenuValue, edit);
    ini.WriteBool(QMInspEnh::RegSection, QMInspEnh::UndoMenuValue, undo);
  }
  // Registers the enhancement and starts the experts manager, which loads its settings.
  void Start() {
    Enh = new TQMInspEnhExpert;
    QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(Enh)));
    Experts = IntfPtr<IOTAWizard>(new TQMExperts);
  }
  // The configuration dialog confirmed with these boxes on its page.
  void Confirm(bool edit, bool undo) {
    auto sheet = std::make_unique<TComponent>(nullptr);
    auto* page = static_cast<TFormInspCfg*>(Enh->GetConfigPage(sheet.get()));
    page->SetAddEditMenu(edit);
    page->SetAddUndoMenu(undo);
    Enh->SaveSettings();
  }
  TPopupMenu* Popup() const {
    return static_cast<TPopupMenu*>(IDE().GetPropertyInspector()->FindComponent("LocalPopupMenu"));
  }
  // The popup's top level: item names, "-" for a separator.
  String Layout() const {
    String text;
    TMenuItem* items = Popup()->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
      TMenuItem* item = items->GetItem(i);
      if (!text.empty()) text += ' ';
      text += item->IsLine() ? String("-") : item->GetName();
    }
    return text;
  }
  // The shortcut table's lines, joined by blanks.
  String Lines() const {
    TStringList* table = QMExperts::GlobalExperts->GetActionManager()->GetShortCuts();
    String text;
    for (int i = 0; i < table->GetCount(); ++i) text += (text.empty() ? "" : " ") + table->Get(i);
    return text;
  }
  TQMInspEnhExpert* Enh = nullptr;
  IntfPtr<IOTAWizard> Experts;
};

constexpr const char* EditLayout = "ecCutItem ecCopyItem ecPasteItem ecDeleteItem -";
constexpr const char* UndoLayout = "ecUndoItem ecRedoItem -";
constexpr const char* EditLines =
    "EditCutCommand=16472 EditCopyCommand=16451 EditPasteCommand=16470 EditDeleteCommand=16430";
constexpr const char* UndoLines = "EditUndoCommand=16474 EditRedoCommand=24666";

TEST_F(QMInspEnhTest, IdentityAndPage) {
  Start();
  EXPECT_EQ(Enh->GetIDString(), "Quillmate.InspectorEnh");
  EXPECT_EQ(Enh->GetName(), "InspectorEnhExpert");
  EXPECT_EQ(Enh->GetPageCaption(), "Object Inspector");
  EXPECT_EQ(Enh->GetRegPath(), QMExpert::GetQMRegPath() + "ObjInspectorEnh");
  EXPECT_FALSE(Enh->GetActive());
  Enh->SetActive(true);
  EXPECT_TRUE(Enh->GetActive());

  Stored(true, false);
  auto sheet = std::make_unique<TComponent>(nullptr);
  auto* page = static_cast<TFormInspCfg*>(Enh->GetConfigPage(sheet.get()));
  EXPECT_EQ(page->GetOwner(), sheet.get());
  EXPECT_EQ(Enh->GetPage(), page);
  EXPECT_EQ(page->ckbEditMenu->GetCaption(), "Install EditMenu to Property Inspector");
  EXPECT_EQ(page->ckbUndoMenu->GetCaption(), "Install Undo/Redo Menu to Property Inspector ");
  // The page shows the switches in force, not what the registry holds since.
  EXPECT_FALSE(page->GetAddEditMenu());
  EXPECT_FALSE(page->GetAddUndoMenu());
  sheet.reset();
  EXPECT_EQ(Enh->GetPage(), nullptr);
}

TEST_F(QMInspEnhTest, LoadingInstallsTheStoredGroups) {
  struct TCase {
    bool Edit;
    bool Undo;
    String Layout;
    String Lines;
  };
  const TCase cases[] = {
      {false, false, IDEItems, ""},
      {true, false, String(EditLayout) + " " + IDEItems, EditLines},
      {false, true, String(UndoLayout) + " " + IDEItems, UndoLines},
      {true, true, String(UndoLayout) + " " + EditLayout + " " + IDEItems,
       String(EditLines) + " " + UndoLines},
  };
  for (const TCase& c : cases) {
    RestartIDE(QM_IDE_VERSION);
    Stored(c.Edit, c.Undo);
    Start();
    EXPECT_EQ(Layout(), c.Layout) << c.Edit << c.Undo;
    EXPECT_EQ(Lines(), c.Lines) << c.Edit << c.Undo;
    EXPECT_EQ(Enh->GetInstallEditMenu(), c.Edit);
    EXPECT_EQ(Enh->GetInstallUndoMenu(), c.Undo);
    Experts.reset();
  }
}

TEST_F(QMInspEnhTest, ConfirmingInstallsAndRemovesTheGroups) {
  Start();
  struct TStep {
    bool Edit;
    bool Undo;
    String Layout;
    String Lines;
  };
  // Each confirmation in turn, with the popup and the table it leaves.
  const TStep steps[] = {
      {true, false, String(EditLayout) + " " + IDEItems, EditLines},
      // The same again installs nothing twice.
      {true, false, String(EditLayout) + " " + IDEItems, EditLines},
      {true, true, String(UndoLayout) + " " + EditLayout + " " + IDEItems,
       String(EditLines) + " " + UndoLines},
      // Removing takes each group's separator along.
      {false, false, IDEItems, ""},
      // Undo goes on top; the edit group behind Redo's separator.
      {false, true, String(UndoLayout) + " " + IDEItems, UndoLines},
      {true, true, String(UndoLayout) + " " + EditLayout + " " + IDEItems,
       String(UndoLines) + " " + EditLines},
      // Switching off and on again, group by group, leaves nothing behind.
      {true, false, String(EditLayout) + " " + IDEItems, EditLines},
      {true, true, String(UndoLayout) + " " + EditLayout + " " + IDEItems,
       String(EditLines) + " " + UndoLines},
      {false, true, String(UndoLayout) + " " + IDEItems, UndoLines},
      {false, false, IDEItems, ""},
  };
  for (const TStep& s : steps) {
    Confirm(s.Edit, s.Undo);
    EXPECT_EQ(Layout(), s.Layout) << s.Edit << s.Undo;
    EXPECT_EQ(Lines(), s.Lines) << s.Edit << s.Undo;
    TRegIniFile ini(QMExpert::GetQMRegPath());
    EXPECT_EQ(ini.ReadString(QMInspEnh::RegSection, QMInspEnh::EditMenuValue, ""),
              s.Edit ? "1" : "0");
    EXPECT_EQ(ini.ReadString(QMInspEnh::RegSection, QMInspEnh::UndoMenuValue, ""),
              s.Undo ? "1" : "0");
    EXPECT_EQ(ini.ReadString(QMInspEnh::RegSection, "Active", "absent"), "absent");
  }
}

TEST_F(QMInspEnhTest, ItemsAreTheIDEActions) {
  Stored(true, true);
  Start();
  TMenuItem* copy = Popup()->GetItems()->Find("Copy");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "ecCopyItem");
  EXPECT_EQ(copy->GetOwner(), Popup());
  EXPECT_EQ(copy->GetAction(), QMUILib::GetActionByName(IDE().GetActionList(), "EditCopyCommand"));
  copy->Click();
  EXPECT_EQ(Printed().back(), "ide: EditCopyCommand");
  // The separators carry no name.
  EXPECT_EQ(Popup()->GetItems()->GetItem(2)->GetName(), "");
  EXPECT_EQ(Popup()->GetItems()->GetItem(2)->GetOwner(), Popup());
}

TEST_F(QMInspEnhTest, AMissingActionLeavesItsItemUnbound) {
  QMUILib::GetActionByName(IDE().GetActionList(), "EditRedoCommand")->SetName("EditRedoGone");
  Stored(false, true);
  Start();
  EXPECT_EQ(Layout(), String(UndoLayout) + " " + IDEItems);
  TMenuItem* redo = Popup()->GetItems()->GetItem(1);
  EXPECT_EQ(redo->GetAction(), nullptr);
  EXPECT_EQ(redo->GetCaption(), "");
  EXPECT_EQ(Lines(), "EditUndoCommand=16474 EditRedoCommand=0");
  // An unbound item has no line of its own to take away: the table line stays.
  Confirm(false, false);
  EXPECT_EQ(Layout(), IDEItems);
  EXPECT_EQ(Lines(), "EditRedoCommand=0");
}

TEST_F(QMInspEnhTest, WithoutTheObjectInspectorNothingHappens) {
  IDE().GetPropertyInspector()->SetName("SomethingElse");
  Stored(true, true);
  Start();
  EXPECT_EQ(Enh->GetInspMenu(), nullptr);
  Confirm(false, true);
  Confirm(true, false);
  IDE().GetPropertyInspector()->SetName("PropertyInspector");
  EXPECT_EQ(Layout(), IDEItems);
  EXPECT_EQ(Lines(), "");
  EXPECT_TRUE(Enh->GetInstallEditMenu());
}
}  // namespace
