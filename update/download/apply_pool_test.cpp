/*
 * Tests the download pool end to end against the fault server, and its bookkeeping on its own.
 * ApplyPoolTest lists files with List, which serves each entry (or only builds it) and keeps its
 * bytes in listing order. Run then builds an ApplyJob over every manifest index, sorts the work
 * largest first and runs RunDownloadPool. The checks read the SyncResult, the progress counters,
 * the job's fresh list, the files under the root and the logged lines. RecordApplyOutcomeTest
 * feeds hand-made outcomes straight to RecordApplyOutcome, and two table tests pin
 * DownloadThreadCount and FlushEachDownload.
 */
#include "update/download/apply_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "tests/support/fault_server.h"
#include "update/download/download_test_fixture.h"
#include "update/local/hash_cache.h"

namespace dl {
namespace {

// The same value for each of the four timeouts, given to the client twice, so that the transfers
// these tests slow down on purpose are not cut off by a timeout first.
constexpr HttpTimeouts kPatient = {10000, 10000, 10000, 10000};

// Takes its argument by value and sorts that copy. The pool's workers finish in any order, so logs
// and failure lists are compared as sorted sets.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class ApplyPoolTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // Naming a launch executable lets a listed "Oyun.exe" drive launchExeUpdated and
    // launchExeBlocked.
    manifest_.launchExe = "Oyun.exe";
  }

  // Lists a file of the release; `served` false leaves it off the server.
  void List(const std::string& path, const std::string& content, bool served = true) {
    // Serve registers the bytes on the fault server and returns the entry; EntryFor only builds
    // the entry, so a fetch of it gets no file. contents_ grows in step, so contents_[i] always
    // belongs to manifest_.files[i].
    manifest_.files.push_back(served ? Serve(path, content) : EntryFor(path, content));
    contents_.push_back(content);
  }

  // Runs the pool over every listed file.
  void Run(std::string_view items = "") {
    // The job lives in a member so tests can read launchExeUpdated, launchExeBlocked and fresh
    // after the run; `items` reaches the server as fault items in the base URL.
    job_ = std::make_unique<ApplyJob>(cancel_, manifest_, options_, client_, BaseUrl(items), progress_, result_);
    // The work list holds manifest indices; sorting reorders only the indices, so manifest_.files
    // keeps its listing order for the checks.
    for (size_t i = 0; i < manifest_.files.size(); ++i) job_->workList.push_back(i);
    SortLargestFirst(job_->workList, manifest_);
    std::wstring error;
    // A file that fails is counted in result_ and does not make the pool return false: the first
    // test expects three failures and still passes this check.
    EXPECT_TRUE(RunDownloadPool(*job_, error)) << ToUtf8(error);
  }

  std::string Installed(const std::string& path) const {
    std::string bytes;
    // An unreadable or absent file yields "<missing>", which no listed content equals, so the
    // comparison fails visibly.
    if (!ReadWholeFile(root_.Join(path), bytes)) return "<missing>";
    return bytes;
  }

  // Every ".part" file below the root.
  std::vector<std::wstring> PartFiles(const std::wstring& folder) const {
    std::vector<std::wstring> found;
    for (const std::wstring& name : ListFolder(folder)) {
      const std::wstring path = folder + kNativeSeparator + name;
      // Recurses into each subfolder, so leftovers in nested folders such as "Veri/Alt Klasör" are
      // found as well.
      if (StatFile(path).isDirectory) {
        for (const std::wstring& inner : PartFiles(path)) found.push_back(inner);
      } else if (name.size() > 5 && name.compare(name.size() - 5, 5, L".part") == 0) {
        found.push_back(path);
      }
    }
    return found;
  }

  Manifest manifest_;
  std::vector<std::string> contents_;
  HttpClient client_{kPatient, kPatient};
  HashCache cache_;
  SyncResult result_;
  std::unique_ptr<ApplyJob> job_;
};

