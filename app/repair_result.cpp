/*
 * Turns a finished sync run's result into the repair dialog's Turkish and English texts and its
 * icon flag. A single if-chain picks the case. An Ok outcome succeeds, split by whether anything
 * was downloaded. An Offline outcome with a failed signature is split by refusal kind, then plain
 * Offline follows. Every other outcome is a failure, told either by the run's own message or by
 * the failed-file count and first failed path. Every branch fills both texts, and only the Ok
 * branch sets succeeded.
 */
#include "app/repair_result.h"

#include "base/format.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {

// Branch order matters because each later Offline test is a weaker form of an earlier one. Offline
// with signatureFailed and refusal Older also satisfies the generic signature and plain Offline
// conditions, but only the first matching branch gives the older-release text.
RepairResultText DescribeRepairResult(const SyncResult& r) {
  RepairResultText text;
  if (r.outcome == SyncOutcome::Ok) {
    text.succeeded = true;
    // downloadedCount picks the wording. For example, 2 files and 3 MiB give "2 file(s) repaired
    // (3,0 MB downloaded)". A count of 0 reports manifestFileCount as the number of files checked
    // instead.
    if (r.downloadedCount > 0) {
      // Formatted once and passed to both languages, so the two texts show the same size string.
      const std::wstring size = FormatBytes(r.downloadedBytes);
      text.turkish = FormatText(L"Onarım tamamlandı: %d dosya onarıldı (%s indirildi). Bütün dosyalar artık doğru.",
                                r.downloadedCount, size.c_str());
      text.english = FormatText(L"Repair complete: %d file(s) repaired (%s downloaded). All files are now correct.",
                                r.downloadedCount, size.c_str());
    } else {
      text.turkish = FormatText(L"Onarım tamamlandı: %d dosya denetlendi, hepsi doğru. Onarılacak dosya yok.",
                                r.manifestFileCount);
      text.english =
          FormatText(L"Repair complete: %d files checked, all correct. Nothing to repair.", r.manifestFileCount);
    }
  } else if (r.outcome == SyncOutcome::Offline && r.signatureFailed && r.refusal == ManifestRefusal::Older) {
    text.turkish =
        L"Onarım yapılamadı: sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski. Biraz sonra "
        L"yeniden deneyin.";
    text.english =
        L"Repair failed: the server offers an older release than this installation has already accepted. "
        L"Try again later.";
  } else if (r.outcome == SyncOutcome::Offline && r.signatureFailed && r.refusal == ManifestRefusal::Expired) {
    text.turkish =
        L"Onarım yapılamadı: sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil). Biraz "
        L"sonra yeniden deneyin.";
    text.english =
        L"Repair failed: the server's release has expired (the server is not up to date). Try again "
        L"later.";
  } else if (r.outcome == SyncOutcome::Offline && r.signatureFailed && r.refusal == ManifestRefusal::Future) {
    text.turkish =
        L"Onarım yapılamadı: sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış "
        L"olabilir). Saati denetleyip yeniden deneyin.";
    text.english =
        L"Repair failed: the server's release is dated ahead of this computer's clock (the clock may be wrong). "
        L"Check the clock and try again.";
  } else if (r.outcome == SyncOutcome::Offline && r.signatureFailed && r.refusal == ManifestRefusal::Product) {
    text.turkish = L"Onarım yapılamadı: sunucudaki sürüm bu oyunun ya da kanalın değil (sunucu adresini denetleyin).";
    text.english = L"Repair failed: the server's release is for another product or channel (check the server address).";
  } else if (r.outcome == SyncOutcome::Offline && r.signatureFailed) {
    text.turkish =
        L"Onarım yapılamadı: güncelleme doğrulanamadı (sunucudaki dosya listesi imzayla tutmadı). Biraz "
        L"sonra yeniden deneyin.";
    text.english =
        L"Repair failed: the update could not be verified (the server's file list signature did not "
        L"match). Try again later.";
  } else if (r.outcome == SyncOutcome::Offline) {
    text.turkish = L"Onarım yapılamadı: sunucuya ulaşılamadı. İnternet bağlantınızı denetleyip yeniden deneyin.";
    text.english =
        L"Repair failed: the update server could not be reached. Check your internet connection and try "
        L"again.";
  } else if (r.failedCount < 1) {
    text.turkish = L"Onarım bitmedi: " + r.message;
    text.english = L"Repair did not finish. Details: LauncherData\\Launcher.log";
  } else {
    // failedPaths can be empty while failedCount is positive; a dash is shown then. Paths are held
    // as UTF-8 and converted for the wide format string.
    const std::wstring first = r.failedPaths.empty() ? L"-" : ToUtf16(r.failedPaths.front());
    text.turkish = FormatText(L"Onarım bitmedi: %d dosya düzeltilemedi (ilki: %s). Ayrıntı: LauncherData\\Launcher.log",
                              r.failedCount, first.c_str());
    text.english = FormatText(
        L"Repair did not finish: %d file(s) could not be fixed (first: %s). Details: LauncherData\\Launcher.log",
        r.failedCount, first.c_str());
  }
  return text;
}

}  // namespace dl
