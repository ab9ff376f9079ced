// Unit Qmshelllib: the shell's services the add-in uses: opening a file's folder in an Explorer
// window with the file selected, and the shell's icons and item lists.
#pragma once

#include "rtl/System.h"
#include "win/ShlObj.h"

class IShellFolder;

namespace Qmshelllib {

// Opens the file's folder in an Explorer window and selects the file there (selected, made
// visible and focused). Raises Exception "%s does not exist" (with the file name) for a file that
// does not exist, and then opens no window. A relative name counts from the current folder. The
// selection is made in the Explorer window that shows the file's folder, the newest such window
// when there are several; a failure of the selection is not reported, the window stays open.
void ExploreFile(const String& fileName);

// Whether the shell folder's item is a folder: asks the folder for that one item's SFGAO_FOLDER
// attribute. False when the folder does not answer (a null folder, an item that is not live).
bool IsFolder(IShellFolder* folder, PItemIDList item);

}  // namespace Qmshelllib
