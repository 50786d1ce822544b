// Fetching some byte ranges of one file straight into the file being built,
// several ranges per request. Memory: one read of the answer and one header
// line, whatever the sizes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/positioned_file.h"
#include "delta/range_plan.h"
#include "net/http_client.h"

namespace dl {

// Ranges asked for in one request: enough to make a request worth its round
// trip, few enough that the Range header stays far below the line limits of
// common servers (about 1.5 KB).
inline constexpr size_t kRangesPerRequest = 64;

struct RangeFetchResult {
  bool ok = false;
  bool cancelled = false;
  uint64_t fetched = 0;  // range bytes written into the target
  std::wstring error;    // Turkish reason when not ok
};

// Told each piece written: how many of its bytes were asked for, and how many
// lie between asked ranges (a server that joins ranges sends those too); bytes
// an earlier part of the answer already brought count in neither.
using RangeBytesHandler = std::function<void(uint64_t asked, uint64_t beyond)>;

// Fetches `ranges` (ascending, apart) of the file at `url`, which has
// `fileSize` bytes, and writes each byte at its offset in `target`.
// `onBytes` (may be empty) is told every piece written. A server that answers a
// list of ranges with the whole file is asked again one range per request;
// a whole file for a single range, a range answer that does not cover what was
// asked, or any transfer failure ends it with the reason.
RangeFetchResult FetchRanges(HttpClient& client, const std::string& url, uint64_t fileSize,
                             const std::vector<ByteRange>& ranges, PositionedFile& target,
                             const std::atomic<bool>& cancel, const RangeBytesHandler& onBytes);

}  // namespace dl
