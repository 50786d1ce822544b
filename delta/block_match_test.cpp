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
void Check(const Case& c, uint64_t splitFrom = kSearchSplitFrom) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Join("eski.bin"), c.oldCopy.data(), c.oldCopy.size())) << c.name;
  const BlockIndex index = IndexBytes(c.fresh, kBlock);
  BlockSources sources;
  std::wstring error;
  uint32_t code = 0;
  ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski.bin"), sources, nullptr, error, code, splitFrom)) << c.name;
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
      // After block 9 the old copy goes on with block 20, not the 10 looked for first.
      {"runs of blocks swapped",
       base.substr(0, 10 * kBlock) + base.substr(20 * kBlock, 10 * kBlock) + base.substr(10 * kBlock, 10 * kBlock) +
           base.substr(30 * kBlock),
       base, 65, 65},
      {"old copy shorter than a block", base.substr(0, 500), base, 0, 0},
      {"new file shorter than a block", base, base.substr(0, 300), 0, 1},
  };
  for (const Case& c : cases) Check(c);
}

// The same search on two threads, one half of the old copy each: a block that
// lies across the halves' border, or only in the second half, or in both, is
// still found once, at a place that really holds it.
TEST(BlockMatchTest, TwoHalvesSearchedAtOnceFindWhatOneSearchFinds) {
  const std::string base = Pattern(64 * kBlock + 300, 7);
  const std::string shifted = base.substr(0, 100) + Pattern(777, 9) + base.substr(100);  // no block on the grid
  const std::string twice = base.substr(0, 16 * kBlock) + base.substr(0, 16 * kBlock);
  const Case cases[] = {
      {"the same file", base, base, 65, 65},
      {"blocks shifted off the grid, one across the border", shifted, base, 64, 65},
      {"the new file only in the second half", Pattern(100 * kBlock, 3) + base, base, 65, 65},
      {"every block in both halves", twice, base.substr(0, 16 * kBlock), 16, 16},
      {"old copy of two blocks", base.substr(0, 2 * kBlock), base, 2, 2},
      {"old copy shorter than two blocks", base.substr(0, kBlock + 5), base, 1, 1},
  };
  for (const Case& c : cases) Check(c, 0);

  // A block both halves hold comes from the first.
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Join("eski.bin"), twice.data(), twice.size()));
  const BlockIndex index = IndexBytes(base.substr(0, 16 * kBlock), kBlock);
  BlockSources sources;
  std::wstring error;
  uint32_t code = 0;
  ASSERT_TRUE(FindReusableBlocks(index, folder.Join("eski.bin"), sources, nullptr, error, code, 0));
  for (size_t i = 0; i < index.blocks.size(); ++i)
    EXPECT_EQ(sources.offset[i], static_cast<int64_t>(index.BlockOffset(i))) << "block " << i;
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
  for (const uint64_t splitFrom : {kSearchSplitFrom, uint64_t{0}}) {
    EXPECT_FALSE(FindReusableBlocks(index, folder.Join("eski.bin"), sources, &cancel, error, code, splitFrom))
        << splitFrom;
    EXPECT_TRUE(sources.cancelled) << splitFrom;
    EXPECT_EQ(sources.found, 0u) << splitFrom;
  }
}

}  // namespace
}  // namespace dl
