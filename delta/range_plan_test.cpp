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
