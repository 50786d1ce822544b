#include "crash/windows_folder.h"

#include <windows.h>

namespace dl {

std::wstring WindowsFolder() {
  wchar_t buffer[MAX_PATH];
  const UINT length = GetSystemWindowsDirectoryW(buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::wstring(buffer, length);
}

}  // namespace dl
