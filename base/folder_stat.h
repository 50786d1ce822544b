// StatFile for many paths in a row, most of them sharing their folder with
// the path before: where the system allows it, the folder is looked up once and
// each file from it, instead of walking every full path from the root.
//
// One per thread. Each result is exactly StatFile's for the path, except that a
// folder replaced (renamed, deleted and created again) while one FolderStat
// works in it is still seen as it was when the FolderStat first went there.
#pragma once

#include <cstdint>
#include <string>

#include "base/files.h"

namespace dl {

class FolderStat {
 public:
  FolderStat() = default;
  ~FolderStat();
  FolderStat(const FolderStat&) = delete;
  FolderStat& operator=(const FolderStat&) = delete;

  FileStat Stat(const std::wstring& path);

 private:
  std::wstring folder_;  // the folder of the last path (native form)
  intptr_t handle_ = -1;  // the system's handle of folder_, -1 when none
};

}  // namespace dl
