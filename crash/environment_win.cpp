#include "crash/environment.h"

#include <windows.h>

namespace dl {

bool ReadEnvironmentVariable(const std::wstring& name, std::wstring& value) {
  value.clear();
  std::wstring buffer(64, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(0);
    const DWORD length = GetEnvironmentVariableW(name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    if (length < buffer.size()) {
      value.assign(buffer.data(), length);
      return true;
    }
    // Too small: `length` is the size needed, terminator included. Another
    // thread may grow the value meanwhile, hence the few attempts.
    buffer.assign(length, L'\0');
  }
  return false;
}

bool SetEnvironmentVariableText(const std::wstring& name, const std::wstring* value) {
  return SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr) != 0;
}

}  // namespace dl
