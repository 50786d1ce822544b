#include "crash/report_upload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "crash/text_tail.h"
#include "crypto/sha256.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
const std::string kClosedPort = "http://127.0.0.1:1/hata";

class ReportUploadTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    ASSERT_FALSE(temp_.path().empty());
    log_.Open(temp_.Join("Hata.log"));
  }

  // A context for one job against `url` (empty: no server configured).
  UploadContext Job(const std::string& url) {
    UploadContext context;
    context.noServer = url.empty();
    context.queueFolder = temp_.Join("Hata/gonderilecek");
    context.client = &client_;
    context.reportUrl = url;
    context.result = &result_;
    context.log = &log_;
    return context;
  }

  // The log's lines without their time stamps.
  std::vector<std::string> LogLines() {
    log_.Close();
    std::string text;
    ReadWholeFile(temp_.Join("Hata.log"), text);
    std::vector<std::string> lines;
    for (const std::string_view line : TextLines(text)) lines.emplace_back(line.substr(line.size() > 13 ? 13 : 0));
    log_.Open(temp_.Join("Hata.log"));  // later lines go to a fresh log
    return lines;
  }

  std::vector<std::wstring> Queue() { return ListFolder(temp_.Join("Hata/gonderilecek")); }

  std::string QueuedText(const std::string& name) {
    std::string text;
    ReadWholeFile(temp_.Join("Hata/gonderilecek/" + name), text);
    return text;
  }

  TempFolder temp_;
  HttpClient client_{kPatient, kPatient};
  CrashJobResult result_;
  LauncherLog log_;
};

TEST_F(ReportUploadTest, SentReportCarriesItsHeaders) {
  const std::string path = FaultPath("", "hata");
  UploadContext job = Job(FaultServerUrl(path));
  const std::string text = "Tur: cokme\r\nHata: \xC3\xA7\r\n";
  SendOrQueue(job, "cokme", text, L"launcher_cokme_20261213-101500.txt");
  SendOrQueue(job, "donma", text, L"donma_1.txt");
  EXPECT_EQ(result_.sentCount, 2);
  EXPECT_EQ(result_.queuedCount, 0);
  EXPECT_FALSE(job.noServer);
  EXPECT_TRUE(Queue().empty());
  const std::vector<std::string> expectedLog = {"Gönderildi: launcher_cokme_20261213-101500.txt",
                                                "Gönderildi: donma_1.txt"};
  EXPECT_EQ(LogLines(), expectedLog);

  std::string head[2], body[2], value;
  ASSERT_TRUE(FaultServerRequest(path, 1, head[0], body[0]));
  ASSERT_TRUE(FaultServerRequest(path, 2, head[1], body[1]));
  EXPECT_EQ(head[0].rfind("POST ", 0), 0u);
  EXPECT_EQ(body[0], text);
  ASSERT_TRUE(FindHeader(head[0], "X-DM-Rapor-Tur", value));
  EXPECT_EQ(value, "cokme");
  ASSERT_TRUE(FindHeader(head[1], "X-DM-Rapor-Tur", value));
  EXPECT_EQ(value, "donma");
  ASSERT_TRUE(FindHeader(head[0], "X-DM-Rapor-Parca", value));
  EXPECT_EQ(value, "rapor");
  ASSERT_TRUE(FindHeader(head[0], "Content-Type", value));
  EXPECT_EQ(value, "application/octet-stream");
  // Identical texts give one id: the first 32 digits of the body's digest.
  std::string id1, id2;
  ASSERT_TRUE(FindHeader(head[0], "X-DM-Rapor-Kimlik", id1));
  ASSERT_TRUE(FindHeader(head[1], "X-DM-Rapor-Kimlik", id2));
  EXPECT_EQ(id1, Sha256Hex(text.data(), text.size()).substr(0, 32));
  EXPECT_EQ(id1, id2);
  EXPECT_NE(ReportId(text + "x"), id1);
}

TEST_F(ReportUploadTest, OutcomeOfEachAnswer) {
  const struct {
    std::string items;
    UploadOutcome outcome;
    uint32_t status;
  } rows[] = {
      {"", UploadOutcome::Sent, 200},
      {"status=400", UploadOutcome::Rejected, 400},
      {"status=413", UploadOutcome::Rejected, 413},
      {"status=404", UploadOutcome::Failed, 404},
      {"status=500", UploadOutcome::Failed, 500},
      {"status=503", UploadOutcome::Failed, 503},
  };
  for (const auto& row : rows) {
    bool unreachable = true;
    std::wstring error;
    uint32_t status = 1;
    EXPECT_EQ(
        UploadReport(client_, FaultServerUrl(FaultPath(row.items, "hata")), "hata", "x", unreachable, error, &status),
        row.outcome)
        << row.items;
    EXPECT_EQ(status, row.status) << row.items;
    EXPECT_FALSE(unreachable) << row.items;
    EXPECT_EQ(error.empty(), row.outcome == UploadOutcome::Sent) << row.items;
  }
  bool unreachable = false;
  std::wstring error;
  uint32_t status = 1;
  EXPECT_EQ(UploadReport(client_, kClosedPort, "hata", "x", unreachable, error, &status), UploadOutcome::Failed);
  EXPECT_TRUE(unreachable);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(status, 0u);
}

