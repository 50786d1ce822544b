/*
 * Stages that both the server path and the offline path of a run use, plus the offline fallback
 * itself. AdoptManifest copies a manifest's launch description into the result, and
 * NoteRunningClients records running clients. RunOffline reads the stored manifest and its
 * signature from the data folder, re-verifies them, scans the installation against them and ends
 * through FinishSyncResult with Offline or Cancelled. Which closing text it picks depends on
 * run.result.signatureFailed and run.result.refusal, which FetchAcceptedManifest set earlier in
 * the run.
 */
#include "update/run/sync_stages.h"

#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "game/running_clients.h"
#include "update/local/scan.h"
#include "update/run/sync_manifest.h"
#include "update/run/sync_summary.h"

namespace dl {
// On the offline path this is reached only after the stored copy verified, so the result never
// gets launch data from a stored copy that failed its signature.
void AdoptManifest(SyncRun& run, const Manifest& manifest) {
  run.result.manifestLoaded = true;
  run.result.launchExe = manifest.launchExe;
  run.result.launchArgs = manifest.launchArgs;
  run.result.launchDir = manifest.launchDir;
  run.result.manifestFileCount = static_cast<int32_t>(manifest.files.size());
}

void NoteRunningClients(SyncRun& run) {
  run.result.runningClients = FindRunningClients(run.options.root, run.options.launcherPath);
  // Clients are only logged and listed; nothing here stops or delays the run.
  for (const std::wstring& client : run.result.runningClients) run.Log(L"Açık program (engel değil): " + client);
}

namespace {

// The run's closing texts when the server's manifest arrived but was refused,
// by why: nothing usable stored, files that differ (%zu), all files right.
struct RefusalTexts {
  const wchar_t* nothingStored;
  const wchar_t* filesDiffer;
  const wchar_t* filesMatch;
};

// Picks the three closing texts for a refusal reason. The default case covers a signature failure
// and also any ManifestRefusal value that has no case of its own.
RefusalTexts TextsFor(ManifestRefusal refusal) {
  switch (refusal) {
    case ManifestRefusal::Older:
      return {L"Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı.",
              L"Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı ve %zu "
              L"dosya eksik ya da farklı.",
              L"Sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski; güncelleme uygulanmadı. "
              L"Dosyalar son doğrulanan hâle göre doğru."};
    case ManifestRefusal::Expired:
      return {L"Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı.",
              L"Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı ve "
              L"%zu dosya eksik ya da farklı.",
              L"Sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil); güncelleme uygulanmadı. "
              L"Dosyalar son doğrulanan hâle göre doğru."};
    case ManifestRefusal::Future:
      return {
          L"Sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış olabilir); "
          L"güncelleme uygulanmadı.",
          L"Sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış olabilir); "
          L"güncelleme uygulanmadı ve %zu dosya eksik ya da farklı.",
          L"Sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış olabilir); "
          L"güncelleme uygulanmadı. Dosyalar son doğrulanan hâle göre doğru."};
    case ManifestRefusal::Product:
      return {L"Sunucudaki sürüm bu oyunun ya da kanalın değil; güncelleme uygulanmadı.",
              L"Sunucudaki sürüm bu oyunun ya da kanalın değil; güncelleme uygulanmadı ve %zu dosya eksik ya da "
              L"farklı.",
              L"Sunucudaki sürüm bu oyunun ya da kanalın değil; güncelleme uygulanmadı. Dosyalar son doğrulanan "
              L"hâle göre doğru."};
    default:
      return {L"Güncelleme doğrulanamadı (imza tutmadı); güncelleme uygulanmadı.",
              L"Güncelleme doğrulanamadı (imza tutmadı) ve %zu dosya eksik ya da farklı.",
              L"Güncelleme doğrulanamadı (imza tutmadı); güncelleme uygulanmadı. "
              L"Dosyalar son doğrulanan hâle göre doğru."};
  }
}

}  // namespace

SyncResult RunOffline(SyncRun& run, const std::wstring& lastError) {
  run.Log(L"Manifest alınamadı: " + lastError);
  // signatureFailed is set for every refused manifest, not only a bad signature. It decides, in
  // every exit below, whether the refusal texts or the plain "server unreachable" texts are used.
  const bool refused = run.result.signatureFailed;
  const RefusalTexts texts = TextsFor(run.result.refusal);
  std::string body;
  Manifest manifest;
  std::string parseError;
  // A missing or unreadable stored file and a stored file that does not parse end the same way:
  // Offline, with no scan and nothing adopted.
  if (!ReadWholeFile(StoredManifestPath(run.options.dataDir), body) ||
      !ParseManifest(body.data(), body.size(), manifest, parseError)) {
    return FinishSyncResult(run, SyncOutcome::Offline,
                            refused ? std::wstring(texts.nothingStored) : L"Sunucuya ulaşılamadı: " + lastError);
  }
  // The stored copy vouches for the files only while its own signature holds:
  // one changed in the data folder judges nothing and starts no game.
  std::wstring storedStatus;
  // Verified after parsing but before any field of the manifest is used; with signatures off this
  // passes without a check.
  if (!StoredManifestVerifies(run.options, body, ReadStoredSignature(run.options.dataDir), storedStatus)) {
    run.Log(L"GÜVENLİK: kayıtlı manifest DOĞRULANAMADI, kullanılmadı: " + storedStatus);
    const std::wstring stored = L"kayıtlı dosya listesi doğrulanamadı (imza tutmadı); oyun başlatılmıyor.";
    // Messages are joined: for a refused Older manifest, the text is that reason's nothingStored,
    // then " Ayrıca ", then the stored-copy text.
    return FinishSyncResult(
        run, SyncOutcome::Offline,
        refused ? std::wstring(texts.nothingStored) + L" Ayrıca " + stored : L"Sunucuya ulaşılamadı ve " + stored);
  }

  AdoptManifest(run, manifest);
  NoteRunningClients(run);
  // The phase switches to Checking before the scan so that progress readers see the offline check
  // under way.
  run.progress.phase.store(SyncProgress::Checking);
  run.progress.SetStatus(L"Dosyalar denetleniyor (çevrimdışı)…");
  const ScanResult scan = ScanInstallation(run.options, manifest, run.cache, run.progress, run.cancel);
  // Returns before SaveCache, so hash-cache changes made by a cancelled scan are not saved by this
  // run.
  if (scan.cancelled) return FinishSyncResult(run, SyncOutcome::Cancelled, L"İptal edildi.");
  // Saved even when files differ, so the next run need not hash the unchanged files again.
  run.SaveCache();
  run.result.preservedCount = static_cast<int32_t>(scan.preservedCount);
  run.result.rehashedCount = static_cast<int32_t>(scan.rehashedCount);

  if (!scan.toFetch.empty()) {
    // toFetch holds indexes into manifest.files; nothing can be downloaded offline, so each of
    // those paths is reported as failed.
    for (uint32_t index : scan.toFetch) run.result.failedPaths.push_back(manifest.files[index].path);
    const wchar_t* text = refused ? texts.filesDiffer : L"Sunucuya ulaşılamadı ve %zu dosya eksik ya da farklı.";
    // The count fills the %zu in the text; e.g. three differing files give "…ve 3 dosya eksik ya
    // da farklı.".
    return FinishSyncResult(run, SyncOutcome::Offline, FormatText(text, scan.toFetch.size()));
  }
  // Set only when every file matched the verified stored manifest.
  run.result.offlineVerified = true;
  return FinishSyncResult(run, SyncOutcome::Offline,
                          refused ? texts.filesMatch : L"Sunucuya ulaşılamadı; dosyalar son bilinen hâle göre doğru.");
}

}  // namespace dl
