// A file another program holds without sharing, made with the Windows call
// directly.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/local/scan_test_fixture.h"
#include "update/local/stat_and_hash.h"

namespace dl {
namespace {

using Indices = std::vector<uint32_t>;

TEST_F(ScanTest, AFileHeldWithoutSharingIsFetched) {
  const uint32_t held = Install("Data/held.pak", "held");
  Install("Data/open.pak", "open");
  // With share mode 0, every other open of the file fails while this handle stays open.
  HANDLE holder = CreateFileW(temp_.Join("Data/held.pak").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const ScanResult result = Scan();
  std::vector<ScanItem> items(1);
  items[0].path = "Data/held.pak";
  items[0].fullPath = temp_.Join("Data/held.pak");
  HashOptions statFirst;
  statFirst.statFirst = true;
  // With statFirst, StatAndHash gathers the metadata itself; no cache, progress or cancel flag is
  // passed.
  const bool finished = StatAndHash(items, nullptr, statFirst, nullptr, nullptr);
  CloseHandle(holder);

  EXPECT_TRUE(finished);
  EXPECT_TRUE(items[0].exists) << "the attribute query works on a held file";
  EXPECT_FALSE(items[0].hashed);
  // The error of the failed open is kept in winError, and the held file stays unhashed.
  EXPECT_EQ(items[0].winError, 32u);
  EXPECT_FALSE(result.cancelled);
  EXPECT_EQ(result.toFetch, Indices{held});
  // Only open.pak counts: the held file was never hashed, so it is fetched as a failed hashing.
  EXPECT_EQ(result.rehashedCount, 1u);
  EXPECT_EQ(progress_.scanFilesDone.load(), 2) << "a failed file counts as examined";
  EXPECT_FALSE(Cached("Data/held.pak"));
}

}  // namespace
}  // namespace dl
