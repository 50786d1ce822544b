#include "delta/block_match.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "delta/test_pattern.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr uint32_t kBlock = 1024;

struct Case {
  const char* name;
  std::string oldCopy;
  std::string fresh;
  size_t atLeastFound;  // blocks the old copy must be found to hold
  size_t atMostFound;
};

// Every block found must really be at its offset in the old copy; the counts
// show that the blocks were found wherever they moved.
void Check(const Case& c) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Join("eski.bin"), c.oldCopy.data(), c.oldCopy.size())) << c.name;
  const BlockIndex index = IndexBytes(c.fresh, kBlock);
  BlockSources sources;
  std::wstring error;
  uint32_t code = 0;
  ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski.bin"), sources, nullptr, error, code)) << c.name;
  ASSERT_EQ(sources.offset.size(), index.blocks.size()) << c.name;
  size_t found = 0;
  uint64_t bytes = 0;
  for (size_t i = 0; i < index.blocks.size(); ++i) {
    if (sources.offset[i] == kBlockNotFound) continue;
    ++found;
    bytes += index.BlockLength(i);
    EXPECT_EQ(c.oldCopy.substr(sources.offset[i], index.BlockLength(i)),
              c.fresh.substr(index.BlockOffset(i), index.BlockLength(i)))
        << c.name << ": block " << i;
  }
  EXPECT_EQ(found, sources.found) << c.name;
  EXPECT_EQ(bytes, sources.reusableBytes) << c.name;
  EXPECT_GE(found, c.atLeastFound) << c.name;
  EXPECT_LE(found, c.atMostFound) << c.name;
}

TEST(BlockMatchTest, BlocksAreFoundWhereverTheOldCopyHoldsThem) {
  const std::string base = Pattern(64 * kBlock + 300, 7);  // 64 whole blocks and a short last one
  std::string changed = base;
  for (const size_t at : {size_t{3 * kBlock + 10}, size_t{40 * kBlock}, size_t{63 * kBlock + 5}}) changed[at] ^= 0x5A;
  const std::string inserted = base.substr(0, 100) + Pattern(777, 9) + base.substr(100);
  const std::string zeros(20 * kBlock, '\0');
  const Case cases[] = {
      {"the same file", base, base, 65, 65},
      {"three blocks changed in place", base, changed, 62, 62},
      {"bytes inserted near the start: the rest is found shifted", base, inserted, 64, 65},
      // The old short last block now starts a whole block that mixes in new bytes.
      {"bytes appended", base, base + Pattern(5 * kBlock, 3), 64, 64},
      {"old copy cut short", base.substr(0, 30 * kBlock + 17), base, 30, 30},
      {"empty old copy", "", base, 0, 0},
      {"old copy unrelated", Pattern(70 * kBlock, 99), base, 0, 0},
      {"repeated blocks all come from one place", zeros.substr(0, kBlock), zeros, 20, 20},
      {"blocks moved around", base.substr(32 * kBlock, 32 * kBlock) + base.substr(0, 32 * kBlock), base, 64, 64},
      {"old copy shorter than a block", base.substr(0, 500), base, 0, 0},
      {"new file shorter than a block", base, base.substr(0, 300), 0, 1},
  };
  for (const Case& c : cases) Check(c);
}

TEST(BlockMatchTest, AMissingOldCopyOrACancelFindsNothing) {
  TempFolder folder;
  const BlockIndex index = IndexBytes(Pattern(10 * kBlock, 1), kBlock);
  BlockSources sources;
  std::wstring error;
  uint32_t code = 0;
  EXPECT_FALSE(FindReusableBlocks(index, folder.Join("yok.bin"), sources, nullptr, error, code));
  EXPECT_EQ(code, 2u);
  EXPECT_EQ(sources.found, 0u);
  EXPECT_EQ(sources.offset.size(), 10u);

  const std::string bytes = Pattern(10 * kBlock, 1);
  ASSERT_TRUE(WriteFileAtomic(folder.Join("eski.bin"), bytes.data(), bytes.size()));
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(FindReusableBlocks(index, folder.Join("eski.bin"), sources, &cancel, error, code));
  EXPECT_TRUE(sources.cancelled);
  EXPECT_EQ(sources.found, 0u);
}

}  // namespace
}  // namespace dl
