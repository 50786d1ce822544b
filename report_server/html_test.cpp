#include "report_server/html.h"

#include <gtest/gtest.h>

#include "report_server/day_text.h"
#include "report_server/pages.h"

namespace dl {
namespace {

constexpr const char* kHostile = "<script>alert('x')</script>&\"";

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(HtmlTest, EverythingFromAReportIsEscapedOnEveryPage) {
  EXPECT_EQ(HtmlEscape(kHostile), "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;");

  OverviewData overview;
  overview.days = LastDays(1765700000, 30);
  overview.signatures.push_back({"0123456789abcdef", kHostile, kHostile, 3, 1765700000});
  overview.versions.push_back({kHostile, 3});
  StoredReport report;
  report.row = {"0123456789abcdef0123456789abcdef", kHostile, kHostile, "2025-12-14", 1765700000, 10};
  report.type = report.error = report.body = kHostile;
  SignatureData signature;
  signature.signature = overview.signatures[0];
  signature.days = overview.days;
  signature.versions = overview.versions;
  signature.reports.push_back(report.row);
  for (const std::string& page :
       {OverviewPage(overview), SignaturePage(signature), ReportPage(report), MessagePage(kHostile, kHostile)}) {
    EXPECT_EQ(page.find("<script"), std::string::npos) << page;
    EXPECT_EQ(page.find("'x'"), std::string::npos);
    EXPECT_GT(Occurrences(page, "&lt;script&gt;"), 0u);
  }
}

TEST(HtmlTest, TheChartHasOneBarPerDayAndScalesToTheBusiestDay) {
  const std::vector<std::string> days = {"2026-12-12", "2026-12-13", "2026-12-14"};
  const std::string svg = DayChartSvg(days, {{"2026-12-12", 4}, {"2026-12-14", 8}, {"2026-11-01", 99}});
  EXPECT_EQ(Occurrences(svg, "<rect "), 3u);
  EXPECT_NE(svg.find("<title>2026-12-13: 0</title>"), std::string::npos);
  EXPECT_NE(svg.find("<title>2026-12-14: 8</title>"), std::string::npos);
  EXPECT_NE(svg.find(">8</text>"), std::string::npos);  // the scale's top is the busiest day shown
  EXPECT_NE(svg.find(">14.12</text>"), std::string::npos);  // the last day is always named
  EXPECT_EQ(svg.find(">13.12</text>"), std::string::npos);
}

TEST(DayTextTest, UtcDaysAcrossMonthsYearsAndLeapDays) {
  EXPECT_EQ(DayText(0), "1970-01-01");
  EXPECT_EQ(DayText(-1), "1969-12-31");
  EXPECT_EQ(DayText(951782400), "2000-02-29");
  EXPECT_EQ(DayText(1798761599), "2026-12-31");
  EXPECT_EQ(MinuteText(1798761599), "2026-12-31 23:59");
  EXPECT_EQ(LastDays(1798761600, 3), (std::vector<std::string>{"2026-12-30", "2026-12-31", "2027-01-01"}));
}

}  // namespace
}  // namespace dl
