// Whether one uploaded crash report may be stored: the launcher's upload
// contract seen from the receiving side. Stateless and thread-safe.
//
// The launcher drops a report for good on 400 and 413 and sends it again
// later on anything else, so only a report that can never become acceptable
// gets 400 or 413.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dl {

// The most the launcher ever sends: its own cut of a report text.
size_t ReportBodyCap();

// 32 lower-case hexadecimal digits, as the launcher writes them.
bool IsReportId(std::string_view text);

// The id the launcher derives from `body`: the first 32 digits of its SHA-256.
std::string ReportIdOf(std::string_view body);

// One upload as it arrived; a header that was not sent is null.
struct ReportUpload {
  const std::string* type = nullptr;  // X-DM-Rapor-Tur
  const std::string* id = nullptr;    // X-DM-Rapor-Kimlik
  const std::string* part = nullptr;  // X-DM-Rapor-Parca
  std::string_view body;
};

struct ReportVerdict {
  int status = 200;     // 200: store it; 400 or 413: refused for good
  std::string reason;   // Turkish, for the answer's body; empty when accepted
};

// The report type: a short word of lower-case letters (the launcher sends
// "cokme", "donma", "assert" or "hata").
bool IsReportType(std::string_view text);

ReportVerdict CheckReport(const ReportUpload& upload);

}  // namespace dl
