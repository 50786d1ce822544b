// Both stores answer the same: each test runs on SQLite and on PostgreSQL (a
// private cluster the CTest fixture postgres_cluster starts; without it the
// PostgreSQL half skips).
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <map>
#include <thread>

#include "base/files.h"
#include "base/unicode.h"
#include "report_server/commit_queue.h"
#include "report_server/postgres_store.h"
#include "report_server/sqlite_store.h"
#include "tests/support/private_postgres.h"
#include "report_server/day_text.h"
#include "report_server/report_check.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

IncomingReport Incoming(const std::string& body, int64_t receivedAt, const std::string& address = "10.0.0.1") {
  IncomingReport report;
  report.id = ReportIdOf(body);
  report.signature = ReadSignature(body, "cokme");
  report.receivedAt = receivedAt;
  report.day = DayText(receivedAt);
  report.address = address;
  report.body = body;
  return report;
}

std::string Crash(const std::string& offset, const std::string& version, int n) {
  return "Tur: cokme\r\nSurum: " + version + "\r\nHata: Erişim ihlali (0xC0000005) @ Oyun.exe + 0x" + offset +
         "\r\n\r\nrapor " + std::to_string(n) + "\r\n";
}

class ReportStoreTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres" && !database_.Create()) GTEST_SKIP() << database_.why();
  }
  std::unique_ptr<ReportStore> Open() {
    std::string error;
    auto store = GetParam() == "postgres" ? OpenPostgresStore(database_.connection(), error)
                                          : OpenSqliteStore(ToUtf8(temp_.Join("veri")), error);
    EXPECT_TRUE(store) << error;
    return store;
  }
  TempFolder temp_;
  PrivatePostgresDatabase database_;
};

TEST_P(ReportStoreTest, StoresOnceAndAnswersThePagesQuestions) {
  auto store = Open();
  ASSERT_TRUE(store);
  const int64_t day1 = 1765670400, day2 = day1 + 86400;
  const std::string binary("Hata: ikili\r\n\r\n\0\xff\x80 son", 19);
  std::vector<IncomingReport> batch = {Incoming(Crash("10", "1.0", 1), day1), Incoming(Crash("10", "1.1", 2), day2),
                                       Incoming(Crash("20", "1.1", 3), day2), Incoming(Crash("10", "1.0", 1), day2),
                                       Incoming(binary, day2 + 60, "::1")};
  std::vector<PutOutcome> outcomes;
  ASSERT_TRUE(store->PutBatch(batch, outcomes)) << store->error();
  EXPECT_EQ(outcomes, (std::vector<PutOutcome>{PutOutcome::Stored, PutOutcome::Stored, PutOutcome::Stored,
                                               PutOutcome::AlreadyStored, PutOutcome::Stored}));
  ASSERT_TRUE(store->PutBatch({batch[2]}, outcomes));
  EXPECT_EQ(outcomes, std::vector<PutOutcome>{PutOutcome::AlreadyStored});

  int64_t count = 0;
  ASSERT_TRUE(store->CountReports(count));
  EXPECT_EQ(count, 4);
  std::vector<SignatureRow> top;
  ASSERT_TRUE(store->TopSignatures(10, top));
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].key, batch[0].signature.key);
  EXPECT_EQ(top[0].count, 2);
  EXPECT_EQ(top[0].lastReceivedAt, day2);
  EXPECT_EQ(top[0].error, "Erişim ihlali (0xC0000005) @ Oyun.exe + 0x10");

  std::vector<DayCount> days;
  ASSERT_TRUE(store->DailyCounts("", DayText(day1), days));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].day, "2025-12-14");
  EXPECT_EQ(days[0].count, 1);
  EXPECT_EQ(days[1].count, 3);
  days.clear();
  ASSERT_TRUE(store->DailyCounts(top[0].key, DayText(day2), days));
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].count, 1);

  std::vector<VersionCount> versions;
  ASSERT_TRUE(store->VersionCounts(top[0].key, versions));
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].count, 1);
  versions.clear();
  ASSERT_TRUE(store->VersionCounts("", versions));
  EXPECT_EQ(versions[0].version, "1.1");
  EXPECT_EQ(versions[0].count, 2);

  std::vector<ReportRow> reports;
  ASSERT_TRUE(store->ReportsOf(top[0].key, 10, reports));
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].id, batch[1].id);  // newest first

  StoredReport stored;
  bool found = false;
  ASSERT_TRUE(store->Report(batch[4].id, stored, found));
  ASSERT_TRUE(found);
  EXPECT_EQ(stored.body, binary);
  EXPECT_EQ(stored.row.address, "::1");
  EXPECT_EQ(stored.row.bytes, 19);
  ASSERT_TRUE(store->Report(std::string(32, '0'), stored, found));
  EXPECT_FALSE(found);
  SignatureRow signature;
  ASSERT_TRUE(store->Signature(batch[2].signature.key, signature, found));
  EXPECT_TRUE(found);
  EXPECT_EQ(signature.count, 1);

  // Old reports go, and a signature left without reports with them.
  int64_t deleted = 0;
  ASSERT_TRUE(store->DeleteReceivedBefore(day2, deleted));
  EXPECT_EQ(deleted, 1);
  ASSERT_TRUE(store->DeleteReceivedBefore(day2 + 1, deleted));
  EXPECT_EQ(deleted, 2);
  ASSERT_TRUE(store->Signature(batch[2].signature.key, signature, found));
  EXPECT_FALSE(found);
  ASSERT_TRUE(store->CountReports(count));
  EXPECT_EQ(count, 1);
}

// Many senders at once, each report posted twice by different threads: every
// report is kept exactly once, each post is answered, and the answers add up.
TEST_P(ReportStoreTest, ConcurrentPostsNeitherLoseNorDuplicate) {
  constexpr int kThreads = 16, kReports = 400;
  std::atomic<int> stored{0}, already{0}, failed{0};
  {
    auto store = Open();
    ASSERT_TRUE(store);
    CommitQueue queue(*store, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        // Threads t and t + 8 post the same reports.
        for (int i = t % (kThreads / 2); i < kReports; i += kThreads / 2) {
          switch (queue.Put(Incoming(Crash(std::to_string(i % 7), "1.0", i), 1765670400 + i))) {
            case PutResult::Stored: ++stored; break;
            case PutResult::AlreadyStored: ++already; break;
            case PutResult::Failed: ++failed; break;
          }
        }
      });
    }
    for (std::thread& t : threads) t.join();
    uint64_t transactions = 0, reports = 0;
    queue.Totals(transactions, reports);
    EXPECT_EQ(reports, static_cast<uint64_t>(stored + already));
  }
  EXPECT_EQ(failed, 0);
  auto reopened = Open();
  ASSERT_TRUE(reopened);
  int64_t count = 0;
  ASSERT_TRUE(reopened->CountReports(count));
  EXPECT_EQ(count, kReports);
  EXPECT_EQ(stored, kReports);
  EXPECT_EQ(already, kReports);
}

TEST_P(ReportStoreTest, TheQueuePrunesOldReportsWhenItStarts) {
  auto store = Open();
  ASSERT_TRUE(store);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<PutOutcome> outcomes;
  ASSERT_TRUE(store->PutBatch({Incoming(Crash("1", "1", 1), now - 3 * 86400), Incoming(Crash("1", "1", 2), now - 3600)},
                              outcomes));
  { CommitQueue queue(*store, 2); }
  int64_t count = 0;
  ASSERT_TRUE(store->CountReports(count));
  EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, ReportStoreTest, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace dl
