/*
 * Asks Windows for the bytes on the folder's volume that the calling user may still use.
 */
#include "base/disk_space.h"

#include <windows.h>

namespace dl {

bool FreeBytesForUser(const std::wstring& folder, uint64_t& freeBytes, uint32_t* error) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  freeBytes = available.QuadPart;
  return true;
}

}  // namespace dl
