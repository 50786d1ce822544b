/*
 * Finds the event log record of a program's crash by querying for events 1000 and 1001 in a time
 * reach and offering each record, newest first, to a Walk. A Walk ends on the first matching 1000
 * record; until then it keeps the first crash-kind 1001 record in a fallback that FindCrashEventIn
 * owns and shares across attempts. Attempts repeat with a pause until an answer, a source without
 * an event log, or waitSeconds retries.
 */
#include "crash/crash_event.h"

#include <chrono>
#include <cwchar>
#include <thread>

#include "base/clock.h"
#include "base/unicode.h"
#include "crash/event_log.h"
#include "crash/event_xml.h"

namespace dl {
namespace {

constexpr uint64_t kQuerySlackMs = 120000;
// FILETIME counts 100 ns ticks, so 10000 ticks make one millisecond.
constexpr uint64_t kTicksPerMs = 10000;

// Like the C library's automatic base: "0x" hexadecimal, a leading 0 octal,
// else decimal; 0 when there are no digits.
uint64_t ParseProcessId(const std::wstring& text) { return std::wcstoull(text.c_str(), nullptr, 0); }

// One walk over the records of an attempt, newest first.
class Walk {
 public:
  Walk(const std::wstring& exeUpper, uint32_t pid, uint64_t windowStart, uint64_t windowEnd, CrashEvent& fallback)
      : exeUpper_(exeUpper), pid_(pid), windowStart_(windowStart), windowEnd_(windowEnd), fallback_(fallback) {}

  // False once the walk is over: an answer, or records older than the window.
  bool Offer(const std::wstring& xml) {
    CrashEvent event;
    if (!ParseEventXml(xml, event)) return true;
    // Records come newest first, so the first one older than the window ends the walk; records
    // without a time are never cut off here.
    if (event.created != 0 && event.created < windowStart_) return false;
    if (event.created > windowEnd_) return true;
    if (ToUpperWide(event.appName) != exeUpper_) return true;
    if (event.eventId == 1000) {
      if (event.provider != L"Application Error") return true;
      // A pid of 0 accepts any process; the text is read with automatic base, so pid 16 matches
      // both "0x10" and "16".
      if (pid_ != 0 && ParseProcessId(event.processId) != pid_) return true;
      answer_ = std::move(event);
      return false;
    }
    // Only the first qualifying 1001 record is kept, and since the fallback outlives each Walk, a
    // later attempt never replaces it.
    if (event.eventId == 1001 && !fallback_.found) {
      const std::wstring name = ToUpperWide(event.eventName);
      if (name == L"APPCRASH" || name == L"BEX" || name == L"BEX64") fallback_ = std::move(event);
    }
    return true;
  }

  bool answered() const { return answer_.found; }
  CrashEvent& answer() { return answer_; }

 private:
  const std::wstring& exeUpper_;
  uint32_t pid_;
  uint64_t windowStart_;
  uint64_t windowEnd_;
  CrashEvent& fallback_;
  CrashEvent answer_;
};

}  // namespace

std::wstring CrashEventQuery(uint64_t now, uint64_t windowStart) {
  // Milliseconds back from now: a start 60 s before now gives 60000 + 120000 = 180000, and a start
  // at or after now gives just the slack.
  const uint64_t reach = (now > windowStart ? (now - windowStart) / kTicksPerMs : 0) + kQuerySlackMs;
  return L"*[System[(EventID=1000 or EventID=1001) and TimeCreated[timediff(@SystemTime) <= " + std::to_wstring(reach) +
         L"]]]";
}

CrashEvent FindCrashEventIn(const EventLogSource& source, const std::function<void()>& pause,
                            const std::wstring& exeName, uint32_t pid, uint64_t windowStart, uint64_t windowEnd,
                            int32_t waitSeconds) {
  const std::wstring exeUpper = ToUpperWide(exeName);
  CrashEvent fallback;
  for (int32_t attempt = 0;; ++attempt) {
    Walk walk(exeUpper, pid, windowStart, windowEnd, fallback);
    const EventLogWalk outcome = source(CrashEventQuery(NowFileTime(), windowStart),
                                        [&walk](const std::wstring& xml) { return walk.Offer(xml); });
    if (walk.answered()) return std::move(walk.answer());
    // A failed query is retried like an empty walk; with waitSeconds 2 the loop runs attempts 0, 1
    // and 2, so three queries and two pauses.
    if (outcome == EventLogWalk::NoEventLog || attempt >= waitSeconds) return fallback;
    pause();
  }
}

CrashEvent FindCrashEvent(const std::wstring& exeName, uint32_t pid, uint64_t windowStart, uint64_t windowEnd,
                          int32_t waitSeconds) {
  return FindCrashEventIn(
      WalkApplicationLog, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); }, exeName, pid,
      windowStart, windowEnd, waitSeconds);
}

}  // namespace dl
