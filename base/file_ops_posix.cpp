#include "base/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error_posix.h"
#include "base/paths.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool Fail(uint32_t* error, int code) {
  if (error != nullptr) *error = ErrnoToWindowsError(code);
  return false;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A rename is only durable once the folder holding the name is on disk. The
// move itself has happened by then, so a failure here is not reported.
void SyncFolderOf(const std::wstring& path) {
  std::wstring folder = ParentDirectory(path);
  if (folder.empty()) folder = L".";
  const int fd = ::open(ToUtf8(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Windows never moves over an existing name unless asked to. Some file systems
// lack RENAME_NOREPLACE; a hard link fails on an existing name just the same.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    // No hard links either (a FAT volume): check, then rename. Only another
    // program creating `to` in between could be overwritten.
    if (Exists(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  if (::unlink(from.c_str()) == 0) return 0;
  const int code = errno;
  ::unlink(to.c_str());
  return code;
}

}  // namespace

bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error) {
  const std::string target = ToUtf8(to);
  // rename() would replace an empty folder; Windows never replaces a folder.
  if (IsFolder(target)) return Fail(error, EACCES);
  if (rename(ToUtf8(from).c_str(), target.c_str()) == 0) return true;
  return Fail(error, errno);
}

bool MoveFileWithFlags(const std::wstring& from, const std::wstring& to, uint32_t flags, uint32_t* error) {
  const std::string source = ToUtf8(from);
  const std::string target = ToUtf8(to);
  int code = 0;
  if (flags & kMoveReplaceExisting) {
    if (IsFolder(target)) return Fail(error, EACCES);
    if (::rename(source.c_str(), target.c_str()) != 0) code = errno;
  } else {
    code = RenameNoReplace(source, target);
  }
  if (code != 0) {
    // Windows tells a missing source (2) from a missing target folder (3);
    // callers take the first for a file the virus scanner removed.
    if (code == ENOENT && Exists(source)) code = ENOTDIR;
    return Fail(error, code);
  }
  if (flags & kMoveWriteThrough) {
    SyncFolderOf(to);
    if (ParentDirectory(from) != ParentDirectory(to)) SyncFolderOf(from);
  }
  return true;
}

bool MakeMovesDurable(const std::wstring& root, const std::vector<std::wstring>& folders, uint32_t* error,
                      bool* contentsDurable) {
  if (contentsDurable != nullptr) *contentsDurable = false;
  // Past this many folders one flush of the file system is cheaper than a
  // journal commit per folder.
  constexpr size_t kFolderFlushLimit = 32;
  const bool whole = folders.size() > kFolderFlushLimit;
  int first = 0;
  for (size_t i = 0; i < (whole ? 1 : folders.size()) && first == 0; ++i) {
    const int fd = ::open(ToUtf8(whole ? root : folders[i]).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      first = errno;
      break;
    }
    if ((whole ? ::syncfs(fd) : ::fsync(fd)) != 0) first = errno;
    ::close(fd);
  }
  if (first != 0) return Fail(error, first);
  if (error != nullptr) *error = 0;
  if (contentsDurable != nullptr) *contentsDurable = whole;
  return true;
}

bool FlushFileData(const std::wstring& path, uint32_t* error) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  int code = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    code = errno;
    break;
  }
  ::close(fd);
  if (code != 0) return Fail(error, code);
  if (error != nullptr) *error = 0;
  return true;
}

bool DeleteFileAt(const std::wstring& path, uint32_t* error) {
  const std::string name = ToUtf8(path);
  if (IsFolder(name)) return Fail(error, EACCES);
  if (unlink(name.c_str()) == 0) return true;
  return Fail(error, errno);
}

bool DeleteEmptyFolder(const std::wstring& path, uint32_t* error) {
  const std::string name = ToUtf8(path);
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) return Fail(error, errno);
  if (!S_ISDIR(st.st_mode)) return Fail(error, ENOTDIR);
  if (::rmdir(name.c_str()) == 0) return true;
  return Fail(error, errno);
}

bool ProbeOpenForRead(const std::wstring& path, uint32_t* error) {
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  ::close(fd);
  return true;
}

bool CopyRunPermission(const std::wstring& from, const std::wstring& to, uint32_t* error) {
  struct stat source, target;
  const std::string targetName = ToUtf8(to);
  if (::stat(ToUtf8(from).c_str(), &source) != 0 || ::stat(targetName.c_str(), &target) != 0) return Fail(error, errno);
  const mode_t run = S_IXUSR | S_IXGRP | S_IXOTH;
  if (::chmod(targetName.c_str(), (target.st_mode & 07777 & ~run) | (source.st_mode & run)) == 0) return true;
  return Fail(error, errno);
}

bool ClearReadOnly(const std::wstring& path, uint32_t* error) {
  const std::string name = ToUtf8(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return Fail(error, errno);
  if (st.st_mode & S_IWUSR) return true;
  if (::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0) return true;
  return Fail(error, errno);
}

}  // namespace dl
