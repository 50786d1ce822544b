// Time: the system clock as FILETIME values (UTC, 100-nanosecond units since
// 1601-01-01, the unit of every stored file time and event window), calendar
// conversion in UTC and in the current time zone, and a monotonic millisecond
// tick. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

inline constexpr uint64_t kFileTimeTicksPerSecond = 10'000'000;
// FILETIME of 1970-01-01T00:00:00Z.
inline constexpr uint64_t kUnixEpochAsFileTime = 116'444'736'000'000'000ull;

// FILETIME of a Unix time in seconds and nanoseconds; 0 for times before 1601.
inline uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  const int64_t ticks = static_cast<int64_t>(kUnixEpochAsFileTime) +
                        seconds * static_cast<int64_t>(kFileTimeTicksPerSecond) + nanoseconds / 100;
  return ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
}

struct CalendarTime {
  unsigned year = 0, month = 0, day = 0;
  unsigned hour = 0, minute = 0, second = 0, milliseconds = 0;
};

uint64_t NowFileTime();

// Milliseconds since an arbitrary start; never goes back.
uint64_t TickCountMs();

// False when the value cannot be converted.
bool FileTimeToUtcCalendar(uint64_t fileTime, CalendarTime& out);
// In the current time zone, daylight saving time included.
bool FileTimeToLocalCalendar(uint64_t fileTime, CalendarTime& out);

// The current local time (for log line prefixes).
CalendarTime LocalNow();

// "YYYY-MM-DD HH:MM:SS" in local time; "?" for zero or an unconvertible value.
std::wstring LocalTimeText(uint64_t fileTime);

// Current UTC time as "YYYY-MM-DDTHH:MM:SSZ".
std::string IsoUtcNow();

}  // namespace dl
