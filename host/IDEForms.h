// The IDE's own forms, data module and controls: plain objects of the class library under the
// class names the IDE gives them, so that an add-in that finds them by component name and tests
// their class sees what it expects. They carry no behaviour of their own yet; the IDE model
// (IDEModel.h) builds them and gives their commands something to do.
#pragma once

#include "vcl/Controls.h"
#include "vcl/Forms.h"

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

// An edit window: a form holding the page tabs and the editor control.
class TEditWindow : public TForm {
  QM_CLASS(TEditWindow, TForm)
 public:
  explicit TEditWindow(TComponent* owner) : TForm(owner) {}
};

// The editor control of an edit window (component "Editor").
class TEditControl : public TCustomControl {
  QM_CLASS(TEditControl, TCustomControl)
 public:
  explicit TEditControl(TComponent* owner) : TCustomControl(owner) {}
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
