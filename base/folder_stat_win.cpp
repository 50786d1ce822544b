#include "base/folder_stat.h"

namespace dl {

// One attribute query by full path is what the system offers here; there is
// nothing to keep between paths.
FolderStat::~FolderStat() = default;

FileStat FolderStat::Stat(const std::wstring& path) { return StatFile(path); }

}  // namespace dl
