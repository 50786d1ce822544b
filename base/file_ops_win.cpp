#include "base/file_ops.h"

#include <windows.h>

namespace dl {
namespace {

bool Fail(uint32_t* error) {
  if (error != nullptr) *error = GetLastError();
  return false;
}

}  // namespace

bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  return Fail(error);
}

bool DeleteFileAt(const std::wstring& path, uint32_t* error) {
  if (DeleteFileW(path.c_str())) return true;
  return Fail(error);
}

}  // namespace dl
