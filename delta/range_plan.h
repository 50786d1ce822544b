// The byte ranges of a new file that must be fetched once the reusable blocks
// are known, and how they are grouped into Range requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "delta/block_index.h"
#include "delta/block_match.h"

namespace dl {

struct ByteRange {
  uint64_t first = 0;
  uint64_t length = 0;
  uint64_t end() const { return first + length; }
  bool operator==(const ByteRange&) const = default;
};

// The missing blocks, neighbours merged into one range. A run of found blocks
// shorter than `bridge` bytes between two missing ones is fetched too: a few
// bytes more cost less than another range in the request.
std::vector<ByteRange> MissingRanges(const BlockIndex& index, const BlockSources& sources, uint64_t bridge);

// Consecutive ranges in groups of at most `perRequest`, one group per request.
std::vector<std::vector<ByteRange>> GroupRanges(const std::vector<ByteRange>& ranges, size_t perRequest);

// "bytes=0-99,200-299": the Range header's value for a group (last byte inclusive).
std::string RangeHeaderValue(const std::vector<ByteRange>& group);

uint64_t TotalLength(const std::vector<ByteRange>& ranges);

}  // namespace dl
