// Files that cannot be read, made the Linux way: no mandatory locks here, so a
// file without read permission, and a link that leads nowhere.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "update/local/scan_test_fixture.h"
#include "update/local/stat_and_hash.h"

namespace dl {
namespace {

using Indices = std::vector<uint32_t>;

TEST_F(ScanTest, AFileThatCannotBeOpenedIsFetched) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
  const uint32_t locked = Install("Data/locked.pak", "locked");
  Install("Data/open.pak", "open");
  const std::string native = ToUtf8(temp_.Join("Data/locked.pak"));
  ASSERT_EQ(chmod(native.c_str(), 0), 0);

  const ScanResult result = Scan();
  chmod(native.c_str(), 0644);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.toFetch, Indices{locked});
  EXPECT_EQ(result.rehashedCount, 1u);
  EXPECT_EQ(progress_.scanFilesDone.load(), 2) << "a failed file counts as examined";
  EXPECT_FALSE(Cached("Data/locked.pak"));
}

// Works for root too: the link is a zero-size entry, so its size matches an
// empty release file and only reading it can fail.
TEST_F(ScanTest, ALinkThatLeadsNowhereFailsToHashAndIsFetched) {
  const uint32_t dangling = List("Data/empty.dat", "");
  Install("Data/open.pak", "open");
  ASSERT_EQ(symlink("nowhere", ToUtf8(temp_.Join("Data/empty.dat")).c_str()), 0);

  const ScanResult result = Scan();
  EXPECT_EQ(result.toFetch, Indices{dangling});
  EXPECT_EQ(result.rehashedCount, 1u);
  EXPECT_EQ(progress_.scanFilesTotal.load(), 2);
  EXPECT_EQ(progress_.scanFilesDone.load(), 2);
}

TEST_F(ScanTest, StatFirstFollowsAFileLinkToItsTarget) {
  Write("Data/target.pak", "target content");
  const std::wstring link = temp_.Join("Data/link.pak");
  ASSERT_EQ(symlink("target.pak", ToUtf8(link).c_str()), 0);
  ASSERT_EQ(symlink("nowhere", ToUtf8(temp_.Join("Data/dangling.pak")).c_str()), 0);
  const FileStat target = StatFile(temp_.Join("Data/target.pak"));

  std::vector<ScanItem> items(2);
  items[0].path = "Data/link.pak";
  items[0].fullPath = link;
  items[1].path = "Data/dangling.pak";
  items[1].fullPath = temp_.Join("Data/dangling.pak");
  HashOptions options;
  options.statFirst = true;
  ASSERT_TRUE(StatAndHash(items, &cache_, options, nullptr, nullptr));

  EXPECT_EQ(items[0].size, 14);
  EXPECT_EQ(items[0].mtime, static_cast<int64_t>(target.lastWrite));
  EXPECT_TRUE(items[0].hashed);
  EXPECT_EQ(items[0].sha256, DigestOf("target content"));
  std::string digest;
  EXPECT_TRUE(cache_.Lookup("Data/link.pak", 14, static_cast<int64_t>(target.lastWrite), digest))
      << "the target's size and time are what the check after reading compares";

  EXPECT_TRUE(items[1].exists);
  EXPECT_FALSE(items[1].hashed);
  EXPECT_EQ(items[1].winError, 2u);
}

}  // namespace
}  // namespace dl