TEST_F(ApplyPoolTest, DownloadsEveryFileRecordsItAndCountsTheFailures) {
  options_.downloadThreads = 3;
  // An installed copy with old bytes: the run must replace it with the served content.
  ASSERT_TRUE(WriteFileAtomic(root_.Join("buyuk.pak"), "old", 3));
  // A plain file named "blok" stands where the folder for "blok/a.dat" must be created, so that
  // entry fails.
  ASSERT_TRUE(WriteFileAtomic(root_.Join("blok"), "a file where a folder must go", 29));
  // A folder holding the name "klasor.dat" keeps that file from being installed.
  ASSERT_TRUE(CreateDirectories(root_.Join("klasor.dat")));
  List("buyuk.pak", FaultServerPattern(900000));
  List("Veri/orta.dat", std::string(300000, 'o'));
  List("Veri/Alt Klasör/küçük.txt", "küçük");
  List("bos.dat", "");
  List("Oyun.exe", "MZ new game");
  // Left off the server, so every attempt gets a 404. The expected log shows only the first
  // attempt's line before the final error line, so a 404 is not tried again.
  List("eksik.dat", "never served", false);
  List("blok/a.dat", "x");
  List("klasor.dat", "a folder has this name");
  Run();

  // The five files that succeed: 900000 + 300000 + the encoded size of "küçük" + 0 + 11 for "MZ
  // new game". size() is used for the middle one because its non-ASCII letters take more than one
  // byte each.
  const uint64_t downloaded = 900000 + 300000 + std::string("küçük").size() + 0 + 11;
  EXPECT_EQ(result_.downloadedCount, 5);
  EXPECT_EQ(result_.downloadedBytes, downloaded);
  EXPECT_EQ(result_.failedCount, 3);
  EXPECT_EQ(Sorted(result_.failedPaths), (std::vector<std::string>{"blok/a.dat", "eksik.dat", "klasor.dat"}));
  EXPECT_TRUE(result_.inUseKept.empty());
  EXPECT_TRUE(result_.movedAside.empty());
  // The progress counts every finished file, failed or not: 5 downloaded + 3 failed = 8.
  EXPECT_EQ(progress_.downloadFilesDone.load(), 8);
  EXPECT_TRUE(job_->launchExeUpdated);
  EXPECT_FALSE(job_->launchExeBlocked);
  // No ".part" is left anywhere, not even for the three that failed.
  EXPECT_TRUE(PartFiles(root_.path()).empty());

  // Only downloaded files enter fresh, one entry each. The first five listed are exactly those, so
  // indices 0 to 4 of manifest_ and contents_ walk them.
  ASSERT_EQ(job_->fresh.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const ManifestFile& file = manifest_.files[i];
    SCOPED_TRACE(file.path);
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both values, here up to
    // 900000 bytes.
    EXPECT_TRUE(Installed(file.path) == contents_[i]);
    // What the cache may record once the run knows the contents are on disk.
    const FileStat stat = StatFile(root_.Join(file.path));
    // Searched by path, because workers append to fresh in the order they finish.
    const auto fresh =
        std::find_if(job_->fresh.begin(), job_->fresh.end(), [&](const FreshFile& f) { return f.path == file.path; });
    ASSERT_NE(fresh, job_->fresh.end());
    // Size and last-write time must be those of the file as it now lies on disk, and the digest
    // must be the manifest's.
    EXPECT_EQ(fresh->size, static_cast<int64_t>(stat.size));
    EXPECT_EQ(fresh->lastWrite, static_cast<int64_t>(stat.lastWrite));
    EXPECT_EQ(fresh->sha256, file.sha256);
  }
  EXPECT_EQ(cache_.Count(), 0u) << "the pool itself vouches for nothing";

  // Sorted, since three workers log in any order. The blok/a.dat line carries the system text for
  // an existing name, from creating the folder where the file "blok" stands.
  EXPECT_EQ(Sorted(Logged()),
            Sorted({"  indirildi: buyuk.pak (" + ToUtf8(FormatBytes(900000)) + ")",
                    "  indirildi: Veri/orta.dat (" + ToUtf8(FormatBytes(300000)) + ")",
                    "  indirildi: Veri/Alt Klasör/küçük.txt (" + ToUtf8(FormatBytes(std::string("küçük").size())) + ")",
                    "  indirildi: bos.dat (" + ToUtf8(FormatBytes(0)) + ")",
                    "  indirildi: Oyun.exe (" + ToUtf8(FormatBytes(11)) + ")",
                    "  deneme 1/3 başarısız: eksik.dat — sunucu 404 döndü (dosya sunucuda yok)",
                    "  HATA: eksik.dat — sunucu 404 döndü (dosya sunucuda yok)",
                    "  HATA: blok/a.dat — klasör oluşturulamadı — " + ToUtf8(WindowsErrorText(kErrorAlreadyExists)),
                    "  HATA: klasor.dat — aynı adda bir klasör var"}));
}

