#include "ideaccess/Qmshelllib.h"

#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"
#include "win/ComObj.h"
#include "win/Shell32_TLB.h"
#include "win/ShellApi.h"

#include <memory>

namespace Qmshelllib {

namespace {
constexpr const char* SFileDoesNotExist = "%s does not exist";
// The made-up file whose type the shell is asked the icon of: only its extension counts.
constexpr const char* SProbeFile = "/FileTest";
constexpr int ExplorerSelection = SVSI_SELECT | SVSI_ENSUREVISIBLE | SVSI_FOCUSED;  // 0x19

// Selects the file in the newest Explorer window that shows its folder; false when there is no
// such window or the file is not found there.
bool SelectInExplorer(const String& folder, const String& name) {
  TShell shell;
  IntfPtr<IShellWindows> windows;
  if (!Supports(shell.Windows(), windows)) return false;
  IntfPtr<Folder> target = shell.NameSpace(folder);
  if (!target) return false;
  const String targetPath = target->GetSelf()->GetPath();
  // The model's Explorer answers at once, so the window "explore" opened is already listed.
  for (int i = windows->GetCount() - 1; i >= 0; --i) {
    IntfPtr<IWebBrowser2> browser;
    IntfPtr<IShellFolderViewDual> view;
    if (!Supports(windows->Item(i), browser) || !Supports(browser->GetDocument(), view)) continue;
    IntfPtr<Folder> shown = view->GetFolder();
    if (!shown || shown->GetSelf()->GetPath() != targetPath) continue;
    IntfPtr<FolderItem> item = target->ParseName(name);
    return item && SUCCEEDED(view->SelectItem(item.get(), ExplorerSelection));
  }
  return false;
}
}  // namespace

void ExploreFile(const String& fileName) {
  if (!SysUtils::FileExists(fileName))
    throw Exception(SysUtils::Format(SFileDoesNotExist, {fileName}));
  const String file = SysUtils::ExpandFileName(fileName);
  const String folder = SysUtils::ExtractFilePath(file);
  ShellApi::ShellExecute(nullptr, "explore", folder, String(), String(), SW_SHOWNORMAL);
  try {
    SelectInExplorer(folder, SysUtils::ExtractFileName(file));
  } catch (...) {
    // The window is open; a failed selection is not the caller's concern.
  }
}

void SetSysImageList(TCustomImageList* imageList) {
  if (!imageList) return;
  SHFILEINFO info;
  const DWORD_PTR handle =
      ShellApi::SHGetFileInfo(String(), 0, &info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (!handle) return;
  imageList->SetShareImages(true);
  imageList->SetHandle(reinterpret_cast<HANDLE>(handle));
}

TIcon* GetExtAssocIcon(const String& extension) {
  auto icon = std::make_unique<TIcon>();
  SHFILEINFO info;
  if (ShellApi::SHGetFileInfo(SProbeFile + extension, FILE_ATTRIBUTE_NORMAL, &info,
                              SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES) &&
      info.hIcon)
    icon->SetHandle(info.hIcon);
  return icon.release();
}

TIcon* GetFileAssocIcon(const String& fileName) {
  auto icon = std::make_unique<TIcon>();
  String path = fileName;  // the shell may write the icon's own file back into this copy
  WORD index = 0;
  if (HICON handle = ShellApi::ExtractAssociatedIcon(HInstance, path, index))
    icon->SetHandle(handle);
  return icon.release();
}

bool IsFolder(IShellFolder* folder, PItemIDList item) {
  ULONG attributes = SFGAO_FOLDER;
  if (!folder || FAILED(folder->GetAttributesOf(1, &item, &attributes))) return false;
  return (attributes & SFGAO_FOLDER) != 0;
}

PItemIDList DisplayNameToPIDL(const String& displayName) {
  IntfPtr<IShellFolder> desktop;
  ComObj::OleCheck(ShlObj::SHGetDesktopFolder(desktop));
  const std::u16string name = Windows::Utf8ToUtf16(displayName);
  PItemIDList list = nullptr;
  ComObj::OleCheck(desktop->ParseDisplayName(Application->GetHandle(), nullptr, name.c_str(),
                                             nullptr, &list, nullptr));
  return list;
}

}  // namespace Qmshelllib
