// Unit QMDataModule: the shared data module TdmQM and its one instance dmQM, which holds the
// non-visual components several features share: ten alignment actions with their image list and
// popup menu (the form designer enhancement's fast-align submenu), and the favorites store's
// database components, a file open dialog and image lists (the favorites expert and dialogs).
//
// The layout is the resource "TDMQM". The database components point at "Favorites.dat" in the
// library's folder; nothing is opened here: the favorites expert opens its table when it needs
// it, and the add-in never creates the file.
#pragma once

#include "rtl/System.h"
#include "vcl/Forms.h"

class TAction;
class TActionList;
class TImageList;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TTinyDatabase;
class TTinySession;
class TTinyTable;

class TdmQM : public TDataModule {
  QM_CLASS(TdmQM, TDataModule)
 public:
  // Reads the layout "TDMQM" (its creation handler runs at the end), then gives the image lists
  // their pictures (QMDataModule::AlignPictures, FavoritesPictures).
  explicit TdmQM(TComponent* owner);
  // Clears dmQM when it is this one.
  ~TdmQM() override;

  // Presses the alignment palette's speed button of that component name, exactly as the user
  // clicks it: its click handler runs with the button as the sender, and the IDE aligns what is
  // selected in the form designer. Nothing happens when the palette, its button or the button's
  // click handler is missing.
  void AlignBtnClick(const String& buttonName);
  // Points the database at "Favorites.dat" in the library's folder, whatever file the layout
  // names. Opens nothing.
  void DataModuleCreate(TObject* sender);

  // Each presses its palette button (QMDataModule::AlignCommands).
  void ActionLeftExecute(TObject* sender);
  void ActionHCenterExecute(TObject* sender);
  void ActionHWinCenterExecute(TObject* sender);
  void ActionHSpaceExecute(TObject* sender);
  void ActionRightExecute(TObject* sender);
  void ActionTopExecute(TObject* sender);
  void ActionVCenterExecute(TObject* sender);
  void ActionVWinCenterExecute(TObject* sender);
  void ActionVSpaceExecute(TObject* sender);
  void ActionBottomExecute(TObject* sender);

  TActionList* ActionListAign = nullptr;
  TAction* ActionLeft = nullptr;
  TAction* ActionHCenter = nullptr;
  TAction* ActionHWinCenter = nullptr;
  TAction* ActionHSpace = nullptr;
  TAction* ActionRight = nullptr;
  TAction* ActionTop = nullptr;
  TAction* ActionVCenter = nullptr;
  TAction* ActionVWinCenter = nullptr;
  TAction* ActionVSpace = nullptr;
  TAction* ActionBottom = nullptr;
  TImageList* imlAlign = nullptr;
  TPopupMenu* pmAlign = nullptr;
  TMenuItem* Alignbottoms2 = nullptr;
  TMenuItem* Alignrightedges1 = nullptr;
  TMenuItem* Aligntops1 = nullptr;
  TMenuItem* Alignbottoms1 = nullptr;
  TMenuItem* N1 = nullptr;
  TMenuItem* Spaceequallyhorizontally1 = nullptr;
  TMenuItem* Spaceequallyvertically1 = nullptr;
  TMenuItem* Alignhorizontalcenters1 = nullptr;
  TMenuItem* Alignverticalcenters1 = nullptr;
  TMenuItem* Centerhorizontallyinwindow1 = nullptr;
  TMenuItem* Centerverticallyinwindow1 = nullptr;
  TTinyTable* TblFavorites = nullptr;
  TTinySession* DbSession = nullptr;
  TTinyDatabase* DbQm = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TImageList* imlFavorites2 = nullptr;
  TImageList* imlFavorites = nullptr;
};

namespace QMDataModule {
// The favorites store, in the library's folder.
inline constexpr const char* FavoritesFileName = "Favorites.dat";

// The alignment actions and the palette button each presses.
struct TAlignCommand {
  const char* Action;
  const char* Button;
};
inline constexpr TAlignCommand AlignCommands[] = {
    {"ActionLeft", "bnLeft"},
    {"ActionHCenter", "bnHCenter"},
    {"ActionHWinCenter", "bnHWinCenter"},
    {"ActionHSpace", "bnHSpace"},
    {"ActionRight", "bnRight"},
    {"ActionTop", "bnTop"},
    {"ActionVCenter", "bnVCenter"},
    {"ActionVWinCenter", "bnVWinCenter"},
    {"ActionVSpace", "bnVSpace"},
    {"ActionBottom", "bnBottom"},
};

// The pictures of the image lists, icon resources of the library in image-index order: the
// alignment glyphs (imlAlign), and category, folder and file (imlFavorites, imlFavorites2). The
// model's image list keeps no pictures in a layout, so the data module adds them after reading
// it.
inline constexpr const char* AlignPictures[] = {"ALIGN0", "ALIGN1", "ALIGN2", "ALIGN3", "ALIGN4",
                                                "ALIGN5", "ALIGN6", "ALIGN7", "ALIGN8", "ALIGN9"};
inline constexpr const char* FavoritesPictures[] = {"FAVORITES0", "FAVORITES1", "FAVORITES2"};

// The palette button an alignment action presses; "" for a name not in AlignCommands.
const char* ButtonOf(const String& actionName);

// The one data module, between the unit's initialization and its finalization; null otherwise.
extern TdmQM* dmQM;

// The initialization creates dmQM, owned by the application; the finalization frees it.
void Initialize();
void Finalize();
}  // namespace QMDataModule
