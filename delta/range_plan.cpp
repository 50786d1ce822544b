#include "delta/range_plan.h"

namespace dl {

std::vector<ByteRange> MissingRanges(const BlockIndex& index, const BlockSources& sources, uint64_t bridge) {
  std::vector<ByteRange> ranges;
  for (size_t i = 0; i < index.blocks.size(); ++i) {
    if (sources.offset[i] != kBlockNotFound) continue;
    const ByteRange block{index.BlockOffset(i), index.BlockLength(i)};
    if (!ranges.empty() && block.first - ranges.back().end() <= bridge) {
      ranges.back().length = block.end() - ranges.back().first;
    } else {
      ranges.push_back(block);
    }
  }
  return ranges;
}

std::vector<std::vector<ByteRange>> GroupRanges(const std::vector<ByteRange>& ranges, size_t perRequest) {
  std::vector<std::vector<ByteRange>> groups;
  if (perRequest == 0) perRequest = 1;
  for (size_t i = 0; i < ranges.size(); i += perRequest)
    groups.emplace_back(ranges.begin() + i, ranges.begin() + std::min(ranges.size(), i + perRequest));
  return groups;
}

std::string RangeHeaderValue(const std::vector<ByteRange>& group) {
  std::string value = "bytes=";
  for (size_t i = 0; i < group.size(); ++i) {
    if (i > 0) value += ',';
    value += std::to_string(group[i].first) + "-" + std::to_string(group[i].end() - 1);
  }
  return value;
}

uint64_t TotalLength(const std::vector<ByteRange>& ranges) {
  uint64_t total = 0;
  for (const ByteRange& range : ranges) total += range.length;
  return total;
}

}  // namespace dl
