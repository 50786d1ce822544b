#include "update/ready_folders.h"

namespace dl {

bool ReadyFolders::Contains(std::string_view folder) const {
  std::lock_guard<std::mutex> hold(lock_);
  return folders_.contains(std::string(folder));
}

void ReadyFolders::Add(std::string_view folder) {
  std::lock_guard<std::mutex> hold(lock_);
  folders_.emplace(folder);
}

}  // namespace dl
