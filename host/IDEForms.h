// The IDE's own forms, data module and controls: plain objects of the class library under the
// class names the IDE gives them, so that an add-in that finds them by component name and tests
// their class sees what it expects. The IDE model (IDEModel.h) builds them and gives their
// commands something to do; the edit windows and their editor control work with the module list
// (IDEModules.h).
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"

#include <vector>

// The IDE's main window, component "AppBuilder", owned by the application.
class TAppBuilder : public TForm {
  QM_CLASS(TAppBuilder, TForm)
 public:
  explicit TAppBuilder(TComponent* owner) : TForm(owner) {}
};

// The splash window shown while the IDE starts and loads its packages and experts.
class TSplashScreen : public TForm {
  QM_CLASS(TSplashScreen, TForm)
 public:
  explicit TSplashScreen(TComponent* owner) : TForm(owner) {}
};

class TEditWindow;
class THostEditView;
class THostEditWindowIntf;
class THostModule;
class THostSourceEditor;
class TIDEModules;
class TPopupMenu;
class TTabControl;

// The editor control of an edit window (component "Editor"). Its published properties describe
// the view in front of its window (the view of the front page's source editor), read at the
// moment they are asked, so they are always in step with that view:
//   CaretX, CaretY   the view's cursor column and line (from 1)
//   CharXIndex       the cursor's character index in its line (CaretX - 1; tabs not expanded)
//   LineText         the text of the cursor's line, without its line break
//   HotlinkText      the text of the hotlink under the mouse: the model shows none, so ""
//   LineCount        the buffer's number of lines
//   LinesInWindow    the view's height in lines
//   SearchBegin,     the linear positions of the last search hit of the view (its first byte
//   SearchAfter      and the byte after it); -1 before any hit
//   TopLine          the view's first shown line
// Without a view (no page in the window) the numbers read 0 (the search positions -1) and the
// texts "".
class TEditControl : public TCustomControl {
  QM_CLASS(TEditControl, TCustomControl)
 public:
  explicit TEditControl(TComponent* owner) : TCustomControl(owner) {}

  // The view the control shows, or null.
  THostEditView* GetView() const;

  int GetCaretX() const;
  int GetCaretY() const;
  int GetCharXIndex() const;
  String GetLineText() const;
  String GetHotlinkText() const { return String(); }
  int GetLineCount() const;
  int GetLinesInWindow() const;
  int GetSearchAfter() const;
  int GetSearchBegin() const;
  int GetTopLine() const;
};

// An edit window: a form named "EditWindow_<n>" owned by the application, holding the page tabs
// ("TabControl"), the editor control ("Editor", on the tabs) and the editor's popup menu
// ("EditorLocalMenu", also the tabs' popup). It shows pages: one per module opened in it, each
// with a tab captioned with the file name (without folder) of the source editor the page shows.
// The tab in front is the page in front. The IDE's own handlers of the tabs (OnChange and
// OnMouseDown, pressing any button on a tab) bring the selected page to the front. The window's
// caption is the front page's tab caption. The editor's popup menu is filled from the IDE's
// editor action lists each time it shows (TIDEModel::BuildEditorMenu).
//
// Pages refer to modules that the IDE's module list keeps; the module list (TIDEModules) is the
// only one that adds and removes pages.
class TEditWindow : public TForm {
  QM_CLASS(TEditWindow, TForm)
 public:
  // Builds the window's controls. A window made by the class information alone (object
  // copying) belongs to no IDE and shows nothing.
  explicit TEditWindow(TComponent* owner);
  // Cuts the tie of the window's interface (INTAEditWindow) that add-ins may still hold.
  ~TEditWindow() override;

  TTabControl* GetTabControl() const noexcept { return FTabs; }
  TEditControl* GetEditor() const noexcept { return FEditor; }
  TPopupMenu* GetLocalMenu() const noexcept { return FLocalMenu; }

  struct TPage {
    THostModule* Module = nullptr;
    THostSourceEditor* Shown = nullptr;  // the source editor the page shows
  };
  int GetPageCount() const noexcept { return static_cast<int>(FPages.size()); }
  // The page at that index; an index out of range raises EListError.
  const TPage& GetPage(int index) const;
  int IndexOfModule(const THostModule* module) const;
  // The index of the page in front (the selected tab), or -1 without pages.
  int GetFrontPage() const;
  // The view the front page shows, or null.
  THostEditView* GetFrontView() const;

  // The window's INTAEditWindow (one object for the window's life).
  THostEditWindowIntf* GetWindowInterface() const noexcept { return FIntf; }

  // For the module list: the IDE this window belongs to, and its pages. Each keeps the tabs in
  // step (one tab per page, in order; the front page selected).
  TIDEModules* GetIDE() const noexcept { return FIDE; }
  void SetIDE(TIDEModules* ide) noexcept { FIDE = ide; }
  void AddPage(THostModule* module, THostSourceEditor* shown);
  void RemovePage(int index);
  void SetShown(int index, THostSourceEditor* shown);
  void SelectPage(int index);
  // Renews the tab captions from the pages (after a file was renamed).
  void UpdateTabs();

 private:
  void TabsChange(TObject* sender);
  void TabsMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void ActivateSelected();
  // The IDE fills the editor's popup from its editor action lists each time it shows.
  void LocalMenuPopup(TObject* sender);

  TIDEModules* FIDE = nullptr;
  TTabControl* FTabs = nullptr;
  TEditControl* FEditor = nullptr;
  TPopupMenu* FLocalMenu = nullptr;
  std::vector<TPage> FPages;
  THostEditWindowIntf* FIntf = nullptr;  // counted: one reference is the window's
  bool FSyncing = false;
};

// The object inspector, component "PropertyInspector" of the main form.
class TPropertyInspector : public TForm {
  QM_CLASS(TPropertyInspector, TForm)
 public:
  explicit TPropertyInspector(TComponent* owner) : TForm(owner) {}
};

// The alignment palette, component "AlignPalette" of the main form.
class TAlignPalette : public TForm {
  QM_CLASS(TAlignPalette, TForm)
 public:
  explicit TAlignPalette(TComponent* owner) : TForm(owner) {}
};

// The message view, one of the screen's forms, named "MessageView".
class TMsgWindow : public TForm {
  QM_CLASS(TMsgWindow, TForm)
 public:
  explicit TMsgWindow(TComponent* owner) : TForm(owner) {}
};

// The data module "EditorActionLists": the code editor's action lists, from which the IDE
// builds the editor's popup menu.
class TEditorActionLists : public TDataModule {
  QM_CLASS(TEditorActionLists, TDataModule)
 public:
  explicit TEditorActionLists(TComponent* owner) : TDataModule(owner) {}
};
