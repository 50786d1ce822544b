/*
 * Tests HttpClient::GetRanges against the fault server. Each table row fetches a path carrying
 * fault items with one Range header, and a Recorder captures the head and body the client streams
 * to it. The checks cover status, Content-Type prefix, Content-Range, body, message prefix and
 * result.bytes, and read back the Range header the server received. The second test covers a
 * cancel flag that is already set and a minimum transfer rate that ends a trickling download.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "net/http_client.h"
#include "net/http_session.h"
#include "tests/support/fault_server.h"

namespace dl {
namespace {

// Generous time-outs, so that only the fault or setting under test ends a request.
constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
// Only the prefix of a multipart Content-Type is compared, because a row's contentType gives the
// start of the value.
const std::string kBoundary = "multipart/byteranges; boundary=";

// Keeps what a streamed GET hands over; refuses the head or stops the body
// when told to.
class Recorder : public HttpStreamHandler {
 public:
  bool Head(const HttpHead& head, std::wstring& reason) override {
    // Counted so the test can require exactly one call; a refusal's reason is expected to become
    // the result's message.
    ++heads;
    status = head.status;
    contentType = head.contentType;
    contentRange = head.contentRange;
    if (refuseHead) reason = L"baş reddedildi";
    return !refuseHead;
  }
  bool Body(const uint8_t* data, size_t size, std::wstring& reason) override {
    body.append(reinterpret_cast<const char*>(data), size);
    // The biggest single delivery, which the test bounds at 262144 bytes.
    largest = std::max(largest, size);
    // A stopAfter of 0 never stops; 300000 stops once the collected body reaches 300000 bytes.
    if (stopAfter > 0 && body.size() >= stopAfter) {
      reason = L"gövde durduruldu";
      return false;
    }
    return true;
  }

  bool refuseHead = false;
  size_t stopAfter = 0;
  int heads = 0;
  uint32_t status = 0;
  std::string contentType;
  std::string contentRange;
  std::string body;
  size_t largest = 0;
};

TEST(HttpRangesTest, StreamsTheAnswerToTheHandler) {
  ASSERT_NE(FaultServerPort(), 0) << "no fault server";
  const std::string whole = FaultServerPattern(600000);
  struct Row {
    const char* items;
    std::string range;
    bool refuseHead;
    size_t stopAfter;
    bool ok;
    uint32_t status;
    std::string contentType;  // its start
    std::string contentRange;
    std::string body;      // what reached the handler; empty: not compared
    std::wstring message;  // its start
  };
  // The rows cover one range, the whole file, two ranges (multipart, body not compared), a server
  // that ignores Range (200 with the whole file), a refused head, a body stopped by the handler, a
  // server that ends 1000 bytes early (599000 bytes arrive, then a failure message), and a 404
  // that is still expected to come back ok.
  const std::vector<Row> rows = {
      {"gen=600000", "bytes=10-19", false, 0, true, 206, "application/octet-stream", "bytes 10-19/600000",
       whole.substr(10, 10), L""},
      {"gen=600000", "bytes=0-599999", false, 0, true, 206, "application/octet-stream", "bytes 0-599999/600000", whole,
       L""},
      {"gen=600000", "bytes=0-9,100-109", false, 0, true, 206, kBoundary, "", "", L""},
      {"gen=600000,norange", "bytes=10-19", false, 0, true, 200, "application/octet-stream", "", whole, L""},
      {"gen=600000", "bytes=10-19", true, 0, false, 206, "application/octet-stream", "bytes 10-19/600000", "",
       L"baş reddedildi"},
      {"gen=600000", "bytes=0-599999", false, 300000, false, 206, "application/octet-stream", "bytes 0-599999/600000",
       "", L"gövde durduruldu"},
      {"gen=600000,short=1000", "bytes=0-599999", false, 0, false, 206, "application/octet-stream",
       "bytes 0-599999/600000", whole.substr(0, 599000), L"indirme yarıda kesildi"},
      {"gen=600000,status=404", "bytes=10-19", false, 0, true, 404, "application/octet-stream", "", "", L""},
  };
  HttpClient client(kPatient, kPatient);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.items) + " " + row.range);
    const std::string path = FaultPath(row.items, "r.bin");
    Recorder recorder;
    recorder.refuseHead = row.refuseHead;
    recorder.stopAfter = row.stopAfter;
    const HttpResult result = client.GetRanges(FaultServerUrl(path), row.range, recorder, nullptr);
    EXPECT_EQ(result.ok, row.ok) << ToUtf8(result.message);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(recorder.heads, 1);
    // rfind with position 0 is a starts-with test, so an empty expected value matches anything.
    EXPECT_EQ(recorder.contentType.rfind(row.contentType, 0), 0u) << recorder.contentType;
    EXPECT_EQ(recorder.contentRange, row.contentRange);
    if (!row.body.empty()) {
      EXPECT_TRUE(recorder.body == row.body) << recorder.body.size() << " bytes";
    }
    if (row.refuseHead) {
      EXPECT_EQ(recorder.body, "") << "a refused head reads no body";
    }
    EXPECT_LE(recorder.largest, 262144u);
    EXPECT_EQ(result.message.rfind(row.message, 0), 0u) << ToUtf8(result.message);
    // result.bytes must equal what reached the handler, which is 0 for a refused head.
    EXPECT_EQ(result.bytes, recorder.body.size());
    std::string head, body, value;
    // Reads back the headers the server received for this path, to confirm the Range value went
    // out unchanged.
    ASSERT_TRUE(FaultServerRequest(path, 1, head, body));
    ASSERT_TRUE(FindHeader(head, "Range", value)) << head;
    EXPECT_EQ(value, row.range);
  }
}

TEST(HttpRangesTest, HonoursTheCancelFlagAndTheRateFloor) {
  ASSERT_NE(FaultServerPort(), 0) << "no fault server";
  HttpClient client(kPatient, kPatient);
  {
    // Already set, so GetRanges must return cancelled without calling the handler or sending any
    // request.
    std::atomic<bool> cancel{true};
    Recorder recorder;
    const std::string path = FaultPath("gen=1000", "c.bin");
    const HttpResult result = client.GetRanges(FaultServerUrl(path), "bytes=0-9", recorder, &cancel);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(recorder.heads, 0);
    EXPECT_EQ(FaultServerRequestCount(path), 0) << "nothing is asked once the run is cancelled";
  }
  {
    Recorder recorder;
    TransferPace pace;
    // A floor of 4096 bytes per second judged over 1500 ms windows; the server's trickle must trip
    // it.
    pace.minBytesPerSecond = 4096;
    pace.minRateWindowMs = 1500;
    HttpClient floored(kPatient, kPatient, pace);
    const auto start = std::chrono::steady_clock::now();
    const HttpResult result = floored.GetRanges(FaultServerUrl(FaultPath("gen=100000,trickle=0.3,after=1000", "t.bin")),
                                                "bytes=0-99999", recorder, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(result.ok);
    // 12002 is the WinHTTP time-out code the POSIX half also uses; 10060 is the Winsock time-out
    // code.
    EXPECT_TRUE(result.winError == 12002u || result.winError == 10060u) << ToUtf8(result.message);
    // Well under the 10000 ms time-outs, so the rate floor, not a time-out, ended the transfer.
    EXPECT_LT(seconds, 6.0);
  }
}

}  // namespace
}  // namespace dl
