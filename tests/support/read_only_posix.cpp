#include "tests/support/read_only.h"

#include <sys/stat.h>

#include "base/unicode.h"

namespace dl {

bool MakeReadOnly(const std::wstring& path) {
  const std::string name = ToUtf8(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return false;
  return ::chmod(name.c_str(), st.st_mode & 07555) == 0;
}

}  // namespace dl
