#include "report_server/report_check.h"

#include <gtest/gtest.h>

#include "crash/report_text.h"

namespace dl {
namespace {

TEST(ReportCheckTest, TheLauncherContractFromTheReceivingSide) {
  const std::string body = "Tur: cokme\r\nHata: x\r\n\r\nmetin";
  const std::string id = ReportIdOf(body);
  const std::string type = "cokme", part = "rapor", otherPart = "ek", upper = "COKME";
  const std::string upperId = [&] {
    std::string u = id;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  const std::string shortId = id.substr(0, 31), fullDigest = id + id, wrongId = ReportIdOf(body + "x");
  const std::string atCap(kMaxReportBytes, 'a'), overCap(kMaxReportBytes + 1, 'a');
  const std::string atCapId = ReportIdOf(atCap), overCapId = ReportIdOf(overCap);
  const std::string binary("\0\xff\x01\x80", 4), binaryId = ReportIdOf(binary);
  const std::string empty, emptyId = ReportIdOf(empty);
  const struct {
    const char* name;
    const std::string* type;
    const std::string* id;
    const std::string* part;
    const std::string& body;
    int status;
  } rows[] = {
      {"accepted", &type, &id, &part, body, 200},
      {"binary body with its own id", &type, &binaryId, &part, binary, 200},
      {"exactly the launcher's cap", &type, &atCapId, &part, atCap, 200},
      {"one byte over the cap", &type, &overCapId, &part, overCap, 413},
      {"no type", nullptr, &id, &part, body, 400},
      {"no id", &type, nullptr, &part, body, 400},
      {"no part", &type, &id, nullptr, body, 400},
      {"unknown part", &type, &id, &otherPart, body, 400},
      {"type not a lower-case word", &upper, &id, &part, body, 400},
      {"upper-case id", &type, &upperId, &part, body, 400},
      {"31 digits", &type, &shortId, &part, body, 400},
      {"the whole digest", &type, &fullDigest, &part, body, 400},
      {"id of another body (truncated or changed)", &type, &wrongId, &part, body, 400},
      {"empty body", &type, &emptyId, &part, empty, 400},
  };
  for (const auto& row : rows) {
    const ReportVerdict verdict = CheckReport({row.type, row.id, row.part, row.body});
    EXPECT_EQ(verdict.status, row.status) << row.name;
    EXPECT_EQ(verdict.reason.empty(), row.status == 200) << row.name;
  }
  EXPECT_EQ(ReportBodyCap(), kMaxReportBytes);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_TRUE(IsReportId(id));
}

}  // namespace
}  // namespace dl
