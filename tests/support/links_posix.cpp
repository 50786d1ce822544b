#include "tests/support/links.h"

#include <unistd.h>

#include "base/unicode.h"

namespace dl {

bool MakeFolderLink(const std::wstring& path, const std::wstring& target) {
  return ::symlink(ToUtf8(target).c_str(), ToUtf8(path).c_str()) == 0;
}

bool RemoveFolderLink(const std::wstring& path) { return ::unlink(ToUtf8(path).c_str()) == 0; }

bool MakeHardLink(const std::wstring& path, const std::wstring& existing) {
  return ::link(ToUtf8(existing).c_str(), ToUtf8(path).c_str()) == 0;
}

}  // namespace dl
