// File GETs that continue an earlier transfer (Range guarded by If-Range), the
// rate floor, the client's overall deadline and the shared speed cap, against
// the fault server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "net/rate_limit.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
constexpr int64_t kSize = 100000;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class HttpLimitsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    ASSERT_FALSE(temp_.path().empty());
  }

  std::string Url(std::string_view items) {
    path_ = FaultPath(items, "f.bin");
    return FaultServerUrl(path_);
  }

  std::wstring Target() const { return temp_.Join("f.bin.part"); }

  std::string Contents() const {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(Target(), out));
    return out;
  }

  // The validator the server gives for `url` now (one whole GET).
  std::string ValidatorOf(const std::string& url) {
    std::string validator;
    FileGetOptions options;
    options.expectedSize = kSize;
    options.onStart = [&](const std::string& v, uint64_t) { validator = v; };
    const HttpResult result = client_.GetToFile(url, Target(), nullptr, nullptr, options);
    EXPECT_TRUE(result.ok) << ToUtf8(result.message);
    return validator;
  }

  TempFolder temp_;
  HttpClient client_{kPatient, kPatient};
  std::string path_;
};

TEST_F(HttpLimitsTest, AKeptPrefixIsContinuedOnlyForTheSameValidatorAndTheAskedRange) {
  const std::string whole = FaultServerPattern(kSize);
  constexpr uint64_t kKept = 40000;
  struct Row {
    const char* items;
    bool otherValidator;  // If-Range names a validator the server never gave
    uint64_t resumeFrom;
    bool ok;
    uint64_t offset;  // where the body started
    uint64_t bytes;   // body bytes received
    const wchar_t* message;
  };
  const Row rows[] = {
      {"gen=100000", false, kKept, true, kKept, kSize - kKept, L""},
      // A changed file (or a server without ranges) answers 200: the file is replaced whole.
      {"gen=100000", true, kKept, true, 0, kSize, L""},
      {"gen=100000,norange", false, kKept, true, 0, kSize, L""},
      // A server that ignores If-Range but names another version, or sends
      // another range, leaves the kept bytes as they were.
      {"gen=100000,ifrangeoff,vchange", false, kKept, false, 0, 0, L"sunucudaki dosya değişmiş (doğrulayıcı farklı)"},
      {"gen=100000,badrange", false, kKept, false, 0, 0, L"sunucu istenen aralığı göndermedi"},
      {"gen=100000", false, kSize, false, 0, 0, L"sunucu 416 döndü"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatNarrow("%s other=%d from=%llu", row.items, row.otherValidator,
                              static_cast<unsigned long long>(row.resumeFrom)));
    const std::string url = Url(row.items);
    const std::string validator = ValidatorOf(url);
    ASSERT_FALSE(validator.empty());
    // What an interrupted transfer left: the first bytes plus a torn tail the
    // continued transfer must cut off.
    const std::string kept = whole.substr(0, row.resumeFrom) + "torn";
    ASSERT_TRUE(WriteFileAtomic(Target(), kept.data(), kept.size()));

    FileGetOptions options;
    options.expectedSize = kSize;
    options.resumeFrom = row.resumeFrom;
    options.ifRange = row.otherValidator ? "\"elsewhere\"" : validator;
    bool started = false;
    uint64_t startedAt = 99;
    options.onStart = [&](const std::string&, uint64_t offset) {
      started = true;
      startedAt = offset;
    };
    std::string received;
    const HttpResult result = client_.GetToFile(
        url, Target(),
        [&](const uint8_t* data, size_t size) { received.append(reinterpret_cast<const char*>(data), size); }, nullptr,
        options);
    EXPECT_EQ(result.ok, row.ok) << ToUtf8(result.message);
    EXPECT_EQ(result.message, row.message);
    EXPECT_EQ(started, row.ok);
    EXPECT_EQ(result.bytes, row.bytes);
    EXPECT_EQ(received.size(), row.bytes);
    if (row.ok) {
      EXPECT_EQ(result.offset, row.offset);
      EXPECT_EQ(startedAt, row.offset);
      EXPECT_TRUE(received == whole.substr(row.offset));
      EXPECT_TRUE(Contents() == whole);
    } else {
      EXPECT_TRUE(Contents() == kept);
    }

    std::string head, body, value;
    ASSERT_TRUE(FaultServerRequest(path_, 2, head, body));
    EXPECT_TRUE(FindHeader(head, "Range", value) &&
                value == FormatNarrow("bytes=%llu-", static_cast<unsigned long long>(row.resumeFrom)))
        << head;
    EXPECT_TRUE(FindHeader(head, "If-Range", value) && value == options.ifRange) << head;
  }
}

