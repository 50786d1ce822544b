/*
 * POSIX side of PositionedFile. Every method works on the descriptor kept in handle_ and reports
 * through Report, which stores either a code from ErrnoToWindowsError or a fixed code and returns
 * true only for 0. Reads and writes use pread and pwrite at explicit offsets, so calls never move
 * or share a file position. Each loops over pieces of at most kLargestPiece bytes and retries on
 * EINTR. Allocate builds on Resize.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/error.h"
#include "base/error_posix.h"
#include "base/positioned_file.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Linux moves at most this much per call anyway.
constexpr size_t kLargestPiece = 1u << 30;

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

}  // namespace

bool PositionedFile::Open(const std::wstring& path, Mode mode, uint32_t* error) {
  Close();
  // ReadWrite creates a missing file but never truncates one; the 0644 mode applies only when the
  // file is created.
  const int flags = mode == Mode::Read ? O_RDONLY : O_RDWR | O_CREAT;
  const int fd = ::open(ToUtf8(path).c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) return Report(error, ErrnoToWindowsError(errno));
  struct stat info;
  // A folder can be opened read-only, so it is refused here. If fstat itself fails, the descriptor
  // is kept.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Report(error, ErrnoToWindowsError(EISDIR));
  }
  handle_ = fd;
  return Report(error, 0);
}

bool PositionedFile::ReadAt(uint64_t offset, void* buffer, size_t length, size_t& got, uint32_t* error) {
  got = 0;
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  auto* out = static_cast<char*>(buffer);
  while (got < length) {
    const ssize_t n = ::pread(static_cast<int>(handle_), out + got, std::min(length - got, kLargestPiece),
                              static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Report(error, ErrnoToWindowsError(errno));
    // Zero bytes means end of file: the loop stops with got short of length and still reports
    // success.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return Report(error, 0);
}

bool PositionedFile::WriteAt(uint64_t offset, const void* buffer, size_t length, uint32_t* error) {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  const auto* in = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pwrite(static_cast<int>(handle_), in + done, std::min(length - done, kLargestPiece),
                               static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Report(error, ErrnoToWindowsError(errno));
    // A write that moves nothing would loop forever, so it fails instead.
    if (n == 0) return Report(error, kErrorWriteFault);
    done += static_cast<size_t>(n);
  }
  return Report(error, 0);
}

bool PositionedFile::Resize(uint64_t length, uint32_t* error) {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(length)) != 0)
    return Report(error, ErrnoToWindowsError(errno));
  return Report(error, 0);
}

bool PositionedFile::Allocate(uint64_t length, uint32_t* error) {
  if (!Resize(length, error)) return false;
  // Space taken now is written in place later: such a file has no blocks
  // still to be placed, which a rename over an existing file would first
  // place and start writing out. File systems without the call keep the
  // file as Resize left it.
  int code = 0;
  do {
    // A zero length skips the call, and EINTR repeats it.
    code = length == 0 || ::fallocate(static_cast<int>(handle_), 0, 0, static_cast<off_t>(length)) == 0 ? 0 : errno;
  } while (code == EINTR);
  if (code == EOPNOTSUPP || code == ENOSYS) code = 0;
  return Report(error, code == 0 ? 0 : ErrnoToWindowsError(code));
}

bool PositionedFile::Size(uint64_t& size, uint32_t* error) const {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  struct stat info;
  if (::fstat(static_cast<int>(handle_), &info) != 0) return Report(error, ErrnoToWindowsError(errno));
  size = static_cast<uint64_t>(info.st_size);
  return Report(error, 0);
}

void PositionedFile::ForgetCached(uint64_t offset, uint64_t length) {
  // A zero length is skipped because posix_fadvise reads a length of 0 as reaching to the end of
  // the file.
  if (IsOpen() && length > 0)
    ::posix_fadvise(static_cast<int>(handle_), static_cast<off_t>(offset), static_cast<off_t>(length),
                    POSIX_FADV_DONTNEED);
}

void PositionedFile::Close() {
  // Errors from close are ignored, and handle_ is reset either way.
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

}  // namespace dl
