// The shared data module: its components as its layout gives them, the favorites store it points
// at (opening nothing itself), and the alignment actions, which press the IDE's alignment
// palette buttons.
#include "core/QMDataModule.h"

#include "IDEForms.h"

#include "db/TinyDB.h"
#include "ideaccess/Qmiolib.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtPanels.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {
// Checks the shared data module as its layout builds it, then drives its alignment actions against
// a model of the IDE. Initialize publishes the module in the global dmQM, and the fixture's dm is
// a borrowed copy of that pointer, valid until Finalize. Executing an action clicks a speed button
// on the IDE's alignment palette, whose own handler prints a line that Printed returns. The tests
// therefore follow an action from the module to the palette and read the result there.
class QMDataModuleTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    QMDataModule::Initialize();
    ASSERT_NE(QMDataModule::dmQM, nullptr);
    dm = QMDataModule::dmQM;
  }
  void TearDown() override {
    // The module goes before the IDE model it was set up on, in the reverse order of SetUp.
    // GoogleTest runs TearDown even after the failed ASSERT in SetUp, so Finalize can be reached
    // with no module made.
    QMDataModule::Finalize();
    CoreFixture::TearDown();
  }
  TSpeedButton* PaletteButton(const String& name) const {
    // The cast is unchecked, so the palette and its Panel1 must still exist when this is called. A
    // missing child, or one that is not a speed button, comes back as null through the
    // dynamic_cast.
    TWinControl* panel =
        static_cast<TWinControl*>(IDE().GetAlignPalette()->FindComponent("Panel1"));
    return dynamic_cast<TSpeedButton*>(panel->FindChildControl(name));
  }
  TdmQM* dm = nullptr;
};

TEST_F(QMDataModuleTest, TheAlignActionsAndTheirMenuComeFromTheLayout) {
  EXPECT_EQ(dm->GetName(), "dmQM");
  EXPECT_EQ(dm->GetOwner(), Application);
  struct TRow {
    TAction* Action;
    const char* Caption;
    int Image;
  };
  // The rows follow the action list's order, which differs from the image order: the third action,
  // ActionHWinCenter, shows image 4.
  const TRow rows[] = {
      {dm->ActionLeft, "Align left edges", 5},
      {dm->ActionHCenter, "Align horizontal centers", 2},
      {dm->ActionHWinCenter, "Center horizontally in window", 4},
      {dm->ActionHSpace, "Space equally, horizontally", 3},
      {dm->ActionRight, "Align right edges", 6},
      {dm->ActionTop, "Align tops", 7},
      {dm->ActionVCenter, "Align vertical centers", 8},
      {dm->ActionVWinCenter, "Center vertically in window", 0},
      {dm->ActionVSpace, "Space equally, vertically", 9},
      {dm->ActionBottom, "Align bottoms", 1},
  };
  // The loop indexes ten entries on both sides, so another count has to end the test here.
  ASSERT_EQ(dm->ActionListAign->GetActionCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(dm->ActionListAign->GetAction(i), rows[i].Action);
    EXPECT_EQ(rows[i].Action->GetCaption(), rows[i].Caption);
    EXPECT_EQ(rows[i].Action->GetImageIndex(), rows[i].Image);
    // This ties the AlignCommands table to the action list by position, so an entry moved in one
    // must move in the other.
    EXPECT_EQ(rows[i].Action->GetName(), QMDataModule::AlignCommands[i].Action);
  }
  EXPECT_EQ(dm->ActionListAign->GetImages(), dm->imlAlign);
  EXPECT_EQ(dm->imlAlign->GetCount(), 10);
  EXPECT_EQ(dm->imlFavorites->GetCount(), 3);
  EXPECT_EQ(dm->imlFavorites2->GetCount(), 3);

  // The popup menu's items, from the top: component names and the actions they are bound to.
  const std::pair<const char*, TAction*> items[] = {
      {"Alignbottoms2", dm->ActionLeft},
      {"Alignrightedges1", dm->ActionRight},
      {"Aligntops1", dm->ActionTop},
      {"Alignbottoms1", dm->ActionBottom},
      {"N1", nullptr},
      {"Spaceequallyhorizontally1", dm->ActionHSpace},
      {"Spaceequallyvertically1", dm->ActionVSpace},
      {"Alignhorizontalcenters1", dm->ActionHCenter},
      {"Alignverticalcenters1", dm->ActionVCenter},
      {"Centerhorizontallyinwindow1", dm->ActionHWinCenter},
      {"Centerverticallyinwindow1", dm->ActionVWinCenter},
  };
  // Ten actions and one separator make the eleven items.
  TMenuItem* menu = dm->pmAlign->GetItems();
  ASSERT_EQ(menu->GetCount(), 11);
  EXPECT_EQ(dm->pmAlign->GetImages(), dm->imlAlign);
  for (int i = 0; i < 11; ++i) {
    TMenuItem* item = menu->GetItem(i);
    EXPECT_EQ(item->GetName(), items[i].first);
    // The binding decides what an item does, not its component name: Alignbottoms2 runs
    // ActionLeft.
    EXPECT_EQ(item->GetAction(), items[i].second) << items[i].first;
    // A bound item takes its caption and image from the action. The separator N1 has no action, so
    // it is checked as a line instead.
    if (items[i].second) {
      EXPECT_EQ(item->GetCaption(), items[i].second->GetCaption());
      EXPECT_EQ(item->GetImageIndex(), items[i].second->GetImageIndex());
    } else {
      EXPECT_TRUE(item->IsLine());
    }
  }
}

