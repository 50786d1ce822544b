#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(RootTagTest, FirstEightDigitsWithTheLowestBitSet) {
  struct Row {
    const char* hash;
    uint32_t tag;
  };
  const Row rows[] = {
      {"00000000ffffffffffffffffffffffffffffffffffffffffffffffffffffffff", 1},
      {"0000000affffffffffffffffffffffffffffffffffffffffffffffffffffffff", 11},
      {"0000000b00000000000000000000000000000000000000000000000000000000", 11},
      {"12345678", 0x12345679},
      {"ffffffff", 4294967295u},
      {"fffffffe", 4294967295u},
      {"80000000", 0x80000001},
      {"525e096d1bf460f70e9c1683951313cb5fee10b616b73d94bb2d3fbb812da742", 0x525e096d},
      {"FFFFFFF0", 0xfffffff1},  // not what RootHash writes, read all the same
      {"1234567", 1},            // too short
      {"", 1},
      {"1234567g", 1},  // not hexadecimal
      {"-1234567", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.hash);
    EXPECT_EQ(RootTagFromHash(row.hash), row.tag);
  }
}

TEST(RootTagTest, OneFolderGivesOneNameHoweverItIsWritten) {
  TempFolder folder;
  const std::wstring root = folder.Join("Oyun Klasörü");
  const std::wstring name = InstanceMutexName(root);
  ASSERT_EQ(name.size(), 17u + 24u);
  EXPECT_EQ(name.substr(0, 17), L"Local\\DmLauncher_");
  EXPECT_EQ(RootHash(root).size(), 64u);
  EXPECT_EQ(RootHash(root).substr(0, 24), ToUtf8(name.substr(17)));
  EXPECT_EQ(RootTag(root) & 1u, 1u);

  const std::wstring spellings[] = {
      root + kNativeSeparator,
      root + kNativeSeparator + kNativeSeparator,
      ToUpperWide(root),
      folder.path() + kNativeSeparator + L"." + kNativeSeparator + L"oyun KLASÖRÜ",
      root + kNativeSeparator + L"alt" + kNativeSeparator + L"..",
  };
  for (const std::wstring& spelling : spellings) {
    SCOPED_TRACE(ToUtf8(spelling));
    EXPECT_EQ(InstanceMutexName(spelling), name);
    EXPECT_EQ(RootTag(spelling), RootTag(root));
  }
  EXPECT_NE(InstanceMutexName(root + L"2"), name);
  EXPECT_NE(InstanceMutexName(folder.path()), name);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // A lock_holder child that takes the root's lock; returns what it reported.
  std::string StartHolder(ChildProcess& child, const std::wstring& root) {
    static std::atomic<int> counter{0};
    const std::wstring ready = folder_.Join("ready" + std::to_string(counter++));
    uint32_t error = 0;
    EXPECT_TRUE(child.Start(HelperProgramPath("lock_holder"), {L"try", InstanceMutexName(root), ready}, &error))
        << error;
    std::string report;
    EXPECT_TRUE(WaitForFile(ready, 60000));
    ReadWholeFile(ready, report);
    return report;
  }

  TempFolder folder_;
  const std::wstring rootA_ = folder_.Join("OyunA");
  const std::wstring rootB_ = folder_.Join("OyunB");
};

TEST_F(SingleInstanceTest, ASecondLauncherOfTheSameRootIsRefusedUntilTheFirstIsKilled) {
  ChildProcess first;
  ASSERT_EQ(StartHolder(first, rootA_), "1");

  EXPECT_FALSE(AcquireInstanceMutex(rootA_).held());
  EXPECT_FALSE(AcquireInstanceMutex(ToUpperWide(rootA_) + kNativeSeparator).held());
  NamedLock other = AcquireInstanceMutex(rootB_);
  EXPECT_TRUE(other.held()) << "launchers of different roots run side by side";

  first.Kill();
  bool taken = false;
  for (int i = 0; i < 100 && !taken; ++i) {
    taken = AcquireInstanceMutex(rootA_).held();
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(taken) << "a killed launcher leaves no stale lock";
}

TEST_F(SingleInstanceTest, AnotherProcessSeesTheRootThisOneHolds) {
  NamedLock mine = AcquireInstanceMutex(rootA_);
  ASSERT_TRUE(mine.held());
  ChildProcess second;
  EXPECT_EQ(StartHolder(second, rootA_), "0 183");
  ChildProcess sideBySide;
  EXPECT_EQ(StartHolder(sideBySide, rootB_), "1");

  mine.Release();
  ChildProcess after;
  EXPECT_EQ(StartHolder(after, rootA_), "1");
}

}  // namespace
}  // namespace dl
