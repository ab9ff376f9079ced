/*
 * Builds the shared data module and turns its alignment actions into presses of the IDE's own
 * palette buttons. Constructing it reads the layout into the fields, lets DataModuleCreate set the
 * database file, and then loads the icons. When an action runs, its handler passes its name
 * through ButtonOf to AlignBtnClick, which finds the button and runs its click handler. Finalize
 * or the destructor, whichever comes first, clears dmQM.
 */
#include "core/QMDataModule.h"

#include "ideaccess/QMOTALib.h"

#include "db/TinyDB.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmiolib.h"
#include "vcl/ActnList.h"
#include "vcl/Buttons.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtPanels.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "win/Windows.h"

#include <memory>

QM_DEFINE_CLASS(TdmQM, QM_PUBLISHED_METHOD(TdmQM, DataModuleCreate),
                QM_PUBLISHED_METHOD(TdmQM, ActionLeftExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionHCenterExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionHWinCenterExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionHSpaceExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionRightExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionTopExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionVCenterExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionVWinCenterExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionVSpaceExecute),
                QM_PUBLISHED_METHOD(TdmQM, ActionBottomExecute))

namespace QMDataModule {
// Still null while the constructor runs, so code called during construction, such as
// DataModuleCreate, must use its own members and not dmQM.
TdmQM* dmQM = nullptr;
}  // namespace QMDataModule

namespace {
// The icon resource of the library (the module that defines the data module's class).
void AddPicture(TImageList* list, const char* resource) {
  TIcon icon;
  HICON handle = Windows::LoadIcon(Windows::FindClassHInstance(TdmQM::StaticClass()), resource);
  // A missing icon ends the construction: the exception leaves the constructor, Initialize never
  // reaches its assignment, and dmQM stays null.
  if (!handle) throw EResNotFound(String("Resource ") + resource + " not found");
  icon.SetHandle(handle);
  list->AddIcon(&icon);
}
}  // namespace

TdmQM::TdmQM(TComponent* owner) : TDataModule(owner) {
  // Must come before any use of the fields: they are null until the layout is read, and
  // DataModuleCreate and the loops below dereference them.
  InitInheritedComponent({QM_FIELD(ActionListAign),
                          QM_FIELD(ActionLeft),
                          QM_FIELD(ActionHCenter),
                          QM_FIELD(ActionHWinCenter),
                          QM_FIELD(ActionHSpace),
                          QM_FIELD(ActionRight),
                          QM_FIELD(ActionTop),
                          QM_FIELD(ActionVCenter),
                          QM_FIELD(ActionVWinCenter),
                          QM_FIELD(ActionVSpace),
                          QM_FIELD(ActionBottom),
                          QM_FIELD(imlAlign),
                          QM_FIELD(pmAlign),
                          QM_FIELD(Alignbottoms2),
                          QM_FIELD(Alignrightedges1),
                          QM_FIELD(Aligntops1),
                          QM_FIELD(Alignbottoms1),
                          QM_FIELD(N1),
                          QM_FIELD(Spaceequallyhorizontally1),
                          QM_FIELD(Spaceequallyvertically1),
                          QM_FIELD(Alignhorizontalcenters1),
                          QM_FIELD(Alignverticalcenters1),
                          QM_FIELD(Centerhorizontallyinwindow1),
                          QM_FIELD(Centerverticallyinwindow1),
                          QM_FIELD(TblFavorites),
                          QM_FIELD(DbSession),
                          QM_FIELD(DbQm),
                          QM_FIELD(OpenDialog),
                          QM_FIELD(imlFavorites2),
                          QM_FIELD(imlFavorites)});
  // The order of adding decides the image index: in a list that starts empty, ALIGN3, fourth in
  // the array, becomes image 3.
  for (const char* picture : QMDataModule::AlignPictures) AddPicture(imlAlign, picture);
  for (TImageList* list : {imlFavorites2, imlFavorites})
    for (const char* picture : QMDataModule::FavoritesPictures) AddPicture(list, picture);
}

TdmQM::~TdmQM() {
  // The application owns the module and may free it before Finalize runs; clearing the pointer
  // keeps Finalize from deleting it a second time.
  if (QMDataModule::dmQM == this) QMDataModule::dmQM = nullptr;
}

void TdmQM::DataModuleCreate(TObject*) {
  // The parts are joined without a separator, so GetDllPath has to supply the trailing one.
  DbQm->SetFileName(Qmiolib::GetDllPath() + QMDataModule::FavoritesFileName);
}

void TdmQM::AlignBtnClick(const String& buttonName) {
  // Looked up at each press and not kept, so no pointer outlives a button the IDE has freed.
  TSpeedButton* button = QMOTALib::GetAlignBtnByName(buttonName);
  if (!button) return;
  TNotifyEvent onClick = button->GetOnClick();
  if (onClick) onClick(button);
}

void TdmQM::ActionLeftExecute(TObject*) {
  // The name is fixed here and not taken from the sender, so whatever triggers the action,
  // ActionLeft leads to bnLeft.
  AlignBtnClick(QMDataModule::ButtonOf("ActionLeft"));
}
void TdmQM::ActionHCenterExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionHCenter"));
}
void TdmQM::ActionHWinCenterExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionHWinCenter"));
}
void TdmQM::ActionHSpaceExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionHSpace"));
}
void TdmQM::ActionRightExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionRight"));
}
void TdmQM::ActionTopExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionTop"));
}
void TdmQM::ActionVCenterExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionVCenter"));
}
void TdmQM::ActionVWinCenterExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionVWinCenter"));
}
void TdmQM::ActionVSpaceExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionVSpace"));
}
void TdmQM::ActionBottomExecute(TObject*) {
  AlignBtnClick(QMDataModule::ButtonOf("ActionBottom"));
}

namespace QMDataModule {
const char* ButtonOf(const String& actionName) {
  // The result points at a literal, so it stays valid for the whole run and must not be freed.
  for (const TAlignCommand& command : AlignCommands)
    if (actionName == command.Action) return command.Button;
  return "";
}

void Initialize() {
  if (!dmQM) dmQM = new TdmQM(Application);
}

void Finalize() {
  // The pointer is null before the destructor runs, so the test there finds nothing left to clear.
  delete std::exchange(dmQM, nullptr);
}
}  // namespace QMDataModule
