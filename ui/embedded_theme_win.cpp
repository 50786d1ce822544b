#include "ui/embedded_theme.h"

#include <windows.h>

namespace dl {

bool LoadEmbeddedThemeFile(std::string_view fileName, std::string& bytes) {
  bytes.clear();
  const std::wstring name = EmbeddedThemeResourceName(fileName);
  // The program's own module: the resources are linked into the executable.
  HRSRC info = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (info == nullptr) return false;
  const DWORD size = SizeofResource(nullptr, info);
  HGLOBAL loaded = LoadResource(nullptr, info);
  if (loaded == nullptr || size == 0) return false;
  const void* data = LockResource(loaded);
  if (data == nullptr) return false;
  bytes.assign(static_cast<const char*>(data), size);
  return true;
}

}  // namespace dl
