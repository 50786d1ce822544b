#include "tests/support/executable.h"

#include <sys/stat.h>

#include "base/unicode.h"

namespace dl {

bool MakeExecutable(const std::wstring& path) {
  struct stat st;
  const std::string name = ToUtf8(path);
  return ::stat(name.c_str(), &st) == 0 && ::chmod(name.c_str(), st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH) == 0;
}

}  // namespace dl
