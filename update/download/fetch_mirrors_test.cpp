// One file fetched with several mirrors: each failed attempt moves on to the
// next mirror of the file's order (at once while some are untried), the log
// line names the server, and the set learns which mirrors fail.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/format.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/download/fetch_verified.h"
#include "update/download/mirror_set.h"
#include "update/download/part_record.h"

namespace dl {
namespace {

constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};
constexpr size_t kSize = 30000;

class FetchMirrorsTest : public DownloadTest {
 protected:
  static constexpr size_t kLarge = 300000;
  const std::string kLargeGen = "gen=" + std::to_string(kLarge);

  // Fetches a kLarge-byte file from the mirrors `urls`, keeping a resume
  // record: it must come whole from urls[server] (after `attempts` attempts,
  // 0: any), and the `request`-th request under `items` must have continued
  // the bytes an earlier attempt kept.
  void ExpectKeptBytesContinued(const std::vector<std::string>& urls, size_t server, int attempts,
                                const std::string& items, int request) {
    MirrorSet mirrors(urls);
    const ManifestFile file = EntryFor("oyun.pak", FaultServerPattern(kLarge));
    HttpClient client(kPatient, kPatient);
    FetchLimits limits;
    limits.mirrors = &mirrors;
    limits.recordPath = root_.Join("kayit");
    FetchReport report;
    limits.report = &report;
    std::wstring error;
    uint64_t bytes = 0;
    ASSERT_TRUE(FetchVerified(client, "http://127.0.0.1:1/kullanilmaz/", file, root_.Join("oyun.pak.part"), progress_,
                              cancel_, &log_, error, bytes, nullptr, limits))
        << ToUtf8(error);
    EXPECT_EQ(report.server, urls[server]);
    if (attempts != 0) {
      EXPECT_EQ(report.attempts, attempts);
    }
    const std::string range = RangeOf(file, request, items);
    ASSERT_EQ(range.rfind("bytes=", 0), 0u) << range;
    const uint64_t kept = std::stoull(range.substr(6));
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(bytes, kLarge - kept);
    EXPECT_EQ(progress_.downloadBytesDone.load(), kLarge);
  }
};

TEST_F(FetchMirrorsTest, EachFailedAttemptGoesToTheNextMirrorAndNamesItsServer) {
  const std::string down = "status=503";
  const std::string wrong = "flip";
  const std::string lacking = "status=404";
  const std::string good = "";
  const std::wstring sha = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
  const std::wstring e503 = L"sunucu 503 döndü";
  const std::wstring e404 = L"sunucu 404 döndü (dosya sunucuda yok)";
  struct Failure {
    size_t mirror;
    std::wstring reason;
  };
  struct Row {
    const char* name;
    std::vector<std::string> mirrors;  // fault items of each mirror
    size_t turn;
    int servedBy;                   // -1: the fetch fails
    std::vector<int> requests;      // per mirror
    std::vector<Failure> failures;  // the logged attempts, in order
    std::vector<bool> healthy;      // afterwards
  };
  const Row rows[] = {
      {"down, then good", {down, good}, 0, 1, {1, 1}, {{0, e503}}, {true, true}},
      {"wrong bytes, then good", {wrong, good}, 0, 1, {1, 1}, {{0, sha}}, {true, true}},
      {"a missing file is no reason to give up", {lacking, good}, 0, 1, {1, 1}, {{0, e404}}, {true, true}},
      {"the turn picks the first mirror", {good, wrong}, 1, 0, {1, 1}, {{1, sha}}, {true, true}},
      {"turn 2 of two mirrors is turn 0", {good, wrong}, 2, 0, {1, 0}, {}, {true, true}},
      {"four mirrors, four attempts",
       {down, wrong, lacking, good},
       0,
       3,
       {1, 1, 1, 1},
       {{0, e503}, {1, sha}, {2, e404}},
       {true, true, true, true}},
      {"two bad mirrors: three attempts round them",
       {down, wrong},
       0,
       -1,
       {2, 1},
       {{0, e503}, {1, sha}, {0, e503}},
       {false, true}},
      {"404 everywhere stops once all were asked",
       {lacking, lacking + ",id=b"},
       0,
       -1,
       {1, 1},
       {{0, e404}, {1, e404}},
       {true, true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_ = UniqueServerFolder();
    ASSERT_TRUE(log_.Open(LogPath()));
    std::vector<std::string> urls;
    for (const std::string& items : row.mirrors)
      urls.push_back(BaseUrl("gen=" + std::to_string(kSize) + (items.empty() ? "" : "," + items)));
    MirrorSet mirrors(urls);
    const ManifestFile file = EntryFor("oyun.pak", FaultServerPattern(kSize));
    HttpClient client(kPatient, kPatient);
    FetchLimits limits;
    limits.mirrors = &mirrors;
    limits.mirrorTurn = row.turn;
    FetchReport report;
    limits.report = &report;
    std::wstring error;
    uint64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = FetchVerified(client, "http://127.0.0.1:1/kullanilmaz/", file, root_.Join("oyun.pak.part"),
                                  progress_, cancel_, &log_, error, bytes, nullptr, limits);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(ok, row.servedBy >= 0) << ToUtf8(error);
    if (row.servedBy >= 0) {
      EXPECT_EQ(report.server, urls[static_cast<size_t>(row.servedBy)]);
      EXPECT_EQ(bytes, kSize);
    } else {
      EXPECT_EQ(error, row.failures.back().reason);
      EXPECT_EQ(report.server, urls[row.failures.back().mirror]);
    }
    EXPECT_EQ(report.attempts, static_cast<int>(row.failures.size()) + (ok ? 1 : 0));
    for (size_t m = 0; m < urls.size(); ++m) {
      const std::string items = "gen=" + std::to_string(kSize) + (row.mirrors[m].empty() ? "" : "," + row.mirrors[m]);
      EXPECT_EQ(Requests(file, items), row.requests[m]) << "mirror " << m;
      EXPECT_EQ(mirrors.Healthy(m), row.healthy[m]) << "mirror " << m;
    }
    const int attempts = std::max<int>(3, static_cast<int>(urls.size()));
    std::vector<std::string> expected;
    for (size_t i = 0; i < row.failures.size(); ++i)
      expected.push_back(FormatNarrow("  deneme %zu/%d başarısız: oyun.pak — ", i + 1, attempts) +
                         ToUtf8(row.failures[i].reason) + " (sunucu: " + urls[row.failures[i].mirror] + ")");
    EXPECT_EQ(Logged(), expected);
    // No pause before a mirror the file has not asked yet (the pauses would
    // add 0.5 s, 1 s and 1.5 s).
    if (ok) {
      EXPECT_LT(ms, 1500.0);
    }
  }
}

// Bytes kept from one mirror outlive another mirror that lacks the file: once
// the mirror that gave them is down, the next mirror that has it continues them.
TEST_F(FetchMirrorsTest, AMirrorThatLacksTheFileLeavesWhatAnotherGave) {
  const std::string breaking = kLargeGen + ",reset,after=120000,to=1,later=503";
  const std::string lacking = kLargeGen + ",status=404";
  ExpectKeptBytesContinued({BaseUrl(breaking), BaseUrl(lacking), BaseUrl(kLargeGen)}, 2, 4, kLargeGen, 1);
  EXPECT_EQ(RangeOf(EntryFor("oyun.pak", ""), 2, breaking).rfind("bytes=", 0), 0u) << "the holder was asked first";
  EXPECT_EQ(Requests(EntryFor("oyun.pak", ""), lacking), 1);
}

// A mirror that lags behind (404) is not "gone everywhere" and not asked while
// the mirror that gave the kept bytes continues them.
TEST_F(FetchMirrorsTest, ALaggingMirrorDoesNotThrowAwayWhatAnotherGave) {
  const std::string breaking = kLargeGen + ",reset,after=240000,to=1";
  const std::string lacking = kLargeGen + ",status=404";
  ExpectKeptBytesContinued({BaseUrl(breaking), BaseUrl(lacking)}, 0, 2, breaking, 2);
  EXPECT_EQ(Requests(EntryFor("oyun.pak", ""), lacking), 0);
}

// Every failed attempt used to move to the next mirror, whose validator
// differs, so its whole answer (200) threw the kept bytes away: on a flaky line
// a large file never finished. The bytes go back to the server that gave them,
// in this run and in the next.
TEST_F(FetchMirrorsTest, KeptBytesAreContinuedAtTheServerThatGaveThem) {
  const std::string breaking = kLargeGen + ",reset,after=120000,to=1";
  const std::string other = kLargeGen + ",etag=baska-surum";
  ExpectKeptBytesContinued({BaseUrl(breaking), BaseUrl(other)}, 0, 2, breaking, 2);
  EXPECT_EQ(Requests(EntryFor("oyun.pak", ""), other), 0);

  // The next run: the record names the server, and the file's turn points at
  // the other mirror first.
  folder_ = UniqueServerFolder();
  const std::string held = kLargeGen;
  const std::string first = kLargeGen + ",etag=ilk-sira";
  const std::vector<std::string> urls = {BaseUrl(first), BaseUrl(held)};
  const std::string content = FaultServerPattern(kLarge);
  const ManifestFile file = EntryFor("oyun.pak", content);
  const std::wstring part = root_.Join("oyun.pak.part");
  const std::wstring record = root_.Join("kayit");
  ASSERT_TRUE(WriteFileAtomic(part, content.data(), 100000));
  const std::string etag = "\"" + Sha256Hex(content.data(), content.size()).substr(0, 16) + "\"";
  ASSERT_TRUE(SavePartRecord(record, {file.path, file.sha256, file.size, etag, urls[1]}));
  MirrorSet mirrors(urls);
  HttpClient client(kPatient, kPatient);
  FetchLimits limits;
  limits.mirrors = &mirrors;
  limits.recordPath = record;
  std::wstring error;
  uint64_t bytes = 0;
  ASSERT_TRUE(FetchVerified(client, "http://127.0.0.1:1/kullanilmaz/", file, part, progress_, cancel_, &log_, error,
                            bytes, nullptr, limits))
      << ToUtf8(error);
  EXPECT_EQ(bytes, kLarge - 100000);
  EXPECT_EQ(RangeOf(file, 1, held), "bytes=100000-");
  EXPECT_EQ(Requests(file, first), 0);
}

// With one mirror the file behaves as without any: the same attempts and the
// same log lines, which name no server.
TEST_F(FetchMirrorsTest, OneMirrorLogsAsOneServer) {
  const std::string items = "gen=" + std::to_string(kSize) + ",status=503";
  MirrorSet mirrors({BaseUrl(items)});
  const ManifestFile file = EntryFor("oyun.pak", FaultServerPattern(kSize));
  HttpClient client(kPatient, kPatient);
  FetchLimits limits;
  limits.mirrors = &mirrors;
  std::wstring error;
  uint64_t bytes = 0;
  EXPECT_FALSE(FetchVerified(client, "http://127.0.0.1:1/kullanilmaz/", file, root_.Join("oyun.pak.part"), progress_,
                             cancel_, &log_, error, bytes, nullptr, limits));
  EXPECT_EQ(Requests(file, items), 3);
  std::vector<std::string> expected;
  for (int attempt = 1; attempt <= 3; ++attempt)
    expected.push_back(FormatNarrow("  deneme %d/3 başarısız: oyun.pak — sunucu 503 döndü", attempt));
  EXPECT_EQ(Logged(), expected);
}

}  // namespace
}  // namespace dl
