#include "publisher/release_stamp.h"

#include <gtest/gtest.h>

#include "release/release_time.h"

namespace dl {
namespace {

TEST(ReleaseStampTest, TheGenerationTimeAndTheEndOfValidity) {
  int64_t now = 0;
  ASSERT_TRUE(ParseReleaseTime("2026-12-14T06:00:00Z", now));
  struct Row {
    const char* name;
    const char* given;
    const char* days;
    const char* generated;
    const char* expires;
    const char* error;  // its start; "" for none
  } const rows[] = {
      {"defaults: now, no end", "", "", "2026-12-14T06:00:00Z", "", ""},
      {"an earlier time", "2026-12-01T10:00:00Z", "", "2026-12-01T10:00:00Z", "", ""},
      {"a day ahead is allowed", "2026-12-15T06:00:00Z", "", "2026-12-15T06:00:00Z", "", ""},
      {"a day and a second ahead", "2026-12-15T06:00:01Z", "", "", "",
       "--uretim 2026-12-15T06:00:01Z bu bilgisayarın saatinden (2026-12-14T06:00:00Z) bir günden fazla ileride"},
      {"a mistyped year", "2062-12-14T06:00:00Z", "", "", "", "--uretim 2062-12-14T06:00:00Z bu bilgisayarın"},
      {"not a time", "v1.2", "", "", "", "--uretim YYYY-MM-DDTHH:MM:SSZ biçiminde"},
      {"thirty days from now", "", "30", "2026-12-14T06:00:00Z", "2027-01-13T06:00:00Z", ""},
      {"counted from the given time", "2026-02-28T12:00:00Z", "1", "2026-02-28T12:00:00Z", "2026-03-01T12:00:00Z", ""},
      {"the longest", "", "3650", "2026-12-14T06:00:00Z", "2036-12-11T06:00:00Z", ""},
      {"too long", "", "3651", "", "", "--gecerlilik 1 ile 3650 arasında bir gün sayısı olmalı: 3651"},
      {"zero days", "", "0", "", "", "--gecerlilik 1 ile 3650"},
      {"negative", "", "-1", "", "", "--gecerlilik 1 ile 3650"},
      {"a fraction", "", "1.5", "", "", "--gecerlilik 1 ile 3650"},
      {"a unit", "", "30g", "", "", "--gecerlilik 1 ile 3650"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ReleaseStamp stamp = StampRelease(row.given, row.days, now);
    EXPECT_EQ(stamp.generatedAtUtc, row.generated);
    EXPECT_EQ(stamp.expiresUtc, row.expires);
    EXPECT_EQ(stamp.error.rfind(row.error, 0), 0u) << stamp.error;
    if (row.error[0] == '\0') {
      EXPECT_EQ(stamp.error, "");
    }
  }
}

}  // namespace
}  // namespace dl
