#include "base/file_ops.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "base/error_posix.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool Fail(uint32_t* error, int code) {
  if (error != nullptr) *error = ErrnoToWindowsError(code);
  return false;
}

}  // namespace

bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error) {
  const std::string target = ToUtf8(to);
  struct stat st;
  // rename() would replace an empty folder; Windows never replaces a folder.
  if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(error, EACCES);
  if (rename(ToUtf8(from).c_str(), target.c_str()) == 0) return true;
  return Fail(error, errno);
}

bool DeleteFileAt(const std::wstring& path, uint32_t* error) {
  const std::string name = ToUtf8(path);
  struct stat st;
  if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(error, EACCES);
  if (unlink(name.c_str()) == 0) return true;
  return Fail(error, errno);
}

}  // namespace dl