// A run killed in the delta route left an old download aside; the release has
// since dropped the file's block index. The set-aside bytes still go back to
// the download's name (then the whole-file route starts it anew) instead of
// lying there for ever.
TEST_F(ApplyPoolTest, ASetAsideDownloadIsTakenBackWhenTheFileLostItsIndex) {
  // The set-aside ".part" under its ".eski" name, as a killed delta route leaves it.
  ASSERT_TRUE(WriteFileAtomic(root_.Join("dizinsiz.pak.part.eski"), "old part", 8));
  List("dizinsiz.pak", FaultServerPattern(20000));
  // Serve gives the entry no block index, so the delta route does not apply and only the recovery
  // step touches the set-aside bytes.
  ASSERT_EQ(manifest_.files[0].blockIndexSize, 0);
  Run();
  EXPECT_EQ(result_.downloadedCount, 1);
  EXPECT_TRUE(Installed("dizinsiz.pak") == contents_[0]);
  // Both the set-aside copy and the ".part" are gone once the whole-file download has finished.
  EXPECT_FALSE(StatFile(root_.Join("dizinsiz.pak.part.eski")).exists);
  EXPECT_FALSE(StatFile(root_.Join("dizinsiz.pak.part")).exists);
}

TEST_F(ApplyPoolTest, OneWorkerTakesTheLargestFilesFirst) {
  options_.downloadThreads = 1;
  // Listed out of size order (10, 3000, 200 bytes). With one worker the log order is the work
  // order, which must be 3000, 200, 10.
  List("c.dat", std::string(10, 'c'));
  List("a.dat", std::string(3000, 'a'));
  List("b.dat", std::string(200, 'b'));
  Run();
  EXPECT_EQ(result_.downloadedCount, 3);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"  indirildi: a.dat (" + ToUtf8(FormatBytes(3000)) + ")",
                                                "  indirildi: b.dat (" + ToUtf8(FormatBytes(200)) + ")",
                                                "  indirildi: c.dat (" + ToUtf8(FormatBytes(10)) + ")"}));
}

TEST_F(ApplyPoolTest, AMissingLaunchExecutableFailsWithoutCountingAsBlocked) {
  // The launch executable is not served, so its download fails with a plain failure rather than
  // the scanner's kind, and blocked stays false.
  List("Oyun.exe", "MZ", false);
  Run();
  EXPECT_EQ(result_.failedCount, 1);
  EXPECT_EQ(result_.failedPaths, std::vector<std::string>{"Oyun.exe"});
  EXPECT_FALSE(job_->launchExeUpdated);
  EXPECT_FALSE(job_->launchExeBlocked);
}

