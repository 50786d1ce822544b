// The Windows event log record of a game crash: "Application Error" (event
// 1000), or the error report record (event 1001) when no 1000 record turns up.
//
// FindCrashEvent never reports an error: no access to the log, a failed query
// or a record that cannot be read all come back as "nothing found". Linux has
// no event log and finds nothing at once. Blocking, thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dl {

struct CrashEvent {
  bool found = false;  // the record names an application
  int32_t eventId = 0;
  std::wstring provider;
  uint64_t created = 0;  // FILETIME (UTC), 0 when the record has none
  std::wstring appName;
  std::wstring appVersion;
  std::wstring moduleName;
  std::wstring moduleVersion;
  std::wstring exceptionCode;   // hexadecimal text as the system wrote it
  std::wstring faultingOffset;  // hexadecimal text as the system wrote it
  std::wstring processId;       // event 1000 only
  std::wstring reportId;
  std::wstring eventName;   // event 1001 only ("APPCRASH", "BEX" ...)
  std::wstring modulePath;  // event 1000 only
};

// Searches the Application log for the crash of `exeName` (a file name,
// compared without case) with process id `pid` (0 = any) created between
// `windowStart` and `windowEnd` (FILETIME, UTC). When no 1000 record is there
// it looks again once a second, `waitSeconds` times, for a record still being
// written; then it settles for a 1001 crash report record, if any.
CrashEvent FindCrashEvent(const std::wstring& exeName, uint32_t pid, uint64_t windowStart, uint64_t windowEnd,
                          int32_t waitSeconds);

// The parts below are FindCrashEvent's own, open for the tests.

// The event log query for records of the window, newest first: the time
// filter reaches from `windowStart` (plus two minutes of slack) up to `now`.
std::wstring CrashEventQuery(uint64_t now, uint64_t windowStart);

// What a walk over the log came to.
enum class EventLogWalk {
  Walked,       // the query ran (possibly with no records)
  QueryFailed,  // the query could not be run this time
  NoEventLog,   // this system has no event log at all
};

// Hands each record's XML to `visit`, newest first, until it returns false.
using EventRecordVisitor = std::function<bool(const std::wstring& xml)>;
using EventLogSource = std::function<EventLogWalk(const std::wstring& query, const EventRecordVisitor& visit)>;

// FindCrashEvent over any source of records; `pause` waits between attempts.
CrashEvent FindCrashEventIn(const EventLogSource& source, const std::function<void()>& pause,
                            const std::wstring& exeName, uint32_t pid, uint64_t windowStart, uint64_t windowEnd,
                            int32_t waitSeconds);

}  // namespace dl
