#include "base/disk_space.h"

#include <cerrno>
#include <sys/statvfs.h>

#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {

bool FreeBytesForUser(const std::wstring& folder, uint64_t& freeBytes, uint32_t* error) {
  struct statvfs volume;
  if (::statvfs(ToUtf8(folder).c_str(), &volume) != 0) {
    if (error != nullptr) *error = ErrnoToWindowsError(errno);
    return false;
  }
  // f_bavail leaves out the blocks reserved for the administrator, as the
  // Windows figure leaves out what the user's quota forbids.
  freeBytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
  return true;
}

}  // namespace dl
