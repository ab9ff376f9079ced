#include "enhancements/FormDesigner/QMFormEnh.h"

#include "core/QMDataModule.h"
#include "core/QMSettings.h"
#include "enhancements/FormDesigner/QMFrmFormEnh.h"
#include "ideaccess/QMOTALib.h"
#include "ideaccess/Qmstrlib.h"
#include "ideaccess/dvOTA.h"
#include "ota/DesignIntf.h"
#include "ota/ToolsAPI.h"
#include "rtl/Classes.h"
#include "rtl/Registry.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"

#include <utility>

QM_DEFINE_CLASS(THookPopupList)
QM_DEFINE_CLASS(TQMFormEnhExpert)

void THookPopupList::Notify(void*, TListNotification) {}

TQMFormEnhExpert::TQMFormEnhExpert() {
  FActionList = new TActionList(nullptr);
  FCopyAction = new TAction(nullptr);
  FCopyAction->SetActionList(FActionList);
  FCopyAction->SetOnExecute(TNotifyEvent(this, &TQMFormEnhExpert::CopyCompName));
  FCopyAction->SetCaption(QMFormEnh::CopyCaption);
  FCopyAction->SetOnUpdate(TNotifyEvent(this, &TQMFormEnhExpert::UpdateCompName));

  TCustomActionList* ideList = TOTA::GetActionList();
  FIDEAction = new TAction(ideList);
  // The IDE's list owns this action and can free it before the enhancement goes, so the token is
  // kept beside the pointer and GetIDEAction consults it before handing the pointer out.
  FIDEActionAlive = FIDEAction->AliveToken();
  FIDEAction->SetCaption(QMFormEnh::CopyCaption);
  FIDEAction->SetCategory(QMFormEnh::ActionCategory);
  FIDEAction->SetOnExecute(TNotifyEvent(this, &TQMFormEnhExpert::CopyAndPasteComp));
  FIDEAction->SetShortCut(Menus::TextToShortCut(QMFormEnh::InitialShortCut));
  FIDEAction->SetActionList(ideList);

  InstallMenuHook();
}

TQMFormEnhExpert::~TQMFormEnhExpert() {
  // The hook goes first: from here on no menu loop can reach AddMenus and the copy action about to
  // be freed.
  UnInstallMenuHook();
  FCopyAction->SetActionList(nullptr);
  delete std::exchange(FCopyAction, nullptr);
  delete std::exchange(FActionList, nullptr);
  if (TAction* action = GetIDEAction()) delete action;
  FIDEAction = nullptr;
}

TAction* TQMFormEnhExpert::GetIDEAction() const {
  return FIDEActionAlive && *FIDEActionAlive ? FIDEAction : nullptr;
}

String TQMFormEnhExpert::GetRegPath() {
  return QMFormEnh::RegSection;
}

String TQMFormEnhExpert::GetIDString() {
  return String();
}

String TQMFormEnhExpert::GetName() {
  return String();
}

String TQMFormEnhExpert::GetPageCaption() {
  return QMFormEnh::PageCaption;
}

void TQMFormEnhExpert::LoadSettings() {
  String shortCut;
  {
    TQMSettingsReader ini(QMExpert::GetQMRegPath());
    FCopyCompName = ini.ReadBool(GetRegPath(), QMFormEnh::CopyCompNameValue, false);
    shortCut =
        ini.ReadString(GetRegPath(), QMFormEnh::CopyShortCutValue, QMFormEnh::DefaultCopyShortCut);
    FFastAlign = ini.ReadBool(GetRegPath(), QMFormEnh::FastAlignValue, false);
  }
  FCopyShortCut = Menus::TextToShortCut(shortCut);
  // SaveSettings writes none as the empty text; any other text that names no shortcut was not
  // written by it and reads as the default.
  if (FCopyShortCut == 0 && !shortCut.empty())
    FCopyShortCut = Menus::TextToShortCut(QMFormEnh::DefaultCopyShortCut);
  if (TAction* action = GetIDEAction()) action->SetShortCut(FCopyShortCut);
}

void TQMFormEnhExpert::SaveSettings() {
  // Without a living page (SaveSettings called outside the configuration dialog) the settings
  // stay as they are; the page of an earlier dialog is never read after it went.
  if (FPage) {
    FFastAlign = FPage->GetFastAlign();
    FCopyCompName = FPage->GetCopyCompName();
    FCopyShortCut = FPage->GetCopyShortCut();
  }
  if (TAction* action = GetIDEAction()) action->SetShortCut(FCopyShortCut);
  TRegIniFile ini(QMExpert::GetQMRegPath());
  ini.WriteBool(GetRegPath(), QMFormEnh::FastAlignValue, FFastAlign);
  ini.WriteBool(GetRegPath(), QMFormEnh::CopyCompNameValue, FCopyCompName);
  ini.WriteString(GetRegPath(), QMFormEnh::CopyShortCutValue, Menus::ShortCutToText(FCopyShortCut));
}

TForm* TQMFormEnhExpert::GetConfigPage(TComponent* owner) {
  auto* page = new TFormEnhCfg(owner);
  FPage = page;
  page->SetCopyCompName(FCopyCompName);
  page->SetCopyShortCut(FCopyShortCut);
  page->SetFastAlign(FFastAlign);
  return page;
}

