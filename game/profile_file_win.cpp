/*
 * Windows side: each call is handed to the system's private-profile and screen-metric functions,
 * which do all parsing and file handling.
 */
#include "game/profile_file.h"

#include <windows.h>

namespace dl {

int32_t ReadProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       int32_t fallback) {
  return static_cast<int32_t>(GetPrivateProfileIntW(section.c_str(), key.c_str(), fallback, path.c_str()));
}

bool WriteProfileValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       const std::wstring& value) {
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != FALSE;
}

bool PrimaryScreenSize(int32_t& width, int32_t& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  // GetSystemMetrics gives 0 when it fails, so any zero side counts as no display.
  return width >= 1 && height >= 1;
}

}  // namespace dl
