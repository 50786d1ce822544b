// The release times a manifest carries ("generatedAtUtc", "expiresUtc") read
// as seconds since 1970-01-01T00:00:00Z. The publisher writes them as
// "YYYY-MM-DDTHH:MM:SSZ"; that is the only form read. Pure; thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// False (leaving `seconds` alone) unless `text` is exactly YYYY-MM-DDTHH:MM:SSZ
// naming a real UTC moment between the years 1970 and 9999 (no leap seconds).
bool ParseReleaseTime(std::string_view text, int64_t& seconds);

// The form ParseReleaseTime reads; times before 1970 are written as 1970.
std::string FormatReleaseTime(int64_t seconds);

// The system clock in the same unit.
int64_t NowReleaseTime();

}  // namespace dl
