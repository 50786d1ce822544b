#include "report_server/day_text.h"

#include "base/format.h"

namespace dl {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

struct Civil {
  int64_t year;
  unsigned month, day;
};

// Proleptic Gregorian date of a count of days since 1970-01-01.
Civil CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned mp = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

int64_t DaysOf(int64_t unixSeconds) {
  return (unixSeconds >= 0 ? unixSeconds : unixSeconds - (kSecondsPerDay - 1)) / kSecondsPerDay;
}

std::string DayTextOfDays(int64_t days) {
  const Civil c = CivilFromDays(days);
  return FormatNarrow("%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
}

}  // namespace

std::string DayText(int64_t unixSeconds) { return DayTextOfDays(DaysOf(unixSeconds)); }

std::vector<std::string> LastDays(int64_t unixSeconds, int count) {
  std::vector<std::string> days;
  const int64_t today = DaysOf(unixSeconds);
  for (int64_t d = today - count + 1; d <= today; ++d) days.push_back(DayTextOfDays(d));
  return days;
}

std::string MinuteText(int64_t unixSeconds) {
  const int64_t seconds = unixSeconds - DaysOf(unixSeconds) * kSecondsPerDay;
  return DayText(unixSeconds) + FormatNarrow(" %02d:%02d", static_cast<int>(seconds / 3600),
                                             static_cast<int>(seconds % 3600 / 60));
}

}  // namespace dl
