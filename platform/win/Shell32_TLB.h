// The shell's automation objects, as the Shell32 type library offers them: the Shell object
// (`TShell`), its windows collection, an Explorer window, the window's folder view, folders and
// folder items. The model's objects come from the shell service (ShellService.h): its Explorer
// answers synchronously, so a window opened by "explore" is in the collection as soon as
// ShellExecute returns, and a selection made through a view is in that window at once.
//
// As in the type library, a collection item and a window's document are handed out as plain
// interfaces: ask them for IWebBrowser2 and IShellFolderViewDual.
#pragma once

#include "win/Windows.h"

// SelectItem flags.
inline constexpr int SVSI_DESELECT = 0x00;
inline constexpr int SVSI_SELECT = 0x01;
inline constexpr int SVSI_EDIT = 0x03;
inline constexpr int SVSI_DESELECTOTHERS = 0x04;
inline constexpr int SVSI_ENSUREVISIBLE = 0x08;
inline constexpr int SVSI_FOCUSED = 0x10;

class FolderItem : public virtual IInterface {
  QM_INTERFACE(IInterface, "{E4AF7CB8-E2C1-409A-9837-A84A749F6AC1}")
 public:
  virtual String GetName() = 0;
  virtual String GetPath() = 0;
  virtual bool GetIsFolder() = 0;
};

class Folder : public virtual IInterface {
  QM_INTERFACE(IInterface, "{5AE0B06A-32F0-450D-BC8E-43D91989FF44}")
 public:
  virtual String GetTitle() = 0;
  virtual IntfPtr<FolderItem> GetSelf() = 0;
  // The item of that name in this folder, or null when there is none.
  virtual IntfPtr<FolderItem> ParseName(const String& name) = 0;
};

class IShellFolderViewDual : public virtual IInterface {
  QM_INTERFACE(IInterface, "{E197D52B-7E95-4DC8-9765-011EEDF508E1}")
 public:
  virtual IntfPtr<Folder> GetFolder() = 0;
  // Selects, deselects or focuses an item of the view's folder (SVSI_ flags). E_INVALIDARG for
  // an item of another folder, E_FAIL once the window is closed.
  virtual HRESULT SelectItem(FolderItem* item, int flags) = 0;
};

class IWebBrowser2 : public virtual IInterface {
  QM_INTERFACE(IInterface, "{8175D9C7-5BB0-437D-865C-E8BB2C071676}")
 public:
  // The window's folder view (ask it for IShellFolderViewDual); null once the window is closed.
  virtual IntfPtr<IInterface> GetDocument() = 0;
  virtual HWND GetHWND() = 0;
  // The name of the folder shown (its last part).
  virtual String GetLocationName() = 0;
};

class IShellWindows : public virtual IInterface {
  QM_INTERFACE(IInterface, "{8F960FC0-FF89-400B-99A2-B4DFE110A185}")
 public:
  // The open Explorer windows, oldest first.
  virtual int GetCount() = 0;
  // The window at that index (ask it for IWebBrowser2), or null outside 0..count-1.
  virtual IntfPtr<IInterface> Item(int index) = 0;
};

class IShellDispatch : public virtual IInterface {
  QM_INTERFACE(IInterface, "{2D4249EB-4DEF-446F-99E0-EC38D50F4EE5}")
 public:
  // The folder of an existing directory (a trailing separator is allowed), or null.
  virtual IntfPtr<Folder> NameSpace(const String& folder) = 0;
  // The windows collection (ask it for IShellWindows).
  virtual IntfPtr<IInterface> Windows() = 0;
};

// The Shell automation object. The type library's wrapper is a component; nothing of the
// component is used, so the model's is a plain object over the service's IShellDispatch.
class TShell : public TObject {
  QM_CLASS(TShell, TObject)
 public:
  TShell();
  IntfPtr<IShellDispatch> GetDefaultInterface() const { return FShell; }
  IntfPtr<Folder> NameSpace(const String& folder);
  IntfPtr<IInterface> Windows();

 private:
  IntfPtr<IShellDispatch> FShell;
};