// ---------------------------------------------------------------------------------------------
void TQMFormEnhExpert::CopyCompName(TObject*) {
  IntfPtr<IFormDesigner> designer = TOTA::GetFormDesigner();
  IntfPtr<IDesignerSelections> selections = CreateSelectionList();
  designer->GetSelections(selections);
  // Every name is read before the clipboard is touched, so a failure leaves it as it was.
  TStringList names;
  for (int i = 0; i < selections->GetCount(); ++i) {
    auto* component = dynamic_cast<TComponent*>(selections->Get(i));
    if (!component) throw EInvalidCast(RtlConsts::SInvalidCast);
    names.Add(component->GetName());
  }
  // GetText ends each line with a line break, which a single name must not carry: Button1 alone
  // gives "Button1", while Button1 and Edit1 give two terminated lines.
  const String text = names.GetCount() == 1 ? names.Get(0) : names.GetText();
  Clipbrd::Clipboard()->SetAsText(text);
  // An empty selection, or one unnamed component, has already emptied the clipboard text here, but
  // the view does not switch.
  if (SysUtils::Trim(text).empty()) return;
  if (!QMOTALib::IsForm(QMOTALib::GetCurrentFile())) return;
  if (IntfPtr<IOTAEditActions> actions =
          QMOTALib::GetEditActionsFromModule(QMOTALib::GetCurrentModule()))
    actions->ToggleFormUnit();
}

void TQMFormEnhExpert::CopyAndPasteComp(TObject* sender) {
  CopyCompName(sender);
}

void TQMFormEnhExpert::UpdateCompName(TObject*) {}

// ---------------------------------------------------------------------------------------------
void TQMFormEnhExpert::InstallMenuHook() {
  if (FHooked) return;
  // SetWindowProc hands back the procedure that was in place, which MenuWndProc needs for
  // forwarding. Hooking twice would store MenuWndProc as its own predecessor and make it call
  // itself without end, hence the FHooked test.
  FOldWndProc = Windows::SetWindowProc(PopupList->GetWindow(),
                                       TWndMethod(this, &TQMFormEnhExpert::MenuWndProc));
  FHooked = true;
}

void TQMFormEnhExpert::UnInstallMenuHook() {
  if (!FHooked) return;
  Windows::SetWindowProc(PopupList->GetWindow(), FOldWndProc);
  FOldWndProc = TWndMethod();
  FHooked = false;
}

void TQMFormEnhExpert::MenuWndProc(TMessage& message) {
  // The items go in before the message is forwarded, and with both options off the popups are not
  // searched at all.
  if (message.Msg == WM_ENTERMENULOOP && (FCopyCompName || FFastAlign)) AddMenus();
  message.Result = Windows::CallWindowProc(FOldWndProc, PopupList->GetWindow(), message.Msg,
                                           message.WParam, message.LParam);
}

void TQMFormEnhExpert::AddMenus() {
  for (int i = 0; i < PopupList->GetCount(); ++i) {
    TPopupMenu* popup = PopupList->GetMenu(i);
    // Only popups whose name is blank are candidates; a named one is passed over even if it holds
    // the marked item.
    if (!SysUtils::Trim(popup->GetName()).empty()) continue;
    TMenuItem* items = popup->GetItems();
    // One extension per popup: the items inserted at the top move "Text DFM" further down, where
    // a search that went on would meet it again.
    for (int j = 0; j < items->GetCount(); ++j)
      if (Qmstrlib::RemoveStr(items->GetItem(j)->GetCaption(), "&") ==
          QMFormEnh::DesignerMarkCaption) {
        AddMenusToPopup(popup);
        break;
      }
  }
}

void TQMFormEnhExpert::AddMenusToPopup(TPopupMenu* popup) {
  TMenuItem* items = popup->GetItems();
  auto* separator = new TMenuItem(popup);
  separator->SetCaption(Menus::cLineCaption);
  // Each insertion goes to index 0, so the group is built from the bottom up: with both options
  // on, the separator ends at 2, the fast align submenu at 1 and the copy item at 0.
  items->Insert(0, separator);

  // Without the shared data module (its unit not loaded) there are no alignment commands.
  TdmQM* dm = QMDataModule::dmQM;
  if (FFastAlign && dm && QMOTALib::GetAlignPalette()) {
    auto* fastAlign = new TMenuItem(popup);
    fastAlign->SetCaption(QMFormEnh::FastAlignCaption);
    items->Insert(0, fastAlign);
    fastAlign->SetSubMenuImages(dm->imlAlign);
    TMenuItem* source = dm->pmAlign->GetItems();
    for (int i = 0; i < source->GetCount(); ++i) {
      TMenuItem* from = source->GetItem(i);
      auto* child = new TMenuItem(fastAlign);
      // Sharing the source item's action makes the child run the same command. The caption follows
      // the action because assigning an action copies its caption into the item.
      child->SetAction(from->GetAction());
      child->SetCaption(from->GetCaption());
      fastAlign->Add(child);
    }
  }

  if (FCopyCompName) {
    auto* copy = new TMenuItem(popup);
    copy->SetAction(FCopyAction);
    // FCopyAction has no shortcut of its own, so the item gets the hot key after the action is
    // assigned, or the assignment would overwrite it.
    copy->SetShortCut(FCopyShortCut);
    items->Insert(0, copy);
  }
}

// ---------------------------------------------------------------------------------------------
namespace QMFormEnh {
void Initialize() {
  if (!QMExpert::TurnOnExpert(InstallSwitch)) return;
  QMExpert::RegisterQMIDEEnh(IntfPtr<IInterface>(static_cast<IQMEWizard*>(new TQMFormEnhExpert)));
}

void Finalize() {}
}  // namespace QMFormEnh
