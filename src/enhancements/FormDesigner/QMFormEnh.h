// Unit QMFormEnh: the form designer enhancement.
//
// The command "Copy Component(s) Name(s}" puts the names of the components selected in the form
// designer on the clipboard and then, on a form, brings the form's unit to the front. It runs
// from a hot key (an action in the IDE's main action list, created with the enhancement and
// freed with it, whatever the settings say) and, when switched on, from the first item of the
// designer's popup menu. The "Fast Align" submenu, when switched on, offers the shared data
// module's alignment commands at the top of that popup.
//
// The designer's popup menu is found by watching every popup menu the class library shows: the
// enhancement replaces the window procedure of the class library's popup-list window from its
// creation until its destruction. When a menu loop starts and either option is on, every popup
// menu without a name that has a top-level item "Text DFM" (accelerator marks ignored) gets the
// new items at its top: the copy item, "Fast Align", a separator, then the designer's own
// items. The items carry no names and are added anew at every menu loop; nothing looks for
// items added at an earlier one.
//
// Settings (registry section "FormEnh"): "CopyCompName" and "FastAlign" (false by default), and
// "CopyShortCut", the hot key in the class library's text form ("Ctrl+Alt+N" by default).
#pragma once

#include "core/QMComponentRef.h"
#include "core/QMExpert.h"
#include "rtl/System.h"
#include "vcl/ActnList.h"
#include "vcl/Menus.h"
#include "vcl/Messages.h"

#include <memory>

class TAction;
class TActionList;
class TComponent;
class TForm;
class TFormEnhCfg;
class TObject;
class TPopupMenu;

// The class library's popup list with its list-change notification silenced. Nothing in the
// add-in makes one; the type is kept for what may build on it.
class THookPopupList : public TPopupList {
  QM_CLASS(THookPopupList, TPopupList)
 protected:
  void Notify(void* item, TListNotification action) override;
};

class TQMFormEnhExpert : public TCustomQMEnhExpert {
  QM_CLASS(TQMFormEnhExpert, TCustomQMEnhExpert)
 public:
  // Makes the own action list with the copy action, the IDE action (category "Quillmate", the
  // shortcut Ctrl+A until the settings load) and installs the popup-list hook.
  TQMFormEnhExpert();

  String GetRegPath() override;
  // Both are empty: the enhancement shows no name anywhere.
  String GetIDString() override;
  String GetName() override;
  // Reads the three settings and gives the hot key to the IDE action; installs nothing, and
  // reads no "Active".
  void LoadSettings() override;
  // Takes the three settings from the settings page while one lives (else keeps the current
  // ones), gives the hot key to the IDE action and writes "FastAlign", "CopyCompName" and
  // "CopyShortCut" in that order; writes no "Active".
  void SaveSettings() override;
  // A new settings page owned by `owner`, its controls set from the settings; the enhancement
  // keeps a reference that the page's freeing clears.
  TForm* GetConfigPage(TComponent* owner) override;
  String GetPageCaption() override;

  // The copy command. Raises "Sorry, no FormDesigner available" without a form designer, and
  // the invalid-cast error for a selected object that is not a component; the clipboard is
  // unchanged then. One name goes on the clipboard alone, several (or none) as lines each
  // ending in CR LF. With a text that is not blank, on a form file, the current module's form
  // and unit change places (its edit actions' toggle), when it has edit actions.
  void CopyCompName(TObject* sender);
  // The IDE action's handler: the copy command.
  void CopyAndPasteComp(TObject* sender);
  // The copy action's update: leaves it enabled.
  void UpdateCompName(TObject* sender);

  // Puts MenuWndProc on the popup-list window, keeping the procedure it had; puts that one back.
  void InstallMenuHook();
  void UnInstallMenuHook();
  // The popup-list window's procedure while the hook is in place: a menu loop start
  // (WM_ENTERMENULOOP) with either option on runs AddMenus first; every message then goes to
  // the kept procedure, whose answer is the result.
  void MenuWndProc(TMessage& message);
  // Extends every designer popup among the class library's popup menus (see above), each at
  // most once per call.
  void AddMenus();
  // Inserts the separator, then "Fast Align" (FastAlign on, the IDE's alignment palette there,
  // and the shared data module loaded), then the copy item (CopyCompName on), each at the top.
  void AddMenusToPopup(TPopupMenu* popup);

  bool GetCopyCompName() const noexcept { return FCopyCompName; }
  bool GetFastAlign() const noexcept { return FFastAlign; }
  TShortCut GetCopyShortCut() const noexcept { return FCopyShortCut; }
  TAction* GetCopyAction() const noexcept { return FCopyAction; }
  // The IDE action, or null once the IDE freed it.
  TAction* GetIDEAction() const;
  TFormEnhCfg* GetPage() const noexcept { return FPage; }

 protected:
  // Takes the hook off, frees the copy action and the own action list, and frees the IDE action
  // (which takes it out of the IDE's main action list) unless the IDE freed it first.
  ~TQMFormEnhExpert() override;

 private:
  bool FCopyCompName = false;
  bool FFastAlign = false;
  TShortCut FCopyShortCut = 0;
  TComponentRef<TFormEnhCfg> FPage;  // the settings page while it lives
  TActionList* FActionList = nullptr;
  TAction* FCopyAction = nullptr;
  TAction* FIDEAction = nullptr;
  std::shared_ptr<const bool> FIDEActionAlive;
  TWndMethod FOldWndProc;
  bool FHooked = false;
};

namespace QMFormEnh {
// The feature's fixed texts.
inline constexpr const char* InstallSwitch = "InstallFormEnh";
inline constexpr const char* RegSection = "FormEnh";
inline constexpr const char* PageCaption = "FormDesigner";
inline constexpr const char* CopyCompNameValue = "CopyCompName";
inline constexpr const char* CopyShortCutValue = "CopyShortCut";
inline constexpr const char* FastAlignValue = "FastAlign";
inline constexpr const char* DefaultCopyShortCut = "Ctrl+Alt+N";
// The IDE action's shortcut between creation and the settings' loading.
inline constexpr const char* InitialShortCut = "Ctrl+A";
inline constexpr const char* CopyCaption = "Copy Component(s) Name(s}";
inline constexpr const char* ActionCategory = "Quillmate";
inline constexpr const char* FastAlignCaption = "Fast Align";
// The designer's popup menu is the one holding an item of this caption.
inline constexpr const char* DesignerMarkCaption = "Text DFM";

// The unit's initialization: when the install switch reads true, the enhancement is made
// (which already hooks the popup-list window) and registered. The finalization has nothing to
// remove: the registry releases the enhancement, whose destruction takes the hook off.
void Initialize();
void Finalize();
}  // namespace QMFormEnh
