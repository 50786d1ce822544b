/*
 * Tests the event XML reader, the query text and the search loop over the crash event records.
 * Record builders render 1000 records with named data items and 1001 records with positional ones.
 * FakeLog hands FindCrashEventIn a scripted list of records per attempt and counts queries, pauses
 * and records visited, so each test can trace where a walk stops and how often the loop retries. A
 * last test touches the real log only to show that an unknown program is not found and that no
 * wait happens.
 */
#include "crash/crash_event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/unicode.h"
#include "crash/event_xml.h"

namespace dl {
namespace {

// FILETIME ticks per second, used both for fractions of a second and for window offsets.
constexpr uint64_t kSecond = kFileTimeTicksPerSecond;

// Rendered the way the system renders an "Application Error" record.
std::wstring Event1000(const std::wstring& systemTime, const std::wstring& app, const std::wstring& pid,
                       const std::wstring& provider = L"Application Error") {
  return L"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System><Provider Name='" + provider +
         L"'/><EventID Qualifiers='0'>1000</EventID><Version>0</Version><Level>2</Level><Task>100</Task>"
         L"<TimeCreated SystemTime='" +
         systemTime +
         L"'/><EventRecordID>4711</EventRecordID><Channel>Application</Channel><Computer>PC</Computer>"
         L"</System><EventData><Data Name='AppName'>" +
         app +
         L"</Data><Data Name='AppVersion'>1.2.3.4</Data><Data Name='AppTimeStamp'>65a1b2c3</Data>"
         L"<Data Name='ModuleName'>render.dll</Data><Data Name='ModuleVersion'>5.6.7.8</Data>"
         L"<Data Name='ModuleTimeStamp'>65a1b2c4</Data><Data Name='ExceptionCode'>c0000005</Data>"
         L"<Data Name='FaultingOffset'>0001a2b3</Data><Data Name='ProcessId'>" +
         pid + L"</Data><Data Name='ProcessCreationTime'>0x1db4d</Data><Data Name='AppPath'>C:\\Oyun\\" + app +
         L"</Data><Data Name='ModulePath'>C:\\Oyun\\render.dll</Data>"
         L"<Data Name='IntegratorReportId'>abc-def</Data><Data Name='PackageFullName'></Data>"
         L"<Data Name='PackageRelativeAppId'/></EventData></Event>";
}

// The error reporting record: data items without names.
std::wstring Event1001(const std::wstring& systemTime, const std::wstring& app, const std::wstring& eventName) {
  std::wstring xml =
      L"<Event><System><Provider Name=\"Windows Error Reporting\"/><EventID Qualifiers=\"0\">1001</EventID>"
      L"<TimeCreated SystemTime=\"" +
      systemTime + L"\"/></System><EventData>";
  // The reader maps these by position; the tests below expect index 2 as the event name, 5 as the
  // application, 8 as the module and the last item as the report id.
  const std::wstring items[] = {L"1234",     L"4",          eventName,     L"Not available", L"0",        app,
                                L"1.2.3.4",  L"65a1b2c3",   L"render.dll", L"5.6.7.8",       L"65a1b2c4", L"c0000005",
                                L"0001a2b3", L"",           L"",           L"files",         L"where",    L"0",
                                L"id-0",     L"report-1001"};
  for (const std::wstring& item : items) xml += L"<Data>" + item + L"</Data>";
  return xml + L"</EventData></Event>";
}

// FILETIME of a UTC time given as SystemTime text.
uint64_t At(const std::wstring& systemTime) {
  CrashEvent event;
  // EXPECT rather than ASSERT because the helper returns a value; a time that cannot be read still
  // yields 0 through `created`.
  EXPECT_TRUE(ParseEventXml(Event1000(systemTime, L"a.exe", L"1"), event));
  return event.created;
}

TEST(EventXmlTest, ReadsAnApplicationErrorRecord) {
  CrashEvent event;
  ASSERT_TRUE(ParseEventXml(Event1000(L"2026-12-13T10:15:02.1234567Z", L"Duskmere.exe", L"0x1092"), event));
  EXPECT_TRUE(event.found);
  EXPECT_EQ(event.eventId, 1000);
  EXPECT_EQ(event.provider, L"Application Error");
  EXPECT_EQ(event.appName, L"Duskmere.exe");
  EXPECT_EQ(event.appVersion, L"1.2.3.4");
  EXPECT_EQ(event.moduleName, L"render.dll");
  EXPECT_EQ(event.moduleVersion, L"5.6.7.8");
  EXPECT_EQ(event.exceptionCode, L"c0000005");
  EXPECT_EQ(event.faultingOffset, L"0001a2b3");
  EXPECT_EQ(event.processId, L"0x1092");
  EXPECT_EQ(event.reportId, L"abc-def");
  EXPECT_EQ(event.modulePath, L"C:\\Oyun\\render.dll");
  EXPECT_EQ(event.eventName, L"");
  CalendarTime time;
  ASSERT_TRUE(FileTimeToUtcCalendar(event.created, time));
  EXPECT_EQ(time.year, 2026u);
  EXPECT_EQ(time.month, 12u);
  EXPECT_EQ(time.day, 13u);
  EXPECT_EQ(time.hour, 10u);
  EXPECT_EQ(time.minute, 15u);
  EXPECT_EQ(time.second, 2u);
  // Seven fraction digits are 100 ns ticks, so ".1234567" leaves 1234567 ticks past the second.
  EXPECT_EQ(event.created % kSecond, 1234567u);
  // A shorter fraction is scaled up: ".5" becomes 5000000 ticks.
  EXPECT_EQ(At(L"2026-12-13T10:15:02.5Z") % kSecond, 5000000u);
  // Digits past the seventh are dropped, not rounded.
  EXPECT_EQ(At(L"2026-12-13T10:15:02.123456789Z") % kSecond, 1234567u);
  EXPECT_EQ(At(L"2026-12-13T10:15:03Z") - At(L"2026-12-13T10:15:02Z"), kSecond);
  EXPECT_EQ(At(L"1970-01-01T00:00:00Z"), kUnixEpochAsFileTime);
  // Unreadable time text leaves `created` at 0 while the record itself still parses.
  EXPECT_EQ(At(L"kein Datum"), 0u);
}

TEST(EventXmlTest, ReadsAnErrorReportRecordByPosition) {
  CrashEvent event;
  ASSERT_TRUE(ParseEventXml(Event1001(L"2026-12-13T10:15:05Z", L"Duskmere.exe", L"APPCRASH"), event));
  EXPECT_TRUE(event.found);
  EXPECT_EQ(event.eventId, 1001);
  EXPECT_EQ(event.provider, L"Windows Error Reporting");
  EXPECT_EQ(event.eventName, L"APPCRASH");
  EXPECT_EQ(event.appName, L"Duskmere.exe");
  EXPECT_EQ(event.appVersion, L"1.2.3.4");
  EXPECT_EQ(event.moduleName, L"render.dll");
  EXPECT_EQ(event.moduleVersion, L"5.6.7.8");
  EXPECT_EQ(event.exceptionCode, L"c0000005");
  EXPECT_EQ(event.faultingOffset, L"0001a2b3");
  EXPECT_EQ(event.reportId, L"report-1001");
  EXPECT_EQ(event.processId, L"");
  EXPECT_EQ(event.modulePath, L"");
}

TEST(EventXmlTest, OddRecords) {
  CrashEvent event;
  // Unnamed items of an event 1000 are read by position; too few leave the
  // rest empty.
  ASSERT_TRUE(
      ParseEventXml(L"<Event><System><EventID>1000</EventID></System><EventData><Data>x.exe</Data>"
                    L"<Data>1.0</Data><Data>t</Data><Data>m.dll</Data></EventData></Event>",
                    event));
  // Positional 1000 items: index 0 is the application and index 3 the module; the missing fifth
  // item leaves the module version empty.
  EXPECT_EQ(event.appName, L"x.exe");
  EXPECT_EQ(event.moduleName, L"m.dll");
  EXPECT_EQ(event.moduleVersion, L"");
  EXPECT_EQ(event.provider, L"");
  // No TimeCreated element gives 0, which the search treats as a record never older than the
  // window.
  EXPECT_EQ(event.created, 0u);

  // Entities: "&amp;" is replaced last, so an escaped entity stays an entity.
  ASSERT_TRUE(
      ParseEventXml(L"<Event><System><Provider Name=x/><EventID>1000</EventID></System><EventData>"
                    L"<Data Name='AppName'>a&lt;b&gt;&quot;&apos;&amp;.exe</Data>"
                    L"<Data Name='ModuleName'>&amp;lt;</Data></EventData></Event>",
                    event));
  EXPECT_EQ(event.appName, L"a<b>\"'&.exe");
  EXPECT_EQ(event.moduleName, L"&lt;");
  EXPECT_EQ(event.provider, L"");  // no quote after "Name="

  // Another event id: no fields, not found, but still a record.
  ASSERT_TRUE(ParseEventXml(L"<Event><System><EventID>1026</EventID></System></Event>", event));
  // The event id is still stored, so the Walk sees a parsed record that matches neither 1000 nor
  // 1001 and moves past it.
  EXPECT_EQ(event.eventId, 1026);
  EXPECT_FALSE(event.found);

  // Without a readable EventID the parse fails; the Walk skips such a record and keeps walking.
  EXPECT_FALSE(ParseEventXml(L"<Event><System></System></Event>", event));
  EXPECT_FALSE(ParseEventXml(L"<Event><System><EventID>abc</EventID></System></Event>", event));
}

TEST(CrashEventQueryTest, ReachesBackToTheWindowWithSlack) {
  const uint64_t now = 134000000000000000ull;
  // Sixty seconds back: 60000 ms plus 120000 ms of slack.
  EXPECT_EQ(CrashEventQuery(now, now - 60 * kSecond),
            L"*[System[(EventID=1000 or EventID=1001) and TimeCreated[timediff(@SystemTime) <= 180000]]]");
  // A window starting after now adds nothing beyond the slack.
  EXPECT_EQ(CrashEventQuery(now, now + kSecond),
            L"*[System[(EventID=1000 or EventID=1001) and TimeCreated[timediff(@SystemTime) <= 120000]]]");
}

// A log that gives its records (newest first) per attempt.
struct FakeLog {
  // Index is clamped at 316, so attempts past the end reuse the last list.
  std::vector<std::vector<std::wstring>> attempts;  // the last one repeats
  EventLogWalk outcome = EventLogWalk::Walked;
  int queries = 0;
  int pauses = 0;
  int visited = 0;