// Both workers are in the middle of a transfer when the run is cancelled: each
// stops there, takes no further file, and the cancelled transfers count as
// neither failed nor downloaded.
TEST_F(ApplyPoolTest, CancellingStopsEachWorkerAfterItsCurrentFile) {
  options_.downloadThreads = 2;
  // a.dat and b.dat are the two largest, so sorting hands them to the two workers first, and c.dat
  // and d.dat would come only afterwards.
  List("a.dat", std::string(400000, 'a'));
  List("b.dat", std::string(300000, 'b'));
  List("c.dat", std::string(2000, 'c'));
  List("d.dat", std::string(1000, 'd'));
  // Fault items that hold back the server's answers, so both transfers are still running when
  // cancel is set.
  const std::string items = "stall=3,after=500";
  std::thread canceller([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits until each of the two largest files has been requested once, giving up after 20
    // seconds so a pool that never asks cannot hang the test.
    while ((Requests(manifest_.files[0], items) < 1 || Requests(manifest_.files[1], items) < 1) &&
           std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A little more time, so both transfers are under way rather than just requested.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel_ = true;
  });
  Run(items);
  // Joined before any check, so cancel_ is no longer written while the results are read.
  canceller.join();

  EXPECT_EQ(result_.downloadedCount, 0);
  EXPECT_EQ(result_.failedCount, 0);
  EXPECT_TRUE(result_.failedPaths.empty());
  // The two cancelled files count as done in the progress, though neither as downloaded nor as
  // failed. Bytes they had received do not stay in downloadBytesDone.
  EXPECT_EQ(progress_.downloadFilesDone.load(), 2);
  EXPECT_EQ(progress_.downloadBytesDone.load(), 0u);
  EXPECT_EQ(Requests(manifest_.files[0], items), 1);
  EXPECT_EQ(Requests(manifest_.files[1], items), 1);
  // Neither worker takes a further file after the cancel: c.dat and d.dat are never requested.
  EXPECT_EQ(Requests(manifest_.files[2], items), 0);
  EXPECT_EQ(Requests(manifest_.files[3], items), 0);
  // The root is empty: no ".part" and no folder of a cancelled file is left.
  EXPECT_TRUE(ListFolder(root_.path()).empty());
  EXPECT_EQ(Sorted(Logged()), (std::vector<std::string>{"  deneme 1/3 başarısız: a.dat — iptal edildi",
                                                        "  deneme 1/3 başarısız: b.dat — iptal edildi"}));
}

TEST(DownloadThreadCountTest, ClampsToOneToSixteenAndNeverMoreThanTheFiles) {
  struct Row {
    int32_t requested;
    size_t files;
    int32_t threads;
  };
  // Zero or negative requests give 1, 40 is cut to 16, 8 threads for 3 files give 3, and even 0
  // files give 1 thread.
  const Row rows[] = {{0, 10, 1}, {-3, 10, 1}, {40, 100, 16}, {16, 16, 16}, {8, 3, 3}, {4, 0, 1}, {4, 4, 4}};
  for (const Row& row : rows) {
    SCOPED_TRACE(FormatNarrow("requested %d files %zu", row.requested, row.files));
    EXPECT_EQ(DownloadThreadCount(row.requested, row.files), row.threads);
  }
}

class RecordApplyOutcomeTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    // A launch executable inside a folder, so the rows can check that the path comparison ignores
    // case across the whole path.
    manifest_.launchExe = "Bin/Oyun.exe";
  }
  // An empty base URL serves here: these tests call only RecordApplyOutcome and fetch nothing.
  ApplyJob Job() { return ApplyJob(cancel_, manifest_, options_, client_, "", progress_, result_); }
  // Builds an outcome with just a kind and an error text; bytes and movedAside keep their
  // defaults.
  static ApplyOutcome Failure(ReplaceKind kind, const std::wstring& error) {
    ApplyOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
  }

  Manifest manifest_;
  HttpClient client_{kPatient, kPatient};
  HashCache cache_;
  SyncResult result_;
};

// Only the launch executable, and only a failure of the scanner's kind, marks
// the game blocked; the words of the message do not count; the path comparison
// ignores case.
TEST_F(RecordApplyOutcomeTest, MarksTheLaunchExecutableBlockedOnlyForAScannerFailure) {
  struct Row {
    const char* path;
    ReplaceKind kind;
    const wchar_t* error;
    bool blocked;
  };
  // Blocked is true only where the path matches the launch executable ignoring case and the kind
  // is Blocked, even with an empty message. Failed outcomes whose words look like a scanner's stay
  // unblocked, as does a Blocked outcome for another executable.
  const Row rows[] = {
      {"bin/OYUN.exe", ReplaceKind::Blocked, L"ENGEL — Dosya virüs içeriyor (kod 225)", true},
      {"Bin/Oyun.exe", ReplaceKind::Blocked, L"geçici dosya yazılamadı: virüs bulundu (kod 225)", true},
      {"Bin/Oyun.exe", ReplaceKind::Blocked, L"", true},
      {"Bin/Oyun.exe", ReplaceKind::Failed, L"dosya yerine konamadı — the file contains a virus", false},
      {"Bin/Oyun.exe", ReplaceKind::Failed, L"ENGEL — Virus scanner", false},
      {"Bin/Oyun.exe", ReplaceKind::Failed, L"sunucu 404 döndü (dosya sunucuda yok)", false},
      {"Bin/Oyun.exe", ReplaceKind::Failed, L"bir ENGEL var", false},
      {"Bin/Oyun.exe", ReplaceKind::Failed, L"KULLANIMDA — yazı türü belirlemez", false},
      {"Bin/Diger.exe", ReplaceKind::Blocked, L"ENGEL — Dosya virüs içeriyor (kod 225)", false},
      {"Bin/Diger.exe", ReplaceKind::Failed, L"virus", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + ToUtf8(row.error));
    // Each job writes into the same result_, so it is reset per row; otherwise failedCount and
    // failedPaths would pile up.
    result_ = SyncResult();
    ApplyJob job = Job();
    ManifestFile file;
    file.path = row.path;
    RecordApplyOutcome(job, file, Failure(row.kind, row.error));
    EXPECT_EQ(job.launchExeBlocked, row.blocked);
    EXPECT_EQ(result_.failedCount, 1);
    EXPECT_EQ(result_.failedPaths, std::vector<std::string>{row.path});
  }
  // Each failure, whether blocked or not, logs exactly one line.
  EXPECT_EQ(Logged().size(), std::size(rows));
}

