/*
 * Converts between the publisher's fixed 20-character UTC text and seconds since 1970, using
 * whole-day calendar arithmetic that starts each year in March so that a leap day is the last day
 * of its year. ParseReleaseTime checks the layout, then the digits, then the ranges, and only then
 * turns the date into days with DaysFromCivil. FormatReleaseTime runs the inverse, CivilFromDays,
 * on the whole days and splits the remainder into hours, minutes and seconds.
 */
#include "release/release_time.h"

#include "base/clock.h"
#include "base/format.h"

namespace dl {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (valid for year >= 1).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  // January and February count as the last two months of the year before, so the variable leap day
  // falls at the end of that year.
  year -= month <= 2 ? 1 : 0;
  const int64_t era = year / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // The offset makes 1970-01-01 day 0: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra
  // 135080, and 4 * 146097 + 135080 = 719468.
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t dayOfEra = days - era * 146097;
  // Takes out the era's leap days before dividing by 365, so the last day of each four-, hundred-
  // and four-hundred-year cycle stays in its own year.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<unsigned>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<unsigned>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(int64_t year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must be 1 to 12; ParseReleaseTime checks that range before this is called.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The digits at text[at, at + count) as a number; false for anything else.
bool Digits(std::string_view text, size_t at, size_t count, unsigned& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
  }
  return true;
}

}  // namespace

bool ParseReleaseTime(std::string_view text, int64_t& seconds) {
  // 0123456789012345678 9
  // YYYY-MM-DDTHH:MM:SS Z
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z')
    return false;
  unsigned year, month, day, hour, minute, second;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second))
    return false;
  // The month range test comes before DaysInMonth in the same expression, so the table is never
  // indexed with 0 or 13. Four digits already cap the year at 9999.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59)
    return false;
  // For example, day 11016 at 00:00:00 gives 11016 * 86400 = 951782400.
  seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return true;
}

std::string FormatReleaseTime(int64_t seconds) {
  // Clamped so that CivilFromDays, whose divisions truncate, only sees day counts of zero or more.
  if (seconds < 0) seconds = 0;
  const int64_t days = seconds / kSecondsPerDay;
  const int64_t rest = seconds % kSecondsPerDay;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  return FormatNarrow("%04lld-%02u-%02uT%02u:%02u:%02uZ", static_cast<long long>(year), month, day,
                      static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
                      static_cast<unsigned>(rest % 60));
}

int64_t NowReleaseTime() {
  const uint64_t now = NowFileTime();
  // A clock reading before 1970 gives 0, and the division drops any sub-second ticks.
  if (now < kUnixEpochAsFileTime) return 0;
  return static_cast<int64_t>((now - kUnixEpochAsFileTime) / kFileTimeTicksPerSecond);
}

}  // namespace dl
