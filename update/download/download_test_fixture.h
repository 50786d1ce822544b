// For the download tests: a folder of content on the fault server that only
// this test uses, manifest entries for it, and the run's log read back as its
// texts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/launcher_log.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "release/manifest.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/fetch_verified.h"
#include "update/sync_types.h"

namespace dl {

// The entry the manifest would have for `content`.
inline ManifestFile EntryFor(std::string_view path, std::string_view content) {
  ManifestFile file;
  file.path = std::string(path);
  file.size = static_cast<int64_t>(content.size());
  file.sha256 = Sha256Hex(content.data(), content.size());
  return file;
}

// A name no other test or test process uses on the shared server.
inline std::string UniqueServerFolder() {
  const std::string path = FaultPath("", "x");  // "/__fault/id=<unique>/x"
  const size_t start = path.find('=') + 1;
  return std::string("u").append(path, start, path.rfind('/') - start);
}

// The texts of the log's lines, without their time stamps.
inline std::vector<std::string> LogTexts(const std::wstring& path) {
  std::string bytes;
  std::vector<std::string> texts;
  if (!ReadWholeFile(path, bytes)) return texts;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    texts.push_back(line.size() >= 13 ? line.substr(13) : line);  // "HH:MM:SS.mmm "
    start = end + 2;
  }
  return texts;
}

class DownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    ASSERT_FALSE(root_.path().empty());
    ASSERT_FALSE(logFolder_.path().empty());
    ASSERT_TRUE(log_.Open(LogPath()));
    options_.root = root_.path();
    options_.log = &log_;
    folder_ = UniqueServerFolder();
  }

  std::wstring LogPath() const { return logFolder_.Join("Launcher.log"); }

  // The texts logged so far; the log takes no more lines afterwards.
  std::vector<std::string> Logged() {
    log_.Close();
    return LogTexts(LogPath());
  }

  // Base URL of this test's content folder; `items` puts the server's faults
  // in front of every file of it.
  std::string BaseUrl(std::string_view items = "") const { return FaultServerUrl(BasePath(items)); }
  std::string BasePath(std::string_view items = "") const {
    if (items.empty()) return "/" + folder_ + "/files/";
    return "/__fault/" + std::string("id=") + folder_ + "," + std::string(items) + "/" + folder_ + "/files/";
  }

  // Makes the server serve `content` for the relative path under BaseUrl and
  // returns the manifest's entry for it.
  ManifestFile Serve(std::string_view path, const std::string& content) {
    EXPECT_TRUE(FaultServerStore("/" + folder_ + "/files/" + EncodeUrlPath(path), content)) << path;
    return EntryFor(path, content);
  }

  // The Range header of the n-th request for the file under BasePath(items),
  // "" when it had none, "<none>" when there was no such request.
  std::string RangeOf(const ManifestFile& file, int n, std::string_view items = "") const {
    std::string head, body, value;
    if (!FaultServerRequest(BasePath(items) + EncodeUrlPath(file.path), n, head, body)) return "<none>";
    return FindHeader(head, "Range", value) ? value : "";
  }

  // Requests the server saw for a file under BasePath(items).
  int64_t Requests(const ManifestFile& file, std::string_view items = "") const {
    return FaultServerRequestCount(BasePath(items) + EncodeUrlPath(file.path));
  }

  TempFolder root_;
  TempFolder logFolder_;
  LauncherLog log_;
  SyncOptions options_;
  SyncProgress progress_;
  std::atomic<bool> cancel_{false};
  std::string folder_;
};

}  // namespace dl
