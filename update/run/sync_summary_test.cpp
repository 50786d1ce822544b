/*
 * Tests the closing stage of a run. A table of SyncResult counter combinations is checked against
 * the expected outcome and Turkish message. FinishSyncResult is checked for what it leaves in the
 * result and in progress. RemoveEmptyFolders is checked for its sixteen-level depth limit and for
 * keeping folders that hold files.
 */
#include "update/run/sync_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "update/run/sync_cleanup.h"

namespace dl {
namespace {

TEST(ComposeFinalMessageTest, PicksTheMainTextAndSuffixesFromTheCounters) {
  struct Row {
    const char* name;
    SyncResult result;
    SyncOutcome outcome;
    std::string message;
  };
  // Builds a default SyncResult and applies the edit lambda, so each row sets only the counters it
  // is about.
  auto make = [](auto edit) {
    SyncResult r;
    edit(r);
    return r;
  };
  // The expected size text comes from FormatBytes itself, so the test does not depend on how sizes
  // are worded.
  const std::string mb = ToUtf8(FormatBytes(3000000));
  const std::vector<Row> rows = {
      {"nothing to do", SyncResult{}, SyncOutcome::Ok, "Oyun güncel; bütün dosyalar doğru."},
      {"downloads and sweep", make([](SyncResult& r) {
         r.downloadedCount = 3;
         r.downloadedBytes = 3000000;
         r.deletedCount = 2;
       }),
       SyncOutcome::Ok, "Güncelleme tamam: 3 dosya indirildi (" + mb + "), 2 fazla dosya silindi."},
      {"sweep only", make([](SyncResult& r) { r.deletedCount = 2; }), SyncOutcome::Ok,
       "Güncelleme tamam: 0 dosya indirildi (" + ToUtf8(FormatBytes(0)) + "), 2 fazla dosya silindi."},
      {"remove list only", make([](SyncResult& r) { r.removedCount = 2; }), SyncOutcome::Ok,
       "Güncelleme tamam. Arşive taşınan 2 eski dosya kaldırıldı."},
      {"kept in use", make([](SyncResult& r) {
         r.inUseKept = {"Veri/a.pak", "b.pak"};
       }),
       SyncOutcome::Ok,
       "Oyun açılabilir. 2 dosya açık bir istemcide kullanımda olduğu için eski hâliyle kaldı (ilki: Veri/a.pak); "
       "oyun yine de açılır."},
      {"moved aside", make([](SyncResult& r) {
         r.downloadedCount = 1;
         r.downloadedBytes = 3000000;
         r.movedAside = {L"x.1.old"};
       }),
       SyncOutcome::Ok,
       "Güncelleme tamam: 1 dosya indirildi (" + mb +
           "). Açık istemcideki 1 dosya da güncellendi (açık istemci eski sürümle sürer)."},
      {"failed", make([](SyncResult& r) {
         r.failedCount = 2;
         r.failedPaths = {"Veri/ş.pak", "b"};
         // Downloads are set alongside the failures to show that a failure replaces the whole
         // success text.
         r.downloadedCount = 4;
       }),
       SyncOutcome::Error, "2 dosya düzeltilemedi (ilki: Veri/ş.pak). Ayrıntı: LauncherData\\Launcher.log"},
  };
  for (const Row& row : rows) {
    const FinalMessage final = ComposeFinalMessage(row.result);
    EXPECT_EQ(final.outcome, row.outcome) << row.name;
    EXPECT_EQ(ToUtf8(final.message), row.message) << row.name;
  }
}

TEST(FinishSyncResultTest, TheLastStatusIsTheMessageAndTheRunIsFinished) {
  SyncOptions options;
  SyncProgress progress;
  std::atomic<bool> cancel{false};
  SyncRun run(options, progress, cancel);
  // Set before finishing to show that FinishSyncResult keeps counters already in the result.
  run.result.downloadedCount = 7;
  const SyncResult result = FinishSyncResult(run, SyncOutcome::Cancelled, L"İptal edildi.");
  EXPECT_EQ(result.outcome, SyncOutcome::Cancelled);
  EXPECT_EQ(result.downloadedCount, 7);
  // Only a lower bound is checked, since the duration depends on the clock.
  EXPECT_GE(result.seconds, 0.0);
  EXPECT_EQ(progress.GetStatus(), L"İptal edildi.");
  EXPECT_EQ(progress.phase.load(), SyncProgress::Finished);
}

TEST(RemoveEmptyFoldersTest, RemovesEmptyTreesDownToSixteenLevelsAndKeepsFilledOnes) {
  TempFolder root;
  std::string deep = "Bos";
  // "Bos" plus twenty "/d" levels: 21 nested folders, levels 0 through 20.
  for (int i = 0; i < 20; ++i) deep += "/d";
  ASSERT_TRUE(CreateDirectories(root.Join(deep)));
  ASSERT_TRUE(CreateDirectories(root.Join("Dolu/Bos")));
  ASSERT_TRUE(WriteFileAtomic(root.Join("Dolu/dosya.txt"), "x", 1));

  // Levels 0..16 are listed; the folders below level 16 stay, so none above them can go.
  EXPECT_EQ(RemoveEmptyFolders(root.Join("Bos"), 0), 0);
  EXPECT_TRUE(StatFile(root.Join("Bos")).exists);
  // Removes level 16 and everything below it, leaving levels 0 to 15: sixteen empty folders, which
  // the next call removes.
  ASSERT_TRUE(RemovePath(root.Join("Bos/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d")));
  EXPECT_EQ(RemoveEmptyFolders(root.Join("Bos"), 0), 16);
  EXPECT_FALSE(StatFile(root.Join("Bos")).exists);

  // Only Dolu/Bos goes; dosya.txt keeps Dolu itself in place.
  EXPECT_EQ(RemoveEmptyFolders(root.Join("Dolu"), 0), 1);
  EXPECT_TRUE(StatFile(root.Join("Dolu/dosya.txt")).exists);
  EXPECT_FALSE(StatFile(root.Join("Dolu/Bos")).exists);
}

}  // namespace
}  // namespace dl
