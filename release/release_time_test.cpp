/*
 * Checks that ParseReleaseTime accepts only the exact publisher form naming a real date, and that
 * FormatReleaseTime writes the same text back. The first test works row by row; the second works
 * day by day over a long span.
 */
#include "release/release_time.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(ReleaseTimeTest, ReadsOnlyThePublishersForm) {
  struct Row {
    const char* text;
    bool ok;
    int64_t seconds;
  } const rows[] = {
      {"1970-01-01T00:00:00Z", true, 0},
      {"2026-12-01T10:00:00Z", true, 1796119200},
      {"2024-02-29T23:59:59Z", true, 1709251199},  // leap day
      {"2000-02-29T00:00:00Z", true, 951782400},   // divisible by 400: a leap year
      {"9999-12-31T23:59:59Z", true, 253402300799},
      {"2023-02-29T00:00:00Z", false, 0},  // no leap year
      {"1900-02-29T00:00:00Z", false, 0},  // and before 1970 anyway
      {"1969-12-31T23:59:59Z", false, 0},
      {"2026-13-01T00:00:00Z", false, 0},
      {"2026-00-01T00:00:00Z", false, 0},
      {"2026-04-31T00:00:00Z", false, 0},
      {"2026-12-01T24:00:00Z", false, 0},
      {"2026-12-01T10:60:00Z", false, 0},
      {"2026-12-01T10:00:60Z", false, 0},  // no leap seconds
      {"2026-12-01T10:00:00", false, 0},
      {"2026-12-01 10:00:00Z", false, 0},
      {"2026-12-01T10:00:00z", false, 0},
      {"2026-12-01T10:00:00.5Z", false, 0},
      {"2026-12-01T10:00:00+00:00", false, 0},
      {"+026-12-01T10:00:00Z", false, 0},
      {"2026-12-01T10:00:00Z ", false, 0},
      {"2026-12-13T12:00:00Z xxxx", false, 0},
      {"", false, 0},
  };
  for (const Row& row : rows) {
    // A value no row expects, so a refused text must leave it untouched.
    int64_t seconds = -7;
    EXPECT_EQ(ParseReleaseTime(row.text, seconds), row.ok) << row.text;
    EXPECT_EQ(seconds, row.ok ? row.seconds : -7) << row.text;
    if (row.ok) {
      // Only accepted rows are round-tripped, and formatting must reproduce the input character
      // for character.
      EXPECT_EQ(FormatReleaseTime(row.seconds), row.text);
    }
  }
}

TEST(ReleaseTimeTest, FormatAndParseAgreeAcrossTheCalendar) {
  // Every day from 1970 to 2100 at a time that moves through the day.
  for (int64_t day = 0; day < 47482; ++day) {
    // The time of day advances 3607 seconds per day and wraps at 86400, so hours, minutes and
    // seconds all vary across the loop.
    const int64_t seconds = day * 86400 + (day * 3607) % 86400;
    const std::string text = FormatReleaseTime(seconds);
    int64_t back = -1;
    ASSERT_TRUE(ParseReleaseTime(text, back)) << text;
    ASSERT_EQ(back, seconds) << text;
  }
  EXPECT_EQ(FormatReleaseTime(-5), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace dl
