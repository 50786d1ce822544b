#include "tests/support/read_only.h"

#include <windows.h>

namespace dl {

bool MakeReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const DWORD readOnly = (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_READONLY;
  return SetFileAttributesW(path.c_str(), readOnly) != 0;
}

}  // namespace dl