  CrashEvent Find(const std::wstring& exe, uint32_t pid, uint64_t start, uint64_t end, int32_t wait) {
    return FindCrashEventIn(
        [this](const std::wstring& query, const EventRecordVisitor& visit) {
          // Each query must ask for both event ids; only its prefix is checked because the time
          // reach changes with the clock.
          EXPECT_EQ(query.rfind(L"*[System[(EventID=1000 or EventID=1001)", 0), 0u);
          const size_t index = std::min<size_t>(queries++, attempts.size() - 1);
          for (const std::wstring& xml : attempts[index]) {
            // Counted before the visit, so the record that ends the walk is included.
            ++visited;
            if (!visit(xml)) break;
          }
          // The same outcome for every attempt, which drives the retry and stop rules.
          return outcome;
        },
        [this] { ++pauses; }, exe, pid, start, end, wait);
  }
};

// The window runs from 10:00 to 10:30 UTC on the same day as the records below.
const uint64_t kStart = At(L"2026-12-13T10:00:00Z");
const uint64_t kEnd = At(L"2026-12-13T10:30:00Z");

TEST(FindCrashEventTest, PicksTheRecordOfTheProcess) {
  FakeLog log;
  log.attempts = {{
      Event1000(L"2026-12-13T10:40:00Z", L"Duskmere.exe", L"0x10"),  // after the window
      Event1000(L"2026-12-13T10:20:00Z", L"Other.exe", L"0x10"),
      Event1000(L"2026-12-13T10:19:00Z", L"DUSKMERE.EXE", L"0x99"),  // same program, other process
      Event1000(L"2026-12-13T10:18:00Z", L"Duskmere.exe", L"0x10", L"Application Hang"),
      Event1000(L"2026-12-13T10:17:00Z", L"duskmere.exe", L"0x10"),
      Event1000(L"2026-12-13T10:16:00Z", L"Duskmere.exe", L"16"),
  }};
  // Traced newest first: 10:40 is after the window, Other.exe has another name, 0x99 is pid 153,
  // "Application Hang" is another provider, and 10:17 with 0x10 = 16 is the answer; the 10:16
  // record is never visited.
  CrashEvent event = log.Find(L"Duskmere.exe", 16, kStart, kEnd, 5);
  EXPECT_TRUE(event.found);
  EXPECT_EQ(event.created, At(L"2026-12-13T10:17:00Z"));
  EXPECT_EQ(log.queries, 1);
  EXPECT_EQ(log.visited, 5);  // the walk stops at the answer

  // Fresh counters over the same records.
  log = FakeLog{{log.attempts}};
  // With pid 0 the 10:19 record is the first that passes name, window and provider, so its 0x99
  // wins.
  event = log.Find(L"duskmere.exe", 0, kStart, kEnd, 0);  // any process: the newest in the window
  EXPECT_EQ(event.processId, L"0x99");
}

TEST(FindCrashEventTest, StopsAtRecordsOlderThanTheWindow) {
  FakeLog log;
  log.attempts = {{
      Event1000(L"2026-12-13T09:59:59Z", L"Duskmere.exe", L"1"),
      Event1000(L"2026-12-13T09:00:00Z", L"Duskmere.exe", L"1"),
  }};
  // The first record is a second before the window, so each of the three attempts (wait 2) ends
  // after one record.
  const CrashEvent event = log.Find(L"Duskmere.exe", 1, kStart, kEnd, 2);
  EXPECT_FALSE(event.found);
  EXPECT_EQ(log.visited, 3);  // one record per attempt
  EXPECT_EQ(log.queries, 3);
  EXPECT_EQ(log.pauses, 2);
}

TEST(FindCrashEventTest, SettlesForAnErrorReportAfterTheWait) {
  FakeLog log;
  log.attempts = {{
      Event1001(L"2026-12-13T10:20:02Z", L"Duskmere.exe", L"Crash32"),
      Event1001(L"2026-12-13T10:20:01Z", L"Duskmere.exe", L"appcrash"),
      Event1001(L"2026-12-13T10:20:00Z", L"Duskmere.exe", L"BEX64"),
  }};
  // "Crash32" is not a crash kind; "appcrash" matches after upper-casing and is kept, so "BEX64"
  // is ignored. No 1000 record ever appears, so all 3 retries run before the fallback is returned.
  const CrashEvent event = log.Find(L"Duskmere.exe", 7, kStart, kEnd, 3);
  EXPECT_TRUE(event.found);
  EXPECT_EQ(event.eventId, 1001);
  EXPECT_EQ(event.eventName, L"appcrash");  // the first one kept wins
  EXPECT_EQ(log.queries, 4);
  EXPECT_EQ(log.pauses, 3);
}

TEST(FindCrashEventTest, WaitsForALateRecord) {
  FakeLog log;
  log.attempts = {{},
                  {Event1001(L"2026-12-13T10:20:00Z", L"Duskmere.exe", L"BEX")},
                  {Event1000(L"2026-12-13T10:20:01Z", L"Duskmere.exe", L"7"),
                   Event1001(L"2026-12-13T10:20:00Z", L"Duskmere.exe", L"BEX")}};
  // Attempt 1 keeps the BEX record as fallback, attempt 2 finds the 1000 record for pid 7, which
  // beats it and ends the loop after three queries.
  const CrashEvent event = log.Find(L"Duskmere.exe", 7, kStart, kEnd, 10);
  EXPECT_EQ(event.eventId, 1000);
  EXPECT_EQ(log.queries, 3);
}

TEST(FindCrashEventTest, FailedQueriesAndNoLog) {
  FakeLog failing;
  failing.attempts = {{}};
  failing.outcome = EventLogWalk::QueryFailed;
  // QueryFailed is retried like an empty walk: wait 2 gives three queries.
  EXPECT_FALSE(failing.Find(L"Duskmere.exe", 0, kStart, kEnd, 2).found);
  EXPECT_EQ(failing.queries, 3);

  FakeLog none;
  none.attempts = {{}};
  none.outcome = EventLogWalk::NoEventLog;
  // NoEventLog ends at once, whatever the wait, with no pause.
  EXPECT_FALSE(none.Find(L"Duskmere.exe", 0, kStart, kEnd, 10).found);
  EXPECT_EQ(none.queries, 1);
  EXPECT_EQ(none.pauses, 0);
}

// The real log: Linux has none; under wine the query fails. Either way a
// name no program has finds nothing, and without a wait at once.
TEST(FindCrashEventTest, RealLogFindsNoUnknownProgram) {
  const uint64_t now = NowFileTime();
  const uint64_t started = TickCountMs();
  // A wait of 0 means a single attempt, so the call must return well under the 5 s bound.
  EXPECT_FALSE(FindCrashEvent(L"dl-crash-test-nobody-7f3a.exe", 0, now - 60 * kSecond, now + 60 * kSecond, 0).found);
  EXPECT_LT(TickCountMs() - started, 5000u);
}

}  // namespace
}  // namespace dl
