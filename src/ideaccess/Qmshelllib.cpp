#include "ideaccess/Qmshelllib.h"

#include "rtl/SysUtils.h"
#include "win/ComObj.h"
#include "win/Shell32_TLB.h"
#include "win/ShellApi.h"

namespace Qmshelllib {

namespace {
constexpr const char* SFileDoesNotExist = "%s does not exist";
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

bool IsFolder(IShellFolder* folder, PItemIDList item) {
  ULONG attributes = SFGAO_FOLDER;
  if (!folder || FAILED(folder->GetAttributesOf(1, &item, &attributes))) return false;
  return (attributes & SFGAO_FOLDER) != 0;
}

}  // namespace Qmshelllib