TEST_F(QMDataModuleTest, TheFavoritesComponentsPointAtTheStoreBesideTheLibraryAndOpenNothing) {
  EXPECT_EQ(dm->DbQm->GetFileName(), Qmiolib::GetDllPath() + "Favorites.dat");
  EXPECT_EQ(dm->DbQm->GetDatabaseName(), "DBFavorites");
  EXPECT_EQ(dm->DbQm->GetMediumType(), mtDisk);
  EXPECT_FALSE(dm->DbQm->GetConnected());
  EXPECT_EQ(dm->DbQm->GetSession(), dm->DbSession);
  EXPECT_TRUE(dm->DbSession->GetActive());
  EXPECT_TRUE(dm->DbSession->GetAutoSessionName());
  EXPECT_FALSE(dm->DbSession->GetKeepConnections());
  EXPECT_EQ(dm->DbSession->GetLockRetryCount(), 20);
  EXPECT_EQ(dm->DbSession->GetLockWaitTime(), 100);
  TTinyTable* table = dm->TblFavorites;
  EXPECT_FALSE(table->GetActive());
  EXPECT_EQ(table->GetDatabaseName(), "DBFavorites");
  EXPECT_EQ(table->GetTableName(), "TblFavorites");
  EXPECT_EQ(table->GetIndexName(), "IdxOrder");
  EXPECT_TRUE(table->GetFiltered());
  ASSERT_EQ(table->GetFieldDefs()->GetCount(), 5);
  EXPECT_EQ(table->GetFieldDefs()->GetItem(0)->GetDataType(), ftAutoInc);
  EXPECT_EQ(table->GetFieldDefs()->GetItem(3)->GetName(), "DisplayName");
  EXPECT_EQ(table->GetFieldDefs()->GetItem(3)->GetSize(), 256);
  ASSERT_EQ(table->GetIndexDefs()->GetCount(), 2);
  EXPECT_EQ(table->GetIndexDefs()->GetItem(1)->GetName(), "IdxOrder");
  // The filter index counts from 1, so 2 preselects the second entry, "Delphi files", and not the
  // project groups.
  EXPECT_EQ(dm->OpenDialog->GetFilterIndex(), 2);
  EXPECT_EQ(dm->OpenDialog->GetOptions(),
            (TOpenOptions{ofHideReadOnly, ofAllowMultiSelect, ofEnableSizing}));
  EXPECT_TRUE(dm->OpenDialog->GetFilter().starts_with(
      "Project Group file(*.bpg)|*.bpg|Delphi files(*.pas;*.bpg;*.dpr;*.dpk;*.dfm)|"));
  EXPECT_TRUE(dm->OpenDialog->GetFilter().ends_with("|Any file(*.*)|*.*"));

  // With a store beside the library, the table opens on it as its layout says.
  TAddinFiles files;
  const String store = files.Path("Favorites.dat");
  // Clears a store left by an earlier run. The result is ignored because usually there is none.
  std::remove(store.c_str());
  TinyDB::CreateDatabase(store);
  // Only the table is activated. The database has to connect on its behalf and disconnect again
  // when the table closes.
  table->SetActive(true);
  EXPECT_TRUE(table->GetActive());
  EXPECT_TRUE(dm->DbQm->GetConnected());
  table->SetActive(false);
  EXPECT_FALSE(dm->DbQm->GetConnected());  // connected for the table only
  std::remove(store.c_str());
}

TEST_F(QMDataModuleTest, EachAlignActionPressesItsPaletteButton) {
  for (const QMDataModule::TAlignCommand& command : QMDataModule::AlignCommands) {
    // A failed lookup stays null through the static_cast, so the next check still catches it.
    auto* action = static_cast<TAction*>(dm->FindComponent(command.Action));
    ASSERT_NE(action, nullptr) << command.Action;
    std::vector<TObject*> senders;
    TSpeedButton* button = PaletteButton(command.Button);
    ASSERT_NE(button, nullptr) << command.Button;
    // The IDE's handler is kept so that the wrapper can pass the click on to it. It must be put
    // back at the end of the round, because the wrapper refers to locals of this round only.
    TNotifyEvent ide = button->GetOnClick();
    button->SetOnClick([&](TObject* sender) {
      senders.push_back(sender);
      ide(sender);
    });
    action->Execute();
    // Comparing with a one-element list proves both that the button was clicked once and that the
    // sender is the button, not the action.
    EXPECT_EQ(senders, std::vector<TObject*>{button}) << command.Action;
    EXPECT_EQ(Printed().back(), String("ide: ") + command.Button);
    button->SetOnClick(ide);
  }
}

TEST_F(QMDataModuleTest, WithoutThePalettesButtonsAnAlignActionDoesNothing) {
  // A button without a click handler, then no button, then no palette.
  PaletteButton("bnLeft")->SetOnClick(nullptr);
  dm->ActionLeft->Execute();
  delete PaletteButton("bnTop");
  dm->ActionTop->Execute();
  // The palette has to go last, since PaletteButton looks its buttons up through it.
  delete IDE().GetAlignPalette();
  dm->ActionBottom->Execute();
  // The same case without an action in between, by calling the handler with a button name
  // directly.
  dm->AlignBtnClick("bnRight");
  EXPECT_EQ(Printed(), std::vector<String>{});
}

TEST_F(QMDataModuleTest, TheUnitMakesOneDataModuleAndFreesIt) {
  // A second call keeps the existing module, so dm from SetUp still matches.
  QMDataModule::Initialize();
  EXPECT_EQ(QMDataModule::dmQM, dm);
  // From here on dm points at a freed module and must not be used.
  QMDataModule::Finalize();
  EXPECT_EQ(QMDataModule::dmQM, nullptr);
  QMDataModule::Initialize();
  // Only non-null is checked, because a new module may get the old one's address.
  EXPECT_NE(QMDataModule::dmQM, nullptr);
}
}  // namespace
