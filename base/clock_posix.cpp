#include "base/clock.h"

#include <time.h>

namespace dl {
namespace {

// FILETIME values Windows can turn into a calendar time (below 2^63).
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFull;

CalendarTime FromTm(const struct tm& tm, unsigned milliseconds) {
  CalendarTime t;
  t.year = static_cast<unsigned>(tm.tm_year + 1900);
  t.month = static_cast<unsigned>(tm.tm_mon + 1);
  t.day = static_cast<unsigned>(tm.tm_mday);
  t.hour = static_cast<unsigned>(tm.tm_hour);
  t.minute = static_cast<unsigned>(tm.tm_min);
  t.second = static_cast<unsigned>(tm.tm_sec);
  t.milliseconds = milliseconds;
  return t;
}

bool Convert(uint64_t fileTime, bool local, CalendarTime& out) {
  if (fileTime > kLargestFileTime) return false;
  const int64_t sinceEpoch = static_cast<int64_t>(fileTime) - static_cast<int64_t>(kUnixEpochAsFileTime);
  // Floor division, so times before 1970 keep their sub-second part positive.
  int64_t seconds = sinceEpoch / static_cast<int64_t>(kFileTimeTicksPerSecond);
  int64_t rest = sinceEpoch % static_cast<int64_t>(kFileTimeTicksPerSecond);
  if (rest < 0) {
    rest += kFileTimeTicksPerSecond;
    --seconds;
  }
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if ((local ? localtime_r(&t, &tm) : gmtime_r(&t, &tm)) == nullptr) return false;
  if (tm.tm_year + 1900 > 30827) return false;
  out = FromTm(tm, static_cast<unsigned>(rest / 10'000));
  return true;
}

}  // namespace

uint64_t NowFileTime() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return kUnixEpochAsFileTime + static_cast<uint64_t>(ts.tv_sec) * kFileTimeTicksPerSecond +
         static_cast<uint64_t>(ts.tv_nsec) / 100;
}

uint64_t TickCountMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000;
}

bool FileTimeToUtcCalendar(uint64_t fileTime, CalendarTime& out) { return Convert(fileTime, false, out); }

bool FileTimeToLocalCalendar(uint64_t fileTime, CalendarTime& out) { return Convert(fileTime, true, out); }

CalendarTime LocalNow() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  localtime_r(&ts.tv_sec, &tm);
  return FromTm(tm, static_cast<unsigned>(ts.tv_nsec / 1'000'000));
}

}  // namespace dl
