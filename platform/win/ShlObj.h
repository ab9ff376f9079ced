// The shell's folder objects, unit ShlObj: the desktop folder, which parses a display name into
// an item id list and answers an item's attributes. The model's item id list names one file
// system path; the desktop folder asks the shell service (ShellService.h), which records each
// parse and attribute query.
#pragma once

#include "win/Windows.h"

// An item id list of the model. The shell allocates it; its owner frees it with ILFree (or
// CoTaskMemFree). A pointer that is not a live list is refused by every routine, never read.
struct TItemIDList;
using PItemIDList = TItemIDList*;
using LPITEMIDLIST = PItemIDList;

// Item attributes.
inline constexpr ULONG SFGAO_FOLDER = 0x20000000;
inline constexpr ULONG SFGAO_FILESYSTEM = 0x40000000;

class IShellFolder : public virtual IInterface {
  QM_INTERFACE(IInterface, "{B275CF3D-C8A5-44BC-A997-91C0C01E64D7}")
 public:
  // Parses a display name (an absolute path) into a new item id list. S_OK and the list in
  // `*pidl`; `*eaten` (when given) counts the UTF-16 code units consumed; `*attributes` (when
  // given) is narrowed as by GetAttributesOf. E_INVALIDARG for a null, empty, relative or
  // ill-formed name; E_FILE_NOT_FOUND for a path that does not exist.
  virtual HRESULT ParseDisplayName(HWND owner, void* bindContext, const char16_t* displayName,
                                   ULONG* eaten, PItemIDList* pidl, ULONG* attributes) = 0;
  // On entry `*attributes` holds the attributes asked for; on return, those of them that every
  // item has. E_INVALIDARG for a list that is not live.
  virtual HRESULT GetAttributesOf(UINT count, const PItemIDList* pidls, ULONG* attributes) = 0;
};

namespace ShlObj {
HRESULT SHGetDesktopFolder(IntfPtr<IShellFolder>& folder);
// The path a list names; FALSE (and "" in `path`) for a list that is not live.
BOOL SHGetPathFromIDList(PItemIDList pidl, String& path);
// Frees a list; a null or foreign pointer is ignored.
void ILFree(PItemIDList pidl) noexcept;
inline void CoTaskMemFree(PItemIDList pidl) noexcept { ILFree(pidl); }
// Made by the desktop folder: a new live list naming `path`.
PItemIDList CreateItemIDList(const String& path);
}  // namespace ShlObj
