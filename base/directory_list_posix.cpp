#include "base/directory_list.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/clock.h"
#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {
namespace {

class Directory {
 public:
  explicit Directory(DIR* dir) : dir_(dir) {}
  ~Directory() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

uint32_t LastError() { return ErrnoToWindowsError(errno); }

uint64_t ToFileTime(const struct timespec& time) { return FileTimeFromUnix(time.tv_sec, time.tv_nsec); }

// A name that is not UTF-8 cannot be written as a relative path: each of its
// non-ASCII bytes becomes a lone surrogate, which no conversion to UTF-8 keeps,
// so callers can tell it from a real name (and never reach a different file).
std::wstring NameToWide(const char* name) {
  const std::string_view bytes(name);
  std::wstring wide = ToUtf16(bytes);
  if (ToUtf8(wide) == bytes) return wide;
  wide.clear();
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    wide += static_cast<wchar_t>(byte < 0x80 ? byte : 0xDC00 | byte);
  }
  return wide;
}

uint32_t AttributesOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return kAttributeDirectory;
  uint32_t attributes = kAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

}  // namespace

uint32_t ListDirectory(const std::wstring& folder, bool enterLink, std::vector<DirectoryEntry>& entries) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (enterLink ? 0 : O_NOFOLLOW);
  FileDescriptor fd(::open(ToUtf8(folder).c_str(), flags));
  if (!fd.valid()) return LastError();
  Directory dir(::fdopendir(fd.get()));
  if (dir.get() == nullptr) return LastError();
  fd.Release();  // the stream owns it now
  const int dirFd = ::dirfd(dir.get());

  while (const struct dirent* found = ::readdir(dir.get())) {
    struct stat info;
    // An entry removed since the folder was read is simply no longer there.
    if (::fstatat(dirFd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirectoryEntry entry;
    entry.name = NameToWide(found->d_name);
    entry.lastWrite = ToFileTime(info.st_mtim);
    if (S_ISLNK(info.st_mode)) {
      // Like a Windows directory link or file link: the target decides which,
      // and a dangling link is a file link.
      struct stat target;
      const bool toFolder = ::fstatat(dirFd, found->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      entry.attributes = kAttributeReparsePoint | (toFolder ? kAttributeDirectory : kAttributeArchive);
    } else {
      entry.attributes = AttributesOf(info);
      if (!S_ISDIR(info.st_mode)) entry.size = static_cast<uint64_t>(info.st_size);
    }
    entries.push_back(std::move(entry));
  }
  return 0;
}

uint32_t CountHardLinks(const std::wstring& path, uint32_t& count) {
  struct stat info;
  if (::lstat(ToUtf8(path).c_str(), &info) != 0) return LastError();
  count = static_cast<uint32_t>(info.st_nlink);
  return 0;
}

uint32_t QueryFolderIdentity(const std::wstring& folder, FolderIdentity& identity) {
  struct stat info;
  if (::stat(ToUtf8(folder).c_str(), &info) != 0) return LastError();
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return 0;
}

uint32_t StatThroughLink(const std::wstring& path, FileStat& stat) {
  // A path-only handle: opening a pipe or device this way never blocks or
  // touches it, and fstat still sees the target.
  FileDescriptor fd(::open(ToUtf8(path).c_str(), O_PATH | O_CLOEXEC));
  if (!fd.valid()) return LastError();
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return LastError();
  if (S_ISDIR(info.st_mode)) return ErrnoToWindowsError(EISDIR);
  stat = FileStat{};
  stat.exists = true;
  stat.size = static_cast<uint64_t>(info.st_size);
  stat.lastWrite = ToFileTime(info.st_mtim);
  stat.attributes = AttributesOf(info);
  return 0;
}

}  // namespace dl
