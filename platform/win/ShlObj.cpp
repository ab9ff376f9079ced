/*
 * Keeps a process-wide set of the item id lists it has handed out, so a pointer can be checked by
 * address before it is read. The desktop folder turns a UTF-16 name into UTF-8, records the query
 * with the shell service in use, then asks that service and wraps a successful answer in a new
 * list. Lists enter the set in CreateItemIDList and leave it in ILFree; path and attribute queries
 * accept only members.
 */
#include "win/ShlObj.h"

#include "rtl/TypInfo.h"
#include "win/ComObj.h"
#include "win/ShellService.h"

#include <set>

struct TItemIDList {
  String Path;
};

namespace {
std::set<const TItemIDList*>& Lists() {
  // Allocated once and never deleted, so lists can still be looked up or freed while static
  // objects are being destroyed.
  static auto* lists = new std::set<const TItemIDList*>;
  return *lists;
}

const TItemIDList* LiveList(PItemIDList pidl) noexcept {
  return Lists().count(pidl) ? pidl : nullptr;
}

// The desktop folder: display names are absolute paths of the host's file system.
class TModelDesktopFolder : public TInterfacedObject, public virtual IShellFolder {
  QM_CLASS(TModelDesktopFolder, TInterfacedObject)
  QM_INTERFACES(IShellFolder)
 public:
  HRESULT ParseDisplayName(HWND, void*, const char16_t* displayName, ULONG* eaten,
                           PItemIDList* pidl, ULONG* attributes) override {
    // Checked before the name because it is cleared next: every later failure leaves the caller a
    // null list.
    if (!pidl) return E_INVALIDARG;
    *pidl = nullptr;
    if (!displayName) return E_INVALIDARG;
    std::u16string_view wide(displayName);
    String name;
    if (!Windows::TryUtf16ToUtf8(wide, name)) return E_INVALIDARG;
    TShellService& shell = ShellService::GetShellService();
    shell.Record(TShellCall{"ParseDisplayName", {TShellCall::Quote(name)}});
    String path;
    HRESULT hr = shell.ParseDisplayName(name, path);
    if (FAILED(hr)) return hr;
    *pidl = ShlObj::CreateItemIDList(path);
    if (eaten) *eaten = static_cast<ULONG>(wide.size());
    if (attributes) *attributes = shell.GetAttributesOf(path, *attributes);
    return S_OK;
  }

  HRESULT GetAttributesOf(UINT count, const PItemIDList* pidls, ULONG* attributes) override {
    if (!attributes || (count && !pidls)) return E_INVALIDARG;
    // All lists are checked before the first call is recorded, so one dead pointer leaves both the
    // record and *attributes untouched.
    for (UINT i = 0; i < count; ++i)
      if (!LiveList(pidls[i])) return E_INVALIDARG;
    TShellService& shell = ShellService::GetShellService();
    ULONG result = *attributes;
    for (UINT i = 0; i < count; ++i) {
      shell.Record(TShellCall{"GetAttributesOf",
                              {TShellCall::Quote(pidls[i]->Path), TShellCall::Hex(*attributes)}});
      // Each item is asked for the original request while result keeps the intersection: answers
      // 0x60000000 and 0x40000000 leave 0x40000000. A count of 0 returns the request unchanged.
      result &= shell.GetAttributesOf(pidls[i]->Path, *attributes);
    }
    *attributes = result;
    return S_OK;
  }
};
}  // namespace

QM_DEFINE_CLASS(TModelDesktopFolder)

namespace ShlObj {
HRESULT SHGetDesktopFolder(IntfPtr<IShellFolder>& folder) {
  folder = IntfPtr<IShellFolder>(new TModelDesktopFolder);
  return S_OK;
}

BOOL SHGetPathFromIDList(PItemIDList pidl, String& path) {
  const TItemIDList* list = LiveList(pidl);
  path = list ? list->Path : String();
  return list ? TRUE : FALSE;
}

void ILFree(PItemIDList pidl) noexcept {
  if (Lists().erase(pidl)) delete pidl;
}

PItemIDList CreateItemIDList(const String& path) {
  // The unique_ptr frees the list if the insert throws; release comes only once the set knows the
  // address.
  auto list = std::make_unique<TItemIDList>(TItemIDList{path});
  Lists().insert(list.get());
  return list.release();
}
}  // namespace ShlObj
