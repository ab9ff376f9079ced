// Unit Qmshelllib: the shell's services the add-in uses: opening a file's folder in an Explorer
// window with the file selected, and the shell's icons and item lists.
#pragma once

#include "rtl/System.h"
#include "win/ShlObj.h"

class IShellFolder;
class TCustomImageList;
class TIcon;

namespace Qmshelllib {

// Opens the file's folder in an Explorer window and selects the file there (selected, made
// visible and focused). Raises Exception "%s does not exist" (with the file name) for a file that
// does not exist, and then opens no window. A relative name counts from the current folder. The
// selection is made in the Explorer window that shows the file's folder, the newest such window
// when there are several; a failure of the selection is not reported, the window stays open.
void ExploreFile(const String& fileName);

// Gives the image list the shell's system image list of small icons, marked as shared so that
// freeing the list leaves the system's images alone. Nothing changes when the shell has none to
// give, or for a null list.
void SetSysImageList(TCustomImageList* imageList);

// A new icon, which the caller frees, holding the shell's small icon for files of that extension
// (".cpp"); the file need not exist. Empty when the shell has no icon for it.
TIcon* GetExtAssocIcon(const String& extension);

// A new icon, which the caller frees, holding the icon associated with the file, taken from this
// library's module. Empty when the shell has none (a missing file). The name may be of any
// length: the shell gets a copy of it to write the icon's source back into.
TIcon* GetFileAssocIcon(const String& fileName);

// Whether the shell folder's item is a folder: asks the folder for that one item's SFGAO_FOLDER
// attribute. False when the folder does not answer (a null folder, an item that is not live).
bool IsFolder(IShellFolder* folder, PItemIDList item);

// The item id list of a display name (an absolute path), parsed by the desktop folder with the
// application's window as owner; the caller frees it with ShlObj::ILFree. A failing shell call
// raises EOleSysError, a name that is not well-formed UTF-8 EConvertError.
PItemIDList DisplayNameToPIDL(const String& displayName);

}  // namespace Qmshelllib
