// The COM error family of the model: OleCheck turns a failing HRESULT into EOleSysError, whose
// message is the code's text.
#pragma once

#include "win/Windows.h"

inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
inline constexpr HRESULT E_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }

QM_EXCEPTION(EOleError, Exception)

class EOleSysError : public EOleError {
  QM_CLASS(EOleSysError, EOleError)
 public:
  EOleSysError(const String& message, HRESULT errorCode)
      : EOleError(message), FErrorCode(errorCode) {}
  HRESULT GetErrorCode() const noexcept { return FErrorCode; }

 private:
  HRESULT FErrorCode;
};

namespace ComObj {
// The text of an HRESULT the model produces; "OLE error XXXXXXXX" for others.
String OleErrorMessage(HRESULT hr);
// Raises EOleSysError with the code's text when `hr` reports a failure.
void OleCheck(HRESULT hr);
}  // namespace ComObj
