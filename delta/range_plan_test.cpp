#include "delta/range_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

// "x" a found block, "." a missing one; blocks of 10 bytes, the last one 5.
BlockSources Sources(std::string_view marks) {
  BlockSources sources;
  for (const char mark : marks) sources.offset.push_back(mark == 'x' ? 0 : kBlockNotFound);
  return sources;
}

TEST(RangePlanTest, MissingBlocksBecomeMergedRangesAndShortFoundRunsAreBridged) {
  BlockIndex index;
  index.blockSize = 10;
  const struct {
    const char* marks;
    uint64_t bridge;
    std::vector<ByteRange> ranges;
  } rows[] = {
      {"xxxxx", 0, {}},
      {".....", 0, {{0, 45}}},
      {"x..xx.", 0, {{10, 20}, {50, 5}}},
      {"x..x.x.", 0, {{10, 20}, {40, 10}, {60, 5}}},
      {"x..x.x.", 10, {{10, 55}}},
      {"x..xx.", 10, {{10, 20}, {50, 5}}},
      {".x", 0, {{0, 10}}},
  };
  for (const auto& row : rows) {
    index.blocks.assign(std::string_view(row.marks).size(), {});
    index.fileSize = index.blocks.empty() ? 0 : index.blocks.size() * 10 - 5;
    EXPECT_EQ(MissingRanges(index, Sources(row.marks), row.bridge), row.ranges) << row.marks << " " << row.bridge;
  }
}

// Offsets past 4 GiB stay exact: the shipped program's size_t has 32 bits, so a
// block number times the block size must be worked out in 64.
TEST(RangePlanTest, RangesPastFourGibibytesAreExact) {
  BlockIndex index;
  index.blockSize = kMaxBlockSize;
  index.fileSize = (5ull << 30) + 5;
  index.blocks.assign(5121, {});
  BlockSources sources;
  sources.offset.assign(index.blocks.size(), 0);
  sources.offset[4096] = kBlockNotFound;  // the block at exactly 4 GiB
  sources.offset[5120] = kBlockNotFound;  // the last one, 5 bytes long
  const std::vector<ByteRange> ranges = MissingRanges(index, sources, 0);
  EXPECT_EQ(ranges, (std::vector<ByteRange>{{4294967296ull, 1048576}, {5368709120ull, 5}}));
  EXPECT_EQ(RangeHeaderValue(ranges), "bytes=4294967296-4296015871,5368709120-5368709124");
  EXPECT_EQ(TotalLength(ranges), 1048581u);
}

TEST(RangePlanTest, GroupsAndTheirHeaderValues) {
  const std::vector<ByteRange> ranges = {{0, 10}, {20, 5}, {100, 1}, {200, 50}, {300, 1}};
  const auto groups = GroupRanges(ranges, 2);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(RangeHeaderValue(groups[0]), "bytes=0-9,20-24");
  EXPECT_EQ(RangeHeaderValue(groups[1]), "bytes=100-100,200-249");
  EXPECT_EQ(RangeHeaderValue(groups[2]), "bytes=300-300");
  EXPECT_EQ(TotalLength(ranges), 67u);
  EXPECT_TRUE(GroupRanges({}, 2).empty());
}

}  // namespace
}  // namespace dl
