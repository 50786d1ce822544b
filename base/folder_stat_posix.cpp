#include "base/folder_stat.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "base/files_posix.h"
#include "base/unicode.h"

namespace dl {

FolderStat::~FolderStat() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

FileStat FolderStat::Stat(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  // No folder part, the root folder, or a name ending in '/': the plain query.
  if (slash == std::wstring::npos || slash == 0 || slash + 1 == path.size()) return StatFile(path);
  const std::wstring_view folder(path.data(), slash);
  if (folder != folder_) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    folder_.assign(folder);
    // A handle for lookups only: no read permission needed, nothing is read.
    handle_ = ::open(ToUtf8(folder_).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // A folder that cannot be opened (missing, not a folder, no search right):
  // the full path gives the answer StatFile gives.
  if (handle_ < 0) return StatFile(path);
  return StatFileAt(static_cast<int>(handle_), ToUtf8(std::wstring_view(path).substr(slash + 1)).c_str());
}

}  // namespace dl
