/*
 * Implements LogFile on POSIX with a file descriptor kept in handle_.
 */
#include "base/log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {

bool LogFile::Create(const std::wstring& path, uint32_t* error) {
  Close();
  // O_TRUNC empties an old file, O_APPEND puts every write at the end, and O_CLOEXEC keeps the
  // descriptor out of child processes.
  const int fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error != nullptr) *error = ErrnoToWindowsError(errno);
    return false;
  }
  handle_ = fd;
  return true;
}

void LogFile::Append(const void* data, size_t length) {
  if (!IsOpen()) return;
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    const ssize_t n = write(static_cast<int>(handle_), p, length);
    // An interrupted write is retried; any other error or a zero-byte write drops the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    length -= static_cast<size_t>(n);
  }
}

void LogFile::Close() {
  if (IsOpen()) close(static_cast<int>(std::exchange(handle_, -1)));
}

}  // namespace dl
