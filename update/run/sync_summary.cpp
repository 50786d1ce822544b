/*
 * Implements SyncRun's logging and cache saving, the closing message of a run that reached its
 * end, and the finishing step shared by every exit. ComposeFinalMessage only reads the counters of
 * a result. FinishSyncResult writes the outcome, message and duration into run.result and pushes
 * the message and the Finished phase to progress.
 */
#include "update/run/sync_summary.h"

#include "base/format.h"
#include "base/launcher_log.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {

void SyncRun::Log(const std::wstring& text) const {
  // Without a log in the options, lines are dropped.
  if (options.log != nullptr) options.log->Write(text);
}

void SyncRun::SaveCache() { cache.SaveIfChanged(CachePath(options.dataDir)); }

FinalMessage ComposeFinalMessage(const SyncResult& result) {
  // Any failed file makes the outcome Error whatever the other counters say. With failedPaths
  // empty, the "ilki" part shows an empty name.
  if (result.failedCount > 0) {
    const std::wstring first = result.failedPaths.empty() ? std::wstring() : ToUtf16(result.failedPaths.front());
    return {SyncOutcome::Error, FormatText(L"%d dosya düzeltilemedi (ilki: %s). Ayrıntı: LauncherData\\Launcher.log",
                                           result.failedCount, first.c_str())};
  }
  // Suffix parts are appended in a fixed order: moved aside, then kept in use, then removed to the
  // archive.
  std::wstring suffix;
  if (!result.movedAside.empty())
    suffix += FormatText(L" Açık istemcideki %zu dosya da güncellendi (açık istemci eski sürümle sürer).",
                         result.movedAside.size());
  if (!result.inUseKept.empty())
    suffix += FormatText(
        L" %zu dosya açık bir istemcide kullanımda olduğu için eski hâliyle kaldı (ilki: %s); oyun yine de açılır.",
        result.inUseKept.size(), ToUtf16(result.inUseKept.front()).c_str());
  if (result.removedCount >= 1) suffix += FormatText(L" Arşive taşınan %d eski dosya kaldırıldı.", result.removedCount);

  std::wstring main;
  // The main text is chosen in order: downloads or sweep deletions, then removals only, then "all
  // right" when nothing was kept in use, else "Oyun açılabilir". Deletions alone still report "0
  // dosya indirildi".
  if (result.downloadedCount >= 1 || result.deletedCount >= 1) {
    const std::wstring deleted =
        result.deletedCount >= 1 ? FormatText(L", %d fazla dosya silindi", result.deletedCount) : std::wstring();
    main = FormatText(L"Güncelleme tamam: %d dosya indirildi (%s)%s.", result.downloadedCount,
                      FormatBytes(result.downloadedBytes).c_str(), deleted.c_str());
  } else if (result.removedCount >= 1) {
    main = L"Güncelleme tamam.";
  } else if (result.inUseKept.empty()) {
    main = L"Oyun güncel; bütün dosyalar doğru.";
  } else {
    main = L"Oyun açılabilir.";
  }
  return {SyncOutcome::Ok, main + suffix};
}

SyncResult FinishSyncResult(SyncRun& run, SyncOutcome outcome, const std::wstring& message) {
  run.result.outcome = outcome;
  run.result.message = message;
  // Measured from the steady_clock time taken when SyncRun was constructed, so it spans every
  // stage of the run.
  run.result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.start).count();
  run.progress.SetStatus(message);
  run.progress.phase.store(SyncProgress::Finished);
  run.Log(FormatText(L"SONUÇ (%.2f sn): ", run.result.seconds) + message);
  // Returns a copy; run.result itself stays in the run.
  return run.result;
}

}  // namespace dl
