/*
 * Writes the primary screen size into Option.ini on a fresh installation, but only when the file
 * already exists and lacks a full size.
 */
#include "game/view_port.h"

#include "base/files.h"
#include "game/profile_file.h"

namespace dl {

std::wstring OptionIniPath(const std::wstring& root) { return root + kNativeSeparator + L"Option.ini"; }

bool WriteFirstInstallViewPort(const std::wstring& root, bool existedBefore, int32_t& width, int32_t& height) {
  if (existedBefore) return false;
  const std::wstring path = OptionIniPath(root);
  if (!StatFile(path).exists) return false;
  // Both values must be non-zero to count as sized; Width=1024 with Height=0 gets both
  // overwritten.
  if (ReadProfileInt(path, L"ViewPort", L"Width", 0) != 0 && ReadProfileInt(path, L"ViewPort", L"Height", 0) != 0)
    return false;
  if (!PrimaryScreenSize(width, height)) return false;
  // If the Width write fails, Height is not tried.
  return WriteProfileValue(path, L"ViewPort", L"Width", std::to_wstring(width)) &&
         WriteProfileValue(path, L"ViewPort", L"Height", std::to_wstring(height));
}

}  // namespace dl
