// The value of an HTTP Content-Range header for bytes, "bytes FIRST-LAST/TOTAL"
// (TOTAL "*" when the server does not know it), read the same way by the HTTP
// client and by the reader of ranged answers. Pure.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

struct ContentRangeValue {
  uint64_t first = 0;
  uint64_t last = 0;   // inclusive
  int64_t total = -1;  // -1 for "*"
};

// False unless `text`, blanks around it aside and "bytes" in any letter case,
// is exactly that form with FIRST <= LAST and, when TOTAL is given,
// LAST < TOTAL; numbers beyond the signed 64-bit range are refused.
bool ParseContentRangeValue(std::string_view text, ContentRangeValue& value);

}  // namespace dl