TEST_F(RecordApplyOutcomeTest, KeepsInUseFilesApartAndRecordsMovedAsideCopies) {
  ApplyJob job = Job();
  ManifestFile a, b, c;
  a.path = "Veri/a.pak";
  b.path = "Veri/b.pak";
  c.path = "Bin/Oyun.exe";
  const std::wstring held = L"KULLANIMDA — " + WindowsErrorText(kErrorSharingViolation);
  // Two outcomes of the in-use kind are kept apart from failures: listed in inUseKept in call
  // order, with the first one remembered as firstInUsePath.
  RecordApplyOutcome(job, a, Failure(ReplaceKind::InUse, held));
  RecordApplyOutcome(job, b, Failure(ReplaceKind::InUse, held));
  ApplyOutcome moved;
  // A finished replacement whose old copy had to be moved aside: it counts as downloaded with its
  // 2048 bytes, and its moved-aside path is recorded.
  moved.kind = ReplaceKind::Done;
  moved.bytes = 2048;
  moved.movedAside = JoinPath(root_.path(), "Bin/Oyun.exe.123456.old");
  RecordApplyOutcome(job, c, moved);

  EXPECT_EQ(result_.failedCount, 0);
  EXPECT_EQ(result_.inUseKept, (std::vector<std::string>{"Veri/a.pak", "Veri/b.pak"}));
  EXPECT_TRUE(result_.hasFirstInUse);
  EXPECT_EQ(result_.firstInUsePath, "Veri/a.pak");
  EXPECT_EQ(result_.downloadedCount, 1);
  EXPECT_EQ(result_.downloadedBytes, 2048u);
  EXPECT_EQ(result_.movedAside, std::vector<std::wstring>{moved.movedAside});
  EXPECT_TRUE(job.launchExeUpdated);
  EXPECT_FALSE(job.launchExeBlocked);
  const std::string heldText = ToUtf8(held);
  // The extra line under the download names only the file name of the moved-aside copy, not its
  // folder.
  EXPECT_EQ(Logged(), (std::vector<std::string>{
                          "  KULLANIMDA (eski hâliyle kaldı, engel değil): Veri/a.pak — " + heldText,
                          "  KULLANIMDA (eski hâliyle kaldı, engel değil): Veri/b.pak — " + heldText,
                          "  indirildi: Bin/Oyun.exe (" + ToUtf8(FormatBytes(2048)) + ")",
                          "    kullanımdaydı (açık istemci): eskisi yana alındı -> Oyun.exe.123456.old; açık "
                          "istemci eski sürümle sürer"}));
}

TEST_F(RecordApplyOutcomeTest, FailuresOfACancelledRunAreNotRecorded) {
  // Cancel is set before the outcomes arrive: neither the blocked nor the in-use outcome is
  // recorded or logged, and launchExeBlocked stays false.
  cancel_ = true;
  ApplyJob job = Job();
  ManifestFile file;
  file.path = "Bin/Oyun.exe";
  RecordApplyOutcome(job, file, Failure(ReplaceKind::Blocked, L"ENGEL — virus"));
  RecordApplyOutcome(job, file, Failure(ReplaceKind::InUse, L"KULLANIMDA — held"));
  EXPECT_EQ(result_.failedCount, 0);
  EXPECT_TRUE(result_.inUseKept.empty());
  EXPECT_FALSE(job.launchExeBlocked);
  EXPECT_TRUE(Logged().empty());
}

TEST(FlushEachDownloadTest, FewSmallFilesAreFlushedOneByOneLargeListsAreNot) {
  constexpr uint64_t kMiB = 1024 * 1024;
  const struct {
    size_t files;
    uint64_t bytes;
    bool flushEach;
  } rows[] = {
      {1, 1, true},
      {64, 64 * kMiB, true},
      {65, 1 * kMiB, false},
      {1, 64 * kMiB + 1, false},
      {20000, 600 * kMiB, false},
      {7, 1500 * kMiB, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(FlushEachDownload(row.files, row.bytes), row.flushEach)
        << row.files << " files, " << row.bytes << " bytes";
}

}  // namespace
}  // namespace dl
