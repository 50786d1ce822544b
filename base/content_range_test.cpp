#include "base/content_range.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(ContentRangeTest, ReadsOnlyTheExactForm) {
  const struct {
    const char* text;
    bool ok;
    uint64_t first;
    uint64_t last;
    int64_t total;
  } rows[] = {
      {"bytes 0-0/1", true, 0, 0, 1},
      {" BYTES 10-19/20 ", true, 10, 19, 20},
      {"\tbytes 100-199/*", true, 100, 199, -1},
      {"bytes 0-9223372036854775806/9223372036854775807", true, 0, 9223372036854775806ull, 9223372036854775807ll},
      {"bytes 5-4/10", false, 0, 0, 0},
      {"bytes 0-9/9", false, 0, 0, 0},
      {"bytes */10", false, 0, 0, 0},
      {"items 0-1/2", false, 0, 0, 0},
      {"bytes0-1/2", false, 0, 0, 0},
      {"bytes 0-1/", false, 0, 0, 0},
      {"bytes 0-1/2x", false, 0, 0, 0},
      {"bytes 0 -1/2", false, 0, 0, 0},
      {"bytes -1-2/3", false, 0, 0, 0},
      {"bytes 0-1/9223372036854775808", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& row : rows) {
    ContentRangeValue value;
    EXPECT_EQ(ParseContentRangeValue(row.text, value), row.ok) << row.text;
    if (!row.ok) continue;
    EXPECT_EQ(value.first, row.first) << row.text;
    EXPECT_EQ(value.last, row.last) << row.text;
    EXPECT_EQ(value.total, row.total) << row.text;
  }
}

}  // namespace
}  // namespace dl