TEST_F(HttpLimitsTest, NoRangeIsAskedForWithoutAValidatorAndAWeakETagIsNoValidator) {
  EXPECT_EQ(HttpValidator("\"abc\"", "Mon, 07 Dec 2026 10:00:00 GMT"), "\"abc\"");
  EXPECT_EQ(HttpValidator("W/\"abc\"", "Mon, 07 Dec 2026 10:00:00 GMT"), "Mon, 07 Dec 2026 10:00:00 GMT");
  EXPECT_EQ(HttpValidator("W/\"abc\"", ""), "");
  EXPECT_EQ(HttpValidator("", ""), "");
  EXPECT_EQ(ValidatorOf(Url("gen=100000,weaketag")), "");

  FileGetOptions options;
  options.expectedSize = kSize;
  options.resumeFrom = 5000;  // but no validator to guard it
  const HttpResult result = client_.GetToFile(Url("gen=100000"), Target(), nullptr, nullptr, options);
  EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  EXPECT_EQ(result.offset, 0u);
  std::string head, body, value;
  ASSERT_TRUE(FaultServerRequest(path_, 1, head, body));
  EXPECT_FALSE(FindHeader(head, "Range", value)) << head;
}

TEST_F(HttpLimitsTest, ATransferBelowTheRateFloorFailsWithinItsWindow) {
  struct Row {
    const char* items;
    bool ok;
  };
  const Row rows[] = {
      {"gen=100000", true},
      // One byte every 0.3 s, and a server that falls silent after its first bytes.
      {"gen=100000,trickle=0.3,after=1000", false},
      {"gen=100000,stall=20,after=1000", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.items);
    FileGetOptions options;
    options.expectedSize = kSize;
    TransferPace pace;
    pace.minBytesPerSecond = 4096;
    pace.minRateWindowMs = 1500;
    HttpClient floored(kPatient, kPatient, pace);
    const Clock::time_point start = Clock::now();
    const HttpResult result = floored.GetToFile(Url(row.items), Target(), nullptr, nullptr, options);
    const double seconds = SecondsSince(start);
    EXPECT_EQ(result.ok, row.ok) << ToUtf8(result.message);
    if (row.ok) continue;
    EXPECT_EQ(result.status, 200u);
    // Wine's WinHTTP passes the socket's time-out code through.
    EXPECT_TRUE(result.winError == 12002u || result.winError == 10060u) << ToUtf8(result.message);
    // The floor's own message, or the time-out of a read that the window
    // shortened (a silent server; wine's WinHTTP, whose reads wait for a whole
    // buffer).
    EXPECT_TRUE(result.message.rfind(L"sunucu çok yavaş: 2 sn boyunca saniyede 4", 0) == 0 ||
                result.message.rfind(L"indirme yarıda kesildi", 0) == 0)
        << ToUtf8(result.message);
    EXPECT_LT(seconds, 6.0);
    // What arrived before is in the file, for a later transfer to continue.
    EXPECT_EQ(StatFile(Target()).size, result.bytes);
  }
}

TEST_F(HttpLimitsTest, TheClientsDeadlineEndsEveryCallHoweverTheServerTrickles) {
  const char* const rows[] = {"gen=100000,trickle=0.2,after=10", "gen=10,delay=20"};
  for (const char* items : rows) {
    SCOPED_TRACE(items);
    const Clock::time_point start = Clock::now();
    TransferPace pace;
    pace.deadline = start + std::chrono::milliseconds(1500);
    HttpClient bounded(kPatient, kPatient, pace);
    std::string body;
    const HttpResult result = bounded.GetToMemory(Url(items), body, 1 << 20);
    const double seconds = SecondsSince(start);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.winError, 12002u) << ToUtf8(result.message);
    EXPECT_EQ(result.message.rfind(L"sunucu süresinde yanıt vermedi: ", 0), 0u) << ToUtf8(result.message);
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 4.0);
  }
  // A deadline far away changes nothing.
  TransferPace far;
  far.deadline = Clock::now() + std::chrono::seconds(60);
  HttpClient patient(kPatient, kPatient, far);
  std::string body;
  EXPECT_TRUE(patient.GetToMemory(Url("gen=1000"), body, 1 << 20).ok);
}

TEST_F(HttpLimitsTest, TheCapHoldsAllTransfersThatShareItToItsRate) {
  constexpr uint64_t kRate = 256 * 1024;
  constexpr size_t kEach = 400000;
  constexpr int kTransfers = 3;
  RateLimit cap(kRate);
  TransferPace pace;
  pace.cap = &cap;
  // The floor does not count time spent waiting for the cap.
  pace.minBytesPerSecond = 200 * 1024;
  pace.minRateWindowMs = 1000;
  HttpClient capped(kPatient, kPatient, pace);
  std::vector<std::string> urls;
  for (int i = 0; i < kTransfers; ++i) urls.push_back(Url(FormatNarrow("gen=%zu,id=cap%d", kEach, i)));
  std::vector<HttpResult> results(kTransfers);
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> threads;
  for (int i = 0; i < kTransfers; ++i) {
    threads.emplace_back([&, i] {
      FileGetOptions options;
      options.expectedSize = kEach;
      results[i] = capped.GetToFile(urls[i], temp_.Join(FormatNarrow("%d.part", i)), nullptr, nullptr, options);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const double seconds = SecondsSince(start);
  for (const HttpResult& result : results) EXPECT_TRUE(result.ok) << ToUtf8(result.message);
  const double rate = kTransfers * kEach / seconds;
  EXPECT_GT(rate, kRate * 0.85) << seconds << " s";
  EXPECT_LT(rate, kRate * 1.15) << seconds << " s";
}

}  // namespace
}  // namespace dl
