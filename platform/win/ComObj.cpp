/*
 * Turns a failing HRESULT into an exception whose message comes from a small fixed table, or is
 * built from the code in hexadecimal when the table has no entry.
 */
#include "win/ComObj.h"

#include "rtl/TypInfo.h"

#include <cstdio>

QM_DEFINE_CLASS(EOleError)
QM_DEFINE_CLASS(EOleSysError)

namespace {
struct TOleErrorText {
  HRESULT Code;
  const char* Text;
};
constexpr TOleErrorText OleErrorTexts[] = {
    {E_FAIL, "Unspecified error"},
    {E_INVALIDARG, "The parameter is incorrect"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_FILE_NOT_FOUND, "The system cannot find the file specified"},
};
}  // namespace

namespace ComObj {
String OleErrorMessage(HRESULT hr) {
  for (const TOleErrorText& e : OleErrorTexts)
    if (e.Code == hr) return e.Text;
  char text[32];
  // The cast prints the negative code as its bit pattern: 0x80004004 gives "OLE error 80004004",
  // 18 characters.
  std::snprintf(text, sizeof text, "OLE error %08X", static_cast<unsigned>(hr));
  return text;
}

void OleCheck(HRESULT hr) {
  if (FAILED(hr)) throw EOleSysError(OleErrorMessage(hr), hr);
}
}  // namespace ComObj
