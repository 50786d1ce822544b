/*
 * Implements DownloadFile with POSIX descriptors, turning each errno into the Windows error code
 * the callers expect. Create and OpenAt first close any file already held, so one object can be
 * reused for a continued download. Write loops until all bytes are stored, and Close clears the
 * handle before closing so a second Close is a no-op.
 */
#include "net/download_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {

bool DownloadFile::Create(const std::wstring& path, uint32_t& error) {
  uint32_t ignored = 0;
  Close(ignored);
  int fd;
  do {
    // Opening is retried while a signal interrupts it; O_CLOEXEC keeps the descriptor out of child
    // processes, and 0644 applies only when the file is created.
    fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ErrnoToWindowsError(errno);
    return false;
  }
  handle_ = fd;
  error = 0;
  return true;
}

bool DownloadFile::OpenAt(const std::wstring& path, uint64_t offset, uint32_t& error) {
  uint32_t ignored = 0;
  Close(ignored);
  int fd;
  do {
    fd = open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = ErrnoToWindowsError(errno);
    return false;
  }
  // The file is cut at the offset and then positioned there, so writing continues right after the
  // kept bytes; on failure the new descriptor is closed and handle_ stays invalid.
  if (ftruncate(fd, static_cast<off_t>(offset)) != 0 || lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error = ErrnoToWindowsError(errno);
    close(fd);
    return false;
  }
  handle_ = fd;
  error = 0;
  return true;
}

bool DownloadFile::Write(const uint8_t* data, size_t size, uint32_t& error) {
  // write() may store less than asked without an error; only no progress at
  // all counts as a short write.
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(static_cast<int>(handle_), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = ErrnoToWindowsError(errno);
      return false;
    }
    if (n == 0) {
      // write returned 0 without setting errno, so a fixed nonzero code is reported instead.
      error = 29;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  error = 0;
  return true;
}

bool DownloadFile::Close(uint32_t& error) {
  error = 0;
  if (handle_ == kInvalid) return true;
  const int fd = static_cast<int>(handle_);
  // Cleared before closing, so the object is closed even when close() reports an error.
  handle_ = kInvalid;
  // After close() fails the descriptor is gone either way; never retry it.
  if (close(fd) != 0 && errno != EINTR) {
    error = ErrnoToWindowsError(errno);
    return false;
  }
  return true;
}

}  // namespace dl
