#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/clock.h"
#include "base/error.h"
#include "base/error_posix.h"
#include "base/file_reader.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Linux reads at most this much per call anyway.
constexpr size_t kLargestRead = 1u << 30;
constexpr uint64_t kSequentialHintSize = 1u << 20;

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

}  // namespace

bool FileReader::Open(const std::wstring& path, uint32_t* error) {
  Close();
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Report(error, ErrnoToWindowsError(errno));
  // Windows refuses to open a folder as a file; so do we, at the same step.
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return Report(error, ErrnoToWindowsError(EISDIR));
  }
  // Read-ahead pays off only for files that take several reads; the hint would
  // cost a call on each of thousands of small files.
  if (info.st_size >= static_cast<off_t>(kSequentialHintSize)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  handle_ = fd;
  return Report(error, 0);
}

bool FileReader::Read(void* buffer, size_t capacity, size_t& got, uint32_t* error) {
  got = 0;
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  const size_t want = std::min(capacity, kLargestRead);
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), buffer, want);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return Report(error, 0);
    }
    if (errno != EINTR) return Report(error, ErrnoToWindowsError(errno));
  }
}

bool FileReader::QuerySizeAndTime(uint64_t& size, uint64_t& lastWrite, uint32_t* error) const {
  if (!IsOpen()) return Report(error, kErrorInvalidHandle);
  struct stat info;
  if (::fstat(static_cast<int>(handle_), &info) != 0) return Report(error, ErrnoToWindowsError(errno));
  size = static_cast<uint64_t>(info.st_size);
  lastWrite = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  return Report(error, 0);
}

void FileReader::Close() {
  // close is not retried after EINTR: the descriptor is gone either way.
  if (IsOpen()) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

}  // namespace dl
