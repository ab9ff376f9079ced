/*
 * Forwards the Shell object's calls to the dispatch interface obtained from the shell service,
 * answering null when there is none.
 */
#include "win/Shell32_TLB.h"

#include "rtl/TypInfo.h"
#include "win/ShellService.h"

QM_DEFINE_CLASS(TShell)

TShell::TShell() : FShell(ShellService::GetShellService().CreateShellDispatch()) {}

IntfPtr<Folder> TShell::NameSpace(const String& folder) {
  return FShell ? FShell->NameSpace(folder) : nullptr;
}

IntfPtr<IInterface> TShell::Windows() { return FShell ? FShell->Windows() : nullptr; }
