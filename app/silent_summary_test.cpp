#include "app/silent_summary.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

TEST(SilentSummaryTest, SummaryLinesCarryEveryCounterInOrder) {
  SyncResult r;
  r.outcome = SyncOutcome::Offline;
  r.manifestFileCount = 12;
  r.downloadedCount = 3;
  r.downloadedBytes = 5000000000ull;
  r.failedCount = 1;
  r.deletedCount = 2;
  r.preservedCount = 4;
  r.rehashedCount = 5;
  r.offlineVerified = true;
  r.seconds = 1.23456;
  r.removedCount = 6;
  r.removeFailedCount = 7;
  r.signatureFailed = true;
  r.signatureStatus = L"TUTMADI: imza tutmadı";
  EXPECT_EQ(ToUtf8(SummaryLine(r)),
            "OZET sonuc=Cevrimdisi dosya=12 indirilen=3 bayt=5000000000 basarisiz=1 silinen=2 korunan=4 "
            "hashlenen=5 cevrimdisi_dogru=1 sure=1.235 arsive_tasinan_silinen=6 arsive_tasinan_kalan=7");
  EXPECT_EQ(ToUtf8(SignatureLine(r)), "OZET_IMZA imza_hatasi=1 durum=TUTMADI: imza tutmadı");
}

TEST(SilentSummaryTest, OutcomesMapToWords) {
  struct Row {
    SyncOutcome outcome;
    const char* word;
  };
  const Row rows[] = {
      {SyncOutcome::Ok, "Tamam"},        {SyncOutcome::Offline, "Cevrimdisi"},    {SyncOutcome::Error, "Hata"},
      {SyncOutcome::Cancelled, "Iptal"}, {SyncOutcome::Restart, "YenidenBaslat"}, {SyncOutcome::GameOpen, "OyunAcik"}};
  for (const Row& row : rows) EXPECT_EQ(ToUtf8(OutcomeWord(row.outcome)), row.word) << row.word;
}

TEST(SilentSummaryTest, TheGameStartsOnlyFromAVerifiedState) {
  struct Row {
    const char* name;
    SyncOutcome outcome;
    bool offlineVerified, signatureFailed, allowOffline, mayStart;
  };
  const Row rows[] = {
      {"ok", SyncOutcome::Ok, false, false, false, true},
      {"offline matching, not allowed", SyncOutcome::Offline, true, false, false, false},
      {"offline matching, allowed", SyncOutcome::Offline, true, false, true, true},
      {"signature failed, files match", SyncOutcome::Offline, true, true, false, true},
      {"signature failed, files differ", SyncOutcome::Offline, false, true, true, false},
      {"error", SyncOutcome::Error, false, false, true, false},
  };
  for (const Row& row : rows) {
    SyncResult r;
    r.outcome = row.outcome;
    r.offlineVerified = row.offlineVerified;
    r.signatureFailed = row.signatureFailed;
    EXPECT_EQ(MayStartGame(r, row.allowOffline), row.mayStart) << row.name;
  }
}

}  // namespace
}  // namespace dl
