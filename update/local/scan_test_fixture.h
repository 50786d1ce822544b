// For the scan tests: an installation in a temporary folder, the manifest that
// describes it, and the run's cache, progress and cancel flag.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "crypto/sha256.h"
#include "release/manifest.h"
#include "tests/support/temp_folder.h"
#include "update/local/hash_cache.h"
#include "update/local/scan.h"
#include "update/sync_types.h"

namespace dl {

class ScanTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    options_.root = temp_.path();
    options_.hashThreads = 2;
  }

  static std::string DigestOf(std::string_view content) { return Sha256Hex(content.data(), content.size()); }

  void Write(std::string_view relative, std::string_view content) {
    ASSERT_TRUE(WriteFileAtomic(temp_.Join(relative), content.data(), content.size())) << relative;
  }

  // Lists a file in the manifest as the release has it; returns its index.
  uint32_t List(std::string_view relative, std::string_view releaseContent, bool once = false) {
    ManifestFile file;
    file.path = std::string(relative);
    file.size = static_cast<int64_t>(releaseContent.size());
    file.sha256 = DigestOf(releaseContent);
    file.once = once;
    manifest_.files.push_back(file);
    return static_cast<uint32_t>(manifest_.files.size() - 1);
  }

  // Lists a file and installs it with the same content.
  uint32_t Install(std::string_view relative, std::string_view content, bool once = false) {
    Write(relative, content);
    return List(relative, content, once);
  }

  ScanResult Scan() { return ScanInstallation(options_, manifest_, cache_, progress_, cancel_); }

  // Whether the cache vouches for the file as it is on disk now.
  bool Cached(std::string_view relative, std::string* digest = nullptr) const {
    const FileStat stat = StatFile(temp_.Join(relative));
    std::string found;
    const bool hit =
        cache_.Lookup(relative, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), found);
    if (digest != nullptr) *digest = found;
    return hit;
  }

  static bool Contains(const std::vector<uint32_t>& list, uint32_t index) {
    return std::find(list.begin(), list.end(), index) != list.end();
  }

  TempFolder temp_;
  Manifest manifest_;
  SyncOptions options_;
  HashCache cache_;
  SyncProgress progress_;
  std::atomic<bool> cancel_{false};
};

}  // namespace dl
