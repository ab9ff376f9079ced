// The favorites expert's tests: the IDE model, the shared data module, and a favorites store of
// the test's own beside the runner (the favorites table opens "Favorites.dat" in the library's
// folder), with rows written straight into the table.
#pragma once

#include "core/QMDataModule.h"
#include "core/QMExperts.h"
#include "db/TinyDB.h"
#include "experts/Favorites/QMFavorites.h"
#include "host/HostFixture.h"
#include "rtl/SysUtils.h"
#include "src/core/CoreFixture.h"
#include "vcl/QMHostHooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

class FavoritesFixture : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    Store = Files.Path(QMDataModule::FavoritesFileName);
    std::remove(Store.c_str());
    TinyDB::CreateDatabase(Store);
    QMDataModule::Initialize();
    // The user: message boxes and input boxes are recorded and answered from the lists below.
    Hooks = std::make_unique<QMHostHooks::TScope>();
    QMHostHooks::Hooks().MessageBox = [this](const QMHostHooks::TMessageBoxRequest& request) {
      Messages.push_back(request.Text);
      return Confirm;
    };
    QMHostHooks::Hooks().InputQuery = [this](const String&, const String&, String& value,
                                             bool& answered) {
      answered = true;
      if (Inputs.empty()) return false;
      value = Inputs.front();
      Inputs.erase(Inputs.begin());
      return true;
    };
  }
  void TearDown() override {
    Experts.reset();
    Hooks.reset();
    QMDataModule::Finalize();
    std::remove(Store.c_str());
    CoreFixture::TearDown();
  }

  TTinyTable* Table() const { return QMDataModule::dmQM->TblFavorites; }
  // Appends a row and answers its ID; the table is left open and unfiltered.
  int AddRow(int parentID, const String& itemName, const String& displayName, TFavoriteType type) {
    TTinyTable* table = Table();
    table->Open();
    table->SetFiltered(false);
    table->Append();
    table->FieldByName("ParentID")->SetAsInteger(parentID);
    table->FieldByName("ItemName")->SetAsString(itemName);
    table->FieldByName("DisplayName")->SetAsString(displayName);
    table->FieldByName("ItemType")->SetAsInteger(static_cast<int>(type));
    table->Post();
    return table->FieldByName("ID")->GetAsInteger();
  }
  // "ParentID:DisplayName" of every row in ID order.
  std::vector<String> Rows() const {
    TTinyTable* table = Table();
    table->Open();
    table->SetFiltered(false);
    table->SetIndexName("ID");
    std::vector<String> rows;
    for (table->First(); !table->GetEof(); table->Next())
      rows.push_back(table->FieldByName("ParentID")->GetAsString() + ":" +
                     table->FieldByName("DisplayName")->GetAsString());
    table->SetIndexName("IdxOrder");
    return rows;
  }

  // A registered expert, as its unit registers it.
  TQMFavorExpert* NewExpert() {
    auto* expert = new TQMFavorExpert;
    QMExpert::RegisterQMExpert(IntfPtr<IInterface>(static_cast<IQMEWizard*>(expert)));
    return expert;
  }
  // The experts manager, which loads the registered experts.
  void Start() { Experts = IntfPtr<IOTAWizard>(new TQMExperts); }
  TStringList* ShortCuts() const {
    return QMExperts::GlobalExperts->GetActionManager()->GetShortCuts();
  }

  TAddinFiles Files;
  String Store;
  TTempFolder Folder;
  IntfPtr<IOTAWizard> Experts;
  std::unique_ptr<QMHostHooks::TScope> Hooks;
  std::vector<String> Messages;
  std::vector<String> Inputs;
  int Confirm = IDOK;
};
