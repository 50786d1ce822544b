// The operator's pages, in Turkish: the top signatures with a chart of
// reports per day, one signature's reports, one report's text. Everything
// that came from a report is escaped. Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report_server/report_store.h"

namespace dl {

struct OverviewData {
  int64_t total = 0;
  std::vector<std::string> days;  // the chart's days, oldest first
  std::vector<DayCount> daily;
  std::vector<VersionCount> versions;
  std::vector<SignatureRow> signatures;
};

struct SignatureData {
  SignatureRow signature;
  std::vector<std::string> days;
  std::vector<DayCount> daily;
  std::vector<VersionCount> versions;
  std::vector<ReportRow> reports;
};

std::string OverviewPage(const OverviewData& data);
std::string SignaturePage(const SignatureData& data);
std::string ReportPage(const StoredReport& report);
// A page with one heading and one sentence (not found, store failure).
std::string MessagePage(const std::string& title, const std::string& text);

}  // namespace dl