// The caller learns what became of each report: only a 200 is "sent", and a
// report the queue folder could not take is neither sent nor queued.
TEST_F(ReportUploadTest, DeliveryTellsWhatBecameOfTheReport) {
  const struct {
    const char* name;
    std::string url;  // empty: no server configured
    bool blockQueue;  // a file where the queue folder belongs
    ReportFate fate;
    uint32_t status;
    int queued;
  } rows[] = {
      {"accepted", FaultServerUrl(FaultPath("", "hata")), false, ReportFate::Sent, 200, 0},
      {"refused 413", FaultServerUrl(FaultPath("status=413", "hata")), false, ReportFate::Refused, 413, 0},
      {"refused 400", FaultServerUrl(FaultPath("status=400", "hata")), false, ReportFate::Refused, 400, 0},
      {"server error", FaultServerUrl(FaultPath("status=500", "hata")), false, ReportFate::Queued, 500, 1},
      {"no server", kClosedPort, false, ReportFate::Queued, 0, 1},
      {"no url", "", false, ReportFate::Queued, 0, 1},
      {"server error, queue not writable", FaultServerUrl(FaultPath("status=500", "hata")), true, ReportFate::Lost, 500,
       0},
      {"no url, queue not writable", "", true, ReportFate::Lost, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(RemovePath(temp_.Join("Hata")));
    if (row.blockQueue) {
      ASSERT_TRUE(WriteFileAtomic(temp_.Join("Hata/gonderilecek"), "x", 1));
    }
    result_ = CrashJobResult();
    LogLines();
    UploadContext job = Job(row.url);
    const ReportDelivery delivery = SendOrQueue(job, "cokme", "rapor", L"cokme_1.txt");
    EXPECT_EQ(static_cast<int>(delivery.fate), static_cast<int>(row.fate));
    EXPECT_EQ(delivery.status, row.status);
    EXPECT_EQ(result_.sentCount, row.fate == ReportFate::Sent ? 1 : 0);
    EXPECT_EQ(result_.queuedCount, row.queued);
    const std::vector<std::string> lines = LogLines();
    if (row.fate == ReportFate::Lost) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "Kuyruğa yazılamadı: cokme_1.txt");
    }
  }
}

TEST_F(ReportUploadTest, RefusedReportIsDroppedForGood) {
  const std::string path = FaultPath("status=413", "hata");
  UploadContext job = Job(FaultServerUrl(path));
  SendOrQueue(job, "cokme", "buyuk", L"cokme_1.txt");
  EXPECT_EQ(result_.sentCount, 0);
  EXPECT_EQ(result_.queuedCount, 0);
  EXPECT_FALSE(job.noServer);
  EXPECT_TRUE(Queue().empty());
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Sunucu kabul etmedi (yeniden denenmez): cokme_1.txt — ", 0), 0u) << lines[0];
  EXPECT_EQ(FaultServerRequestCount(path), 1);
}

TEST_F(ReportUploadTest, ServerErrorQueuesButKeepsTrying) {
  const std::string path = FaultPath("status=500", "hata");
  UploadContext job = Job(FaultServerUrl(path));
  SendOrQueue(job, "cokme", "bir", L"cokme_1.txt");
  SendOrQueue(job, "hata", "iki", L"hata_1.txt");
  EXPECT_FALSE(job.noServer);
  EXPECT_EQ(FaultServerRequestCount(path), 2);
  EXPECT_EQ(result_.queuedCount, 2);
  EXPECT_EQ(QueuedText("cokme_1.txt"), "bir");
  EXPECT_EQ(QueuedText("hata_1.txt"), "iki");
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("Gönderilemedi, kuyruğa: hata_1.txt — ", 0), 0u) << lines[1];
}

