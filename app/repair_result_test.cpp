/*
 * Checks DescribeRepairResult against whole expected strings in both languages for eight
 * representative results, built from one factory so only the fields each case turns on differ. A
 * second test covers a positive failed count with no recorded paths.
 */
#include "app/repair_result.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

// Fills every field the texts read with fixed values (3 MiB downloaded, 120 manifest files, a
// Turkish message), so expected strings can be written out literally. Failed paths are set only
// when failed is positive. The first path holds a non-ASCII name, so the UTF-8 to UTF-16
// conversion shows in the text.
SyncResult Result(SyncOutcome outcome, int32_t downloaded, int32_t failed, bool signatureFailed) {
  SyncResult r;
  r.outcome = outcome;
  r.downloadedCount = downloaded;
  r.downloadedBytes = 3u * 1024 * 1024;
  r.manifestFileCount = 120;
  r.failedCount = failed;
  if (failed > 0) r.failedPaths = {"Data/çanta.pak", "Data/b.pak"};
  r.signatureFailed = signatureFailed;
  r.message = L"Eşleme bitmedi.";
  return r;
}

// Takes the result by value, so a refusal can be layered onto an inline Result(...) call in the
// table.
SyncResult WithRefusal(SyncResult r, ManifestRefusal refusal) {
  r.refusal = refusal;
  return r;
}

TEST(RepairResultTest, EachOutcomeHasItsTurkishAndEnglishText) {
  struct Row {
    const char* name;
    SyncResult result;
    bool succeeded;
    const wchar_t* turkish;
    const wchar_t* english;
  };
  // The "error without failed files" row uses GameOpen to reach the message branch. The "failed
  // files" row sets one download with Error to show that the failed-file branch ignores downloads.
  const Row rows[] = {
      {"repaired", Result(SyncOutcome::Ok, 2, 0, false), true,
       L"Onarım tamamlandı: 2 dosya onarıldı (3,0 MB indirildi). Bütün dosyalar artık doğru.",
       L"Repair complete: 2 file(s) repaired (3,0 MB downloaded). All files are now correct."},
      {"nothing to repair", Result(SyncOutcome::Ok, 0, 0, false), true,
       L"Onarım tamamlandı: 120 dosya denetlendi, hepsi doğru. Onarılacak dosya yok.",
       L"Repair complete: 120 files checked, all correct. Nothing to repair."},
      {"bad signature", Result(SyncOutcome::Offline, 0, 0, true), false,
       L"Onarım yapılamadı: güncelleme doğrulanamadı (sunucudaki dosya listesi imzayla tutmadı). Biraz sonra yeniden "
       L"deneyin.",
       L"Repair failed: the update could not be verified (the server's file list signature did not match). Try again "
       L"later."},
      {"older release", WithRefusal(Result(SyncOutcome::Offline, 0, 0, true), ManifestRefusal::Older), false,
       L"Onarım yapılamadı: sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski. Biraz sonra yeniden "
       L"deneyin.",
       L"Repair failed: the server offers an older release than this installation has already accepted. Try again "
       L"later."},
      {"expired release", WithRefusal(Result(SyncOutcome::Offline, 0, 0, true), ManifestRefusal::Expired), false,
       L"Onarım yapılamadı: sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil). Biraz sonra yeniden "
       L"deneyin.",
       L"Repair failed: the server's release has expired (the server is not up to date). Try again later."},
      {"offline", Result(SyncOutcome::Offline, 0, 0, false), false,
       L"Onarım yapılamadı: sunucuya ulaşılamadı. İnternet bağlantınızı denetleyip yeniden deneyin.",
       L"Repair failed: the update server could not be reached. Check your internet connection and try again."},
      {"error without failed files", Result(SyncOutcome::GameOpen, 0, 0, false), false,
       L"Onarım bitmedi: Eşleme bitmedi.", L"Repair did not finish. Details: LauncherData\\Launcher.log"},
      {"failed files", Result(SyncOutcome::Error, 1, 2, false), false,
       L"Onarım bitmedi: 2 dosya düzeltilemedi (ilki: Data/çanta.pak). Ayrıntı: LauncherData\\Launcher.log",
       L"Repair did not finish: 2 file(s) could not be fixed (first: Data/çanta.pak). Details: "
       L"LauncherData\\Launcher.log"},
  };
  for (const Row& row : rows) {
    const RepairResultText text = DescribeRepairResult(row.result);
    EXPECT_EQ(text.succeeded, row.succeeded) << row.name;
    EXPECT_EQ(ToUtf8(text.turkish), ToUtf8(row.turkish)) << row.name;
    EXPECT_EQ(ToUtf8(text.english), ToUtf8(row.english)) << row.name;
  }
}

// failedPaths is cleared after Result filled it, so failedCount stays 3 with no names and the text
// must carry "(ilki: -)".
TEST(RepairResultTest, FailedFilesWithoutTheirNamesShowADash) {
  SyncResult r = Result(SyncOutcome::Error, 0, 3, false);
  r.failedPaths.clear();
  EXPECT_NE(DescribeRepairResult(r).turkish.find(L"(ilki: -)"), std::wstring::npos);
}

}  // namespace
}  // namespace dl
