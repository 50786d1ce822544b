// Which servers a run asks for the manifest and which ones serve its files.
#include "update/run/sync_mirrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "update/sync_types.h"

namespace dl {
namespace {

// Brackets each entry so that empty items and the boundaries between items stay visible in the
// compared text, e.g. {"a","b"} gives "[a][b]".
std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += "[" + item + "]";
  return out;
}

// The options, progress and cancel flag are held here because SyncRun binds all three by
// reference, so they must outlive each run built in a test.
class SyncMirrorsTest : public testing::Test {
 protected:
  SyncOptions options_;
  SyncProgress progress_;
  std::atomic<bool> cancel_{false};
};

// Each row pairs Server.ini mirrors with the expected manifest URLs; the last row lists nine
// usable mirrors, and m9 is left out by kMaxSettingsMirrors.
TEST_F(SyncMirrorsTest, ThePatchServerComesFirstThenEachUsableMirrorOnce) {
  const struct {
    const char* name;
    std::vector<std::string> mirrors;
    std::string servers;
  } rows[] = {
      {"none", {}, "[http://p/yama/manifest.json]"},
      {"folders with and without '/'",
       {"http://a/yama/", "https://b:8443/y"},
       "[http://p/yama/manifest.json][http://a/yama/manifest.json][https://b:8443/y/manifest.json]"},
      {"a manifest URL as it is", {"http://a/test.json"}, "[http://p/yama/manifest.json][http://a/test.json]"},
      {"repeats and the patch server itself left out",
       {"http://p/yama", "http://a/", "http://a/manifest.json"},
       "[http://p/yama/manifest.json][http://a/manifest.json]"},
      {"no http(s) URL", {"ftp://a/", "yama/", "file:///C:/x/", "http://"}, "[http://p/yama/manifest.json]"},
      {"at most eight",
       {"http://m1/", "http://m2/", "http://m3/", "http://m4/", "http://m5/", "http://m6/", "http://m7/", "http://m8/",
        "http://m9/"},
       "[http://p/yama/manifest.json][http://m1/manifest.json][http://m2/manifest.json][http://m3/manifest.json]"
       "[http://m4/manifest.json][http://m5/manifest.json][http://m6/manifest.json][http://m7/manifest.json]"
       "[http://m8/manifest.json]"},
  };
  for (const auto& row : rows) {
    // Reassigned on every row because options_ is shared by all rows of the table.
    options_.manifestUrl = "http://p/yama/manifest.json";
    options_.mirrors = row.mirrors;
    // A fresh SyncRun per row, since it cannot be copied and reads options_ (e.g. maxBytesPerSec
    // for its rate cap) when it is constructed.
    SyncRun run(options_, progress_, cancel_);
    EXPECT_EQ(Joined(ManifestServers(run)), row.servers) << row.name;
  }
}

TEST_F(SyncMirrorsTest, FilesComeFromEveryServersContentFolderThenTheManifestsMirrors) {
  const std::vector<std::string> servers = {"http://p/yama/manifest.json", "http://a/y/manifest.json"};
  const struct {
    const char* name;
    std::string baseUrl;
    std::vector<std::string> manifestMirrors;
    std::vector<size_t> unreachable;
    std::vector<size_t> refused;
    std::string folders;
    std::string healthy;
  } rows[] = {
      {"relative baseUrl", "files/", {}, {}, {}, "[http://p/yama/files/][http://a/y/files/]", "11"},
      {"manifest mirrors after the servers",
       "veri/",
       {"https://c/yama/", "http://a/y/", "ftp://d/", "http://e/m.json"},
       {},
       {},
       "[http://p/yama/veri/][http://a/y/veri/][https://c/yama/veri/][http://e/veri/]",
       "1111"},
      {"an absolute baseUrl is one folder for all",
       "https://cdn/dosyalar/",
       {"http://c/"},
       {},
       {},
       "[https://cdn/dosyalar/]",
       "1"},
      {"a server whose manifest was refused serves nothing",
       "files/",
       {"http://c/"},
       {},
       {0},
       "[http://a/y/files/][http://c/files/]",
       "11"},
      {"one folder for all is kept for the server that was accepted",
       "https://cdn/dosyalar/",
       {},
       {},
       {0},
       "[https://cdn/dosyalar/]",
       "1"},
      {"a server that did not answer starts as failing",
       "files/",
       {"http://c/"},
       {0},
       {},
       "[http://p/yama/files/][http://a/y/files/][http://c/files/]",
       "011"},
  };
  for (const auto& row : rows) {
    Manifest manifest;
    manifest.baseUrl = row.baseUrl;
    manifest.mirrors = row.manifestMirrors;
    SyncRun run(options_, progress_, cancel_);
    const std::unique_ptr<MirrorSet> set = ContentMirrors(run, servers, manifest, row.unreachable, row.refused);
    std::vector<std::string> folders;
    std::string healthy;
    // Walks the set by index, so both the order of the folders and each folder's starting health
    // are checked.
    for (size_t i = 0; i < set->Size(); ++i) {
      folders.push_back(set->Url(i));
      healthy += set->Healthy(i) ? "1" : "0";
    }
    EXPECT_EQ(Joined(folders), row.folders) << row.name;
    EXPECT_EQ(healthy, row.healthy) << row.name;
  }
}

}  // namespace
}  // namespace dl