TEST_F(ReportUploadTest, UnreachableServerSwitchesTheJobToQueueing) {
  UploadContext job = Job(kClosedPort);
  SendOrQueue(job, "cokme", "bir", L"launcher_cokme_1.txt");
  EXPECT_TRUE(job.noServer);
  SendOrQueue(job, "cokme", "iki", L"cokme_2.txt");
  SendOrQueue(job, "cokme", "uc", L"cokme_2.txt");  // the same name replaces the queued file
  EXPECT_EQ(result_.queuedCount, 3);
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"cokme_2.txt", L"launcher_cokme_1.txt"}));
  EXPECT_EQ(QueuedText("cokme_2.txt"), "uc");
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);  // only the upload that was tried
  EXPECT_EQ(lines[0].rfind("Gönderilemedi, kuyruğa: launcher_cokme_1.txt — ", 0), 0u) << lines[0];
}

TEST_F(ReportUploadTest, WithoutUrlReportsWaitForTheNextJob) {
  UploadContext offline = Job("");
  SendOrQueue(offline, "cokme", "rapor", L"launcher_cokme_1.txt");
  EXPECT_EQ(result_.queuedCount, 1);
  EXPECT_TRUE(LogLines().empty());

  result_ = CrashJobResult();
  const std::string path = FaultPath("", "hata");
  UploadContext next = Job(FaultServerUrl(path));
  ProcessQueue(next);
  EXPECT_EQ(result_.sentFromQueueCount, 1);
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Kuyruktan gönderildi: launcher_cokme_1.txt"});
  std::string head, body, type;
  ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
  EXPECT_EQ(body, "rapor");
  ASSERT_TRUE(FindHeader(head, "X-DM-Rapor-Tur", type));
  EXPECT_EQ(type, "cokme");
}

TEST_F(ReportUploadTest, QueueStopsAtTheFirstFailure) {
  UploadContext offline = Job("");
  QueueReport(offline, L"cokme_20261201.txt", "bir");
  QueueReport(offline, L"donma_20261202.txt", "iki");
  QueueReport(offline, L"hata_20261203.txt", "uc");
  ASSERT_TRUE(WriteFileAtomic(temp_.Join("Hata/gonderilecek/not.log"), "x", 1));  // not a report
  ASSERT_EQ(result_.queuedCount, 3);

  const std::string path = FaultPath("status=503,from=2,to=2", "hata");
  UploadContext job = Job(FaultServerUrl(path));
  ProcessQueue(job);
  EXPECT_EQ(result_.sentFromQueueCount, 1);
  EXPECT_FALSE(job.noServer);
  EXPECT_EQ(FaultServerRequestCount(path), 2);  // the third waits for the next job
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"donma_20261202.txt", L"hata_20261203.txt", L"not.log"}));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Kuyruktan gönderildi: cokme_20261201.txt");
  EXPECT_EQ(lines[1].rfind("Kuyruk gönderilemedi (sonra): donma_20261202.txt — ", 0), 0u) << lines[1];

  // The next job sends the rest; a refused one is deleted too.
  const std::string refusing = FaultPath("status=413,from=2,to=2", "hata");
  UploadContext later = Job(FaultServerUrl(refusing));
  ProcessQueue(later);
  EXPECT_EQ(result_.sentFromQueueCount, 2);
  EXPECT_EQ(Queue(), std::vector<std::wstring>{L"not.log"});
  const std::vector<std::string> laterLines = LogLines();
  ASSERT_EQ(laterLines.size(), 2u);
  EXPECT_EQ(laterLines[1].rfind("Kuyruktan atıldı (sunucu kabul etmedi): hata_20261203.txt — ", 0), 0u)
      << laterLines[1];
  std::string head, body, type;
  ASSERT_TRUE(FaultServerRequest(refusing, 1, head, body));
  ASSERT_TRUE(FindHeader(head, "X-DM-Rapor-Tur", type));
  EXPECT_EQ(type, "donma");
}

TEST_F(ReportUploadTest, UnreachableServerStopsTheQueue) {
  UploadContext offline = Job("");
  QueueReport(offline, L"cokme_1.txt", "bir");
  QueueReport(offline, L"cokme_2.txt", "iki");
  UploadContext job = Job(kClosedPort);
  ProcessQueue(job);
  EXPECT_TRUE(job.noServer);
  EXPECT_EQ(Queue().size(), 2u);
  EXPECT_EQ(LogLines().size(), 1u);
  ProcessQueue(offline);  // a job without a server leaves the queue alone
  EXPECT_EQ(Queue().size(), 2u);
  EXPECT_TRUE(LogLines().empty());
  UploadContext empty = Job(FaultServerUrl(FaultPath("", "hata")));
  empty.queueFolder = temp_.Join("yok");
  ProcessQueue(empty);
  EXPECT_EQ(result_.sentFromQueueCount, 0);
}

}  // namespace
}  // namespace dl
