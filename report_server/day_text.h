// Calendar days in UTC as "YYYY-MM-DD", the unit the reports are counted in.
// Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// The UTC day of a Unix time.
std::string DayText(int64_t unixSeconds);

// The `count` days ending with the day of `unixSeconds`, oldest first.
std::vector<std::string> LastDays(int64_t unixSeconds, int count);

// "YYYY-MM-DD hh:mm" (UTC).
std::string MinuteText(int64_t unixSeconds);

}  // namespace dl
