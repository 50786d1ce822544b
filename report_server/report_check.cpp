#include "report_server/report_check.h"

#include "crash/report_text.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

constexpr size_t kReportIdLength = 32;
constexpr size_t kMaxTypeLength = 16;

ReportVerdict Refuse(int status, std::string reason) { return {status, std::move(reason)}; }

}  // namespace

size_t ReportBodyCap() { return kMaxReportBytes; }

bool IsReportId(std::string_view text) {
  if (text.size() != kReportIdLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string ReportIdOf(std::string_view body) {
  return Sha256Hex(body.data(), body.size()).substr(0, kReportIdLength);
}

bool IsReportType(std::string_view text) {
  if (text.empty() || text.size() > kMaxTypeLength) return false;
  for (char c : text)
    if (c < 'a' || c > 'z') return false;
  return true;
}

ReportVerdict CheckReport(const ReportUpload& upload) {
  if (!upload.type || !upload.id || !upload.part) return Refuse(400, "Rapor başlıkları eksik.");
  if (*upload.part != "rapor") return Refuse(400, "Bilinmeyen rapor parçası.");
  if (!IsReportType(*upload.type)) return Refuse(400, "Geçersiz rapor türü.");
  if (!IsReportId(*upload.id)) return Refuse(400, "Geçersiz rapor kimliği.");
  if (upload.body.size() > ReportBodyCap()) return Refuse(413, "Rapor çok büyük.");
  if (upload.body.empty()) return Refuse(400, "Rapor boş.");
  if (ReportIdOf(upload.body) != *upload.id) return Refuse(400, "Rapor kimliği içerikle uyuşmuyor.");
  return {};
}

}  // namespace dl
