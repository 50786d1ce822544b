#include "crash/report_upload.h"

#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "crash/report_files.h"
#include "crash/report_vocabulary.h"
#include "crash/text_tail.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

constexpr size_t kReportIdLength = 32;

void Log(UploadContext& context, const std::wstring& text) {
  if (context.log) context.log->Write(text);
}

}  // namespace

std::string ReportId(const std::string& body) { return Sha256Hex(body.data(), body.size()).substr(0, kReportIdLength); }

UploadOutcome UploadReport(HttpClient& client, const std::string& reportUrl, const std::string& reportType,
                           const std::string& body, bool& unreachable, std::wstring& error, uint32_t* status) {
  const std::wstring headers = L"X-DM-Rapor-Tur: " + ToUtf16(reportType) + L"\r\n" + L"X-DM-Rapor-Kimlik: " +
                               ToUtf16(ReportId(body)) + L"\r\n" + L"X-DM-Rapor-Parca: rapor\r\n" +
                               L"Content-Type: application/octet-stream\r\n";
  std::string response;
  const HttpResult result = client.Post(reportUrl, headers, body, response, kUploadResponseCap);
  unreachable = result.status == 0;
  error = result.message;
  if (status) *status = result.status;
  if (result.status == 200) return UploadOutcome::Sent;
  if (result.status == 400 || result.status == 413) return UploadOutcome::Rejected;
  return UploadOutcome::Failed;
}

bool QueueReport(UploadContext& context, const std::wstring& fileName, const std::string& text) {
  if (!CreateDirectories(context.queueFolder)) return false;
  if (!WriteFileAtomic(context.queueFolder + kNativeSeparator + fileName, text.data(), text.size())) return false;
  if (context.result) ++context.result->queuedCount;
  return true;
}

ReportDelivery SendOrQueue(UploadContext& context, const std::string& reportType, const std::string& text,
                           const std::wstring& fileName) {
  ReportDelivery delivery;
  const auto queue = [&] {
    delivery.fate = QueueReport(context, fileName, text) ? ReportFate::Queued : ReportFate::Lost;
    if (delivery.fate == ReportFate::Lost) Log(context, L"Kuyruğa yazılamadı: " + fileName);
    return delivery;
  };
  if (context.noServer || !context.client) return queue();
  bool unreachable = false;
  std::wstring error;
  switch (UploadReport(*context.client, context.reportUrl, reportType, text, unreachable, error, &delivery.status)) {
    case UploadOutcome::Sent:
      if (context.result) ++context.result->sentCount;
      Log(context, L"Gönderildi: " + fileName);
      delivery.fate = ReportFate::Sent;
      return delivery;
    case UploadOutcome::Rejected:
      Log(context, L"Sunucu kabul etmedi (yeniden denenmez): " + fileName + L" — " + error);
      delivery.fate = ReportFate::Refused;
      return delivery;
    case UploadOutcome::Failed:
      if (unreachable) context.noServer = true;
      Log(context, L"Gönderilemedi, kuyruğa: " + fileName + L" — " + error);
      return queue();
  }
  return delivery;
}

void ProcessQueue(UploadContext& context) {
  if (context.noServer || !context.client || !StatFile(context.queueFolder).isDirectory) return;
  for (const std::wstring& name : ListReportFiles(context.queueFolder, kQueuedReportPatterns)) {
    const std::wstring path = context.queueFolder + kNativeSeparator + name;
    std::string body;
    if (!ReadTextTail(path, body)) continue;
    bool unreachable = false;
    std::wstring error;
    const UploadOutcome outcome =
        UploadReport(*context.client, context.reportUrl, ReportType(name), body, unreachable, error);
    if (outcome == UploadOutcome::Failed) {
      if (unreachable) context.noServer = true;
      Log(context, L"Kuyruk gönderilemedi (sonra): " + name + L" — " + error);
      return;
    }
    DeleteFileAt(path);
    if (outcome == UploadOutcome::Sent) {
      if (context.result) ++context.result->sentFromQueueCount;
      Log(context, L"Kuyruktan gönderildi: " + name);
    } else {
      Log(context, L"Kuyruktan atıldı (sunucu kabul etmedi): " + name + L" — " + error);
    }
  }
}

}  // namespace dl
