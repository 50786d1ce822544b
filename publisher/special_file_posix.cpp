/*
 * Asks lstat about the entry itself, so a link counts as a link, never as its target's kind.
 */
#include "publisher/special_file.h"

#include <sys/stat.h>

#include "base/unicode.h"

namespace dl {

bool IsSpecialFile(const std::wstring& path) {
  struct stat info {};
  if (::lstat(ToUtf8(path).c_str(), &info) != 0) return false;
  return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode) && !S_ISLNK(info.st_mode);
}

}  // namespace dl
