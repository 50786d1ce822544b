#include "base/named_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

#include "base/error.h"
#include "base/error_posix.h"

namespace dl {
namespace {

constexpr std::wstring_view kLocalPrefix = L"Local\\";
constexpr size_t kLongestName = 200;

bool Report(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

// "Local\X" → "X.lock"; false for any other form, so a name can never leave
// the lock folder.
bool LockFileName(const std::wstring& name, std::string& file) {
  if (name.size() <= kLocalPrefix.size() || name.size() > kLocalPrefix.size() + kLongestName ||
      std::wstring_view(name).substr(0, kLocalPrefix.size()) != kLocalPrefix)
    return false;
  file.clear();
  for (size_t i = kLocalPrefix.size(); i < name.size(); ++i) {
    const wchar_t c = name[i];
    const bool allowed = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                         c == L'_' || c == L'-' || (c == L'.' && i > kLocalPrefix.size());
    if (!allowed) return false;
    file += static_cast<char>(c);
  }
  file += ".lock";
  return true;
}

// One folder per user, the same for every process of that user whatever its
// environment (XDG_RUNTIME_DIR is missing or different under su, sudo, cron and
// services, and two launchers must find the same file). /tmp is writable by
// all, so the folder is used only when it is a real folder, not a link, owned
// by this user and closed to everybody else: then no other user can hold our
// locks, read their names or plant a link in it. A folder of that name that
// someone else made fails the lock (access denied) instead of being trusted.
std::string FolderPath() { return "/tmp/DmLauncher-" + std::to_string(::geteuid()); }

int OpenLockFolder(uint32_t& code) {
  const std::string path = FolderPath();
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    code = ErrnoToWindowsError(errno);
    return -1;
  }
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) {
    code = errno == ELOOP || errno == ENOTDIR ? kErrorAccessDenied : ErrnoToWindowsError(errno);
    return -1;
  }
  struct stat info;
  if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & 077) != 0) {
    ::close(folder);
    code = kErrorAccessDenied;
    return -1;
  }
  return folder;
}

// True when `path` still names the file open as `fd`.
bool NamesFile(int folder, const std::string& file, int fd) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) &&
         ::fstatat(folder, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// The locked descriptor of `file`, or -1 with the code (183 while another
// descriptor, in any process, holds the lock).
//
// A holder removes its file before it lets go, so nothing is left in /tmp, and
// a cleaner of /tmp may remove one too. Whoever opened the old file before
// then and locks it afterwards holds a file nobody else will find: that is why
// a lock counts only while the name still leads to the locked file, and is
// taken again on the name's current file otherwise.
int LockFile(const std::string& file, uint32_t& code) {
  const int folder = OpenLockFolder(code);
  if (folder < 0) return -1;
  code = kErrorSharingViolation;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      code = ErrnoToWindowsError(errno);
      break;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      code = errno == EWOULDBLOCK ? kErrorAlreadyExists : ErrnoToWindowsError(errno);
      ::close(fd);
      break;
    }
    if (NamesFile(folder, file, fd)) {
      // Age-based cleaners of temporary folders pass over files with the sticky bit.
      (void)::fchmod(fd, S_ISVTX | S_IRUSR | S_IWUSR);
      code = 0;
      ::close(folder);
      return fd;
    }
    ::close(fd);
  }
  ::close(folder);
  return -1;
}

}  // namespace

bool NamedLock::TryTake(const std::wstring& name, uint32_t* error) {
  Release();
  std::string file;
  if (!LockFileName(name, file)) return Report(error, kErrorInvalidName);
  uint32_t code = 0;
  const int fd = LockFile(file, code);
  if (fd < 0) return Report(error, code);
  handle_ = fd;
  file_ = file;
  return Report(error, 0);
}

bool NamedLock::Take(const std::wstring& name, uint32_t timeoutMs, uint32_t* error) {
  Release();
  std::string file;
  if (!LockFileName(name, file)) return Report(error, kErrorInvalidName);
  // flock has no time limit of its own; the holders this waits for hold for
  // seconds, so asking again every 20 ms costs nothing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    uint32_t code = 0;
    const int fd = LockFile(file, code);
    if (fd >= 0) {
      handle_ = fd;
      file_ = file;
      return Report(error, 0);
    }
    if (code != kErrorAlreadyExists) return Report(error, code);
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Report(error, kErrorWaitTimeout);
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20)));
  }
}

void NamedLock::Release() {
  if (!held()) return;
  const int fd = static_cast<int>(handle_);
  // Removed while still locked, and only while the name still leads to our
  // file: a waiter that opened it meanwhile notices and starts again.
  uint32_t code = 0;
  const int folder = OpenLockFolder(code);
  if (folder >= 0) {
    if (NamesFile(folder, file_, fd)) ::unlinkat(folder, file_.c_str(), 0);
    ::close(folder);
  }
  // Closing the only descriptor of the open file lets the lock go.
  ::close(fd);
  handle_ = kNone;
  file_.clear();
}

}  // namespace dl
