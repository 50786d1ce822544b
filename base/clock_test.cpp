#include "base/clock.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/unicode.h"

namespace dl {
namespace {

TEST(ClockTest, UtcCalendarOfKnownInstants) {
  struct Row {
    uint64_t fileTime;
    CalendarTime expected;
  } rows[] = {
      {kUnixEpochAsFileTime, {1970, 1, 1, 0, 0, 0, 0}},
      {kUnixEpochAsFileTime + 1797170878ull * kFileTimeTicksPerSecond + 1234567, {2026, 12, 13, 14, 7, 58, 123}},
      {0, {1601, 1, 1, 0, 0, 0, 0}},
      {kUnixEpochAsFileTime - 5'000'000, {1969, 12, 31, 23, 59, 59, 500}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fileTime);
    CalendarTime t;
    ASSERT_TRUE(FileTimeToUtcCalendar(row.fileTime, t));
    EXPECT_EQ(t.year, row.expected.year);
    EXPECT_EQ(t.month, row.expected.month);
    EXPECT_EQ(t.day, row.expected.day);
    EXPECT_EQ(t.hour, row.expected.hour);
    EXPECT_EQ(t.minute, row.expected.minute);
    EXPECT_EQ(t.second, row.expected.second);
    EXPECT_EQ(t.milliseconds, row.expected.milliseconds);
  }
  CalendarTime t;
  EXPECT_FALSE(FileTimeToUtcCalendar(0xFFFFFFFFFFFFFFFFull, t));
}

TEST(ClockTest, LocalTimeText) {
  EXPECT_EQ(LocalTimeText(0), L"?");
  EXPECT_EQ(LocalTimeText(0xFFFFFFFFFFFFFFFFull), L"?");
  const std::string text = ToUtf8(LocalTimeText(NowFileTime()));
  EXPECT_TRUE(std::regex_match(text, std::regex(R"(20\d\d-\d\d-\d\d \d\d:\d\d:\d\d)"))) << text;
}

TEST(ClockTest, IsoUtcNowAndTheClocks) {
  EXPECT_TRUE(std::regex_match(IsoUtcNow(), std::regex(R"(20\d\d-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << IsoUtcNow();
  const uint64_t now = NowFileTime();
  EXPECT_GT(now, kUnixEpochAsFileTime + 1700000000ull * kFileTimeTicksPerSecond);
  const uint64_t a = TickCountMs();
  EXPECT_LE(a, TickCountMs());
  const CalendarTime local = LocalNow();
  EXPECT_GE(local.year, 2024u);
  EXPECT_LT(local.milliseconds, 1000u);
}

}  // namespace
}  // namespace dl
