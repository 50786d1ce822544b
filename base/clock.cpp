#include "base/clock.h"

#include "base/format.h"

namespace dl {

std::wstring LocalTimeText(uint64_t fileTime) {
  CalendarTime t;
  if (fileTime == 0 || !FileTimeToLocalCalendar(fileTime, t)) return L"?";
  return FormatText(L"%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

std::string IsoUtcNow() {
  CalendarTime t;
  if (!FileTimeToUtcCalendar(NowFileTime(), t)) return {};
  return FormatNarrow("%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace dl
