// For the sync-run tests: a release on the fault server (its manifest written
// from the served files) and a root to synchronise with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "release/trusted_keys.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/local/sweep_reach.h"
#include "update/sync_run.h"

namespace dl {

// A release on the fault server (policy 0: no signatures) and a root to
// synchronise with it.
class SyncRunTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    options_.dataDir = root_.Join("LauncherData");
    options_.signaturePolicy = SignaturePolicy::Off;
    options_.downloadThreads = 3;
    options_.trustedKeys = TrustedKeyTable();
    options_.trustedKeyCount = TrustedKeyCount();
    // These roots are the launcher's own, as one it installed into: the sweep
    // reaches all of them (sweep_reach_test.cpp covers roots it did not).
    ASSERT_TRUE(ClaimSweepReach(options_, "").wholeRoot);
  }

  // Serves `content` as `path`; a path released again gets the new content.
  void Release(const std::string& path, const std::string& content) {
    for (ManifestFile& file : files_) {
      if (file.path == path) {
        file = Serve(path, content);
        return;
      }
    }
    files_.push_back(Serve(path, content));
  }

  // The manifest text; `extra` goes in as further members ("…": …, ).
  std::string ManifestText(const std::string& extra = "\"launch\": {\"exe\": \"\"}, ") const {
    std::string text = "{\"format\": 1, \"generatedAtUtc\": \"2026-12-01T10:00:00Z\", " + extra + "\"files\": [";
    for (size_t i = 0; i < files_.size(); ++i) {
      text += i ? ", " : "";
      text += "{\"path\": \"" + files_[i].path + "\", \"size\": " + std::to_string(files_[i].size) +
              ", \"sha256\": \"" + files_[i].sha256 + "\"}";
    }
    return text + "]}";
  }

  void Publish(const std::string& extra = "\"launch\": {\"exe\": \"\"}, ") {
    ASSERT_TRUE(FaultServerStore("/" + folder_ + "/manifest.json", ManifestText(extra)));
    options_.manifestUrl = FaultServerUrl("/" + folder_ + "/manifest.json");
  }

  SyncResult Run() {
    progress_.phase.store(0);
    return RunSync(options_, progress_, cancel_);
  }

  void Put(const std::string& path, const std::string& content) {
    ASSERT_TRUE(EnsureParentDirectory(root_.Join(path)));
    ASSERT_TRUE(WriteFileAtomic(root_.Join(path), content.data(), content.size()));
  }
  bool Exists(const std::string& path) const { return StatFile(root_.Join(path)).exists; }
  std::string Read(const std::string& path) const {
    std::string bytes;
    return ReadWholeFile(root_.Join(path), bytes) ? bytes : "<missing>";
  }

  std::vector<ManifestFile> files_;
};

}  // namespace dl
