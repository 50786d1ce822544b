/*
 * Guards one folder set with a mutex; each call holds lock_ for its whole body, so the pool's
 * workers may call Contains and Add at the same time.
 */
#include "update/local/ready_folders.h"

#include "base/paths.h"

namespace dl {

bool ReadyFolders::Contains(std::string_view folder) const {
  std::lock_guard<std::mutex> hold(lock_);
  return folders_.contains(std::string(folder));
}

void ReadyFolders::Add(std::string_view folder) {
  std::lock_guard<std::mutex> hold(lock_);
  folders_.emplace(folder);
}

std::vector<std::wstring> ReadyFolders::FullPaths(const std::wstring& root) const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<std::wstring> paths;
  paths.reserve(folders_.size());
  // The root is stored as "" and comes back as root itself, without a separator; the order follows
  // the unordered set.
  for (const std::string& folder : folders_) paths.push_back(folder.empty() ? root : JoinPath(root, folder));
  return paths;
}

}  // namespace dl
