// The folders one download phase has already checked: reached without passing
// a folder link and present (found or made). Later files in the same folder skip
// those checks, which cost a query per path component and one more per folder;
// on a release of many small files they were a large share of each download.
// After the pool the same list names the folders whose new entries must be
// made durable. Thread-safe; shared by the pool's workers.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace dl {

class ReadyFolders {
 public:
  // `folder` is a manifest path's folder part ("" for the root), as written in
  // the manifest.
  bool Contains(std::string_view folder) const;
  void Add(std::string_view folder);
  // Every folder added, joined to `root`: where the phase's moves went.
  std::vector<std::wstring> FullPaths(const std::wstring& root) const;

 private:
  mutable std::mutex lock_;
  std::unordered_set<std::string> folders_;
};

}  // namespace dl
