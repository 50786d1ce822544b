#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "update/sync_hostile_test_fixture.h"

namespace dl {
namespace {

// A folder link inside the root that leads to the victim folder: no write, no
// deletion may pass through it.
TEST_F(HostileManifestTest, AFolderLinkInsideTheRootLeadsNowhere) {
  ASSERT_EQ(::symlink(ToUtf8(outer_.Join("disari")).c_str(), ToUtf8(outer_.Join("oyun/baglanti")).c_str()), 0);
  const ManifestFile planted = Serve("baglanti/yeni.bin", "yeni");
  const ManifestFile replaced = Serve("baglanti/kurban.txt", "degisti");
  const std::string entry = [](const ManifestFile& f) {
    return "{\"path\": \"" + f.path + "\", \"size\": " + std::to_string(f.size) + ", \"sha256\": \"" + f.sha256 + "\"}";
  }(planted);
  const std::string other = "{\"path\": \"" + replaced.path + "\", \"size\": " + std::to_string(replaced.size) +
                            ", \"sha256\": \"" + replaced.sha256 + "\"}";

  // Downloads through the link fail; nothing is deleted after a failure anyway.
  SyncResult writes = RunWith(
      "{\"launch\": {\"exe\": \"\"}, \"baseUrl\": \"" + BaseUrl() + "\", \"files\": [" + entry + ", " + other + "]}",
      "yazma");
  EXPECT_EQ(writes.outcome, SyncOutcome::Error);
  EXPECT_EQ(writes.failedCount, 2);
  ExpectOutsideUntouched("yazma", {L"disari", L"oyun"});

  // The remove list and the sweep never reach through it either.
  SyncResult deletes = RunWith(
      "{\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, \"files\": [], "
      "\"remove\": [\"baglanti/kurban.txt\", \"baglanti\"]}",
      "silme");
  EXPECT_EQ(deletes.outcome, SyncOutcome::Ok) << ToUtf8(deletes.message);
  EXPECT_EQ(deletes.removedCount, 0);
  ExpectOutsideUntouched("silme", {L"disari", L"oyun"});
}

}  // namespace
}  // namespace dl
