/*
 * Runs one synchronisation from start to finish: it loads the hash cache and clears leftovers,
 * fetches an accepted manifest (handing over to RunOffline when none is usable), scans the
 * installation against it, replaces a differing launcher before anything else, downloads the rest
 * through the pool, then cleans up, prunes and saves the cache. Every return goes through
 * FinishSyncResult with one outcome and message. SyncRun carries the state the steps share:
 * options, progress, the cancel flag, the cache, and the result counters that the helpers add to.
 * RunSync wraps the whole sequence so that an exception still comes back as an Error result.
 */
#include "update/sync_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <unordered_set>

#include "base/disk_space.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "game/launch_game.h"
#include "net/http_client.h"
#include "net/http_session.h"
#include "net/url.h"
#include "release/path_key_set.h"
#include "update/download/apply_pool.h"
#include "update/download/pack_fetch.h"
#include "update/download/run_pace.h"
#include "update/local/moved_aside.h"
#include "update/local/scan.h"
#include "update/local/stale_temp_files.h"
#include "update/run/sync_cleanup.h"
#include "update/run/sync_manifest.h"
#include "update/run/sync_mirrors.h"
#include "update/run/sync_stages.h"
#include "update/run/sync_summary.h"
#include "update/update_launcher.h"

namespace dl {
namespace {

// Headroom required above the bytes to download: with 100,000,000 bytes needed, the pool starts
// only if at least 100,000,000 + 67,108,864 bytes are free.
constexpr uint64_t kFreeSpaceMargin = 64ull * 1024 * 1024;
// Pause before the launch executable on disk is checked, taken only when the pool has just written
// that executable.
constexpr auto kFreshExecutablePause = std::chrono::milliseconds(1500);

// Sum of the declared sizes of every manifest entry, each widened to 64 bits before adding; used
// only for the manifest log line.
uint64_t TotalSize(const Manifest& manifest) {
  uint64_t total = 0;
  for (const ManifestFile& file : manifest.files) total += static_cast<uint64_t>(file.size);
  return total;
}

// Keeps failedCount and failedPaths in step, one increment and one path per call, so calling twice
// for the same path counts it twice.
void CountFailed(SyncRun& run, const std::string& path) {
  ++run.result.failedCount;
  run.result.failedPaths.push_back(path);
}

// The self-update. True when the run must end here with Restart.
bool ReplaceLauncher(SyncRun& run, HttpClient& client, const std::string& baseUrl, const ManifestFile& entry,
                     MirrorSet* mirrors) {
  // With self-update disallowed, the differing launcher is counted as a failed file and the run
  // goes on with the other downloads.
  if (!run.options.allowSelfUpdate) {
    run.Log(L"HATA: yeniden başlatmadan sonra da launcher manifestle tutmuyor.");
    CountFailed(run, entry.path);
    return false;
  }
  // While UpdateLauncher works, progress shows a one-file download of the launcher's declared
  // size.
  run.progress.phase.store(SyncProgress::UpdatingLauncher);
  run.progress.SetStatus(L"Launcher güncelleniyor…");
  run.progress.downloadBytesTotal.store(static_cast<uint64_t>(entry.size));
  run.progress.downloadFilesTotal.store(1);
  std::wstring error;
  const ReplaceKind kind =
      UpdateLauncher(client, baseUrl, entry, run.options, run.progress, run.cancel, run.cache, error, mirrors);
  // Only Done ends the run. The cache is saved here because the caller returns Restart right
  // after, and the result then reports exactly this one file.
  if (kind == ReplaceKind::Done) {
    run.SaveCache();
    run.result.downloadedCount = 1;
    run.result.downloadedBytes = static_cast<uint64_t>(entry.size);
    run.Log(L"Launcher güncellendi: " + ToUtf16(entry.path));
    return true;
  }
  run.Log(L"HATA: launcher güncellenemedi: " + error);
  CountFailed(run, entry.path);
  // Only the first in-use path is kept; a later InUse does not overwrite it.
  if (kind == ReplaceKind::InUse && !run.result.hasFirstInUse) {
    run.result.hasFirstInUse = true;
    run.result.firstInUsePath = entry.path;
  }
  return false;
}

// After a power cut a file whose contents never left the system's cache can
// come back with its size and time but zeroes inside; a cache entry would then
// hide the damage from every later check. Files not known to be on disk are
// left to the next start, which hashes them once.
void VouchForFreshFiles(SyncRun& run, const std::vector<FreshFile>& fresh, bool onDisk) {
  if (fresh.empty()) return;
  // Without proof that the contents reached the disk, no cache entry is stored, so the next scan
  // hashes these files instead of trusting their size and time.
  if (!onDisk) {
    run.Log(FormatText(L"Yeni indirilen %zu dosya bir sonraki açılışta bir kez denetlenecek.", fresh.size()));
    return;
  }
  // Each entry ties the digest taken during the download to the file's size and write time.
  for (const FreshFile& file : fresh) run.cache.Store(file.path, file.size, file.lastWrite, file.sha256);
}

// What the download step passes on to the launch-executable check: whether the pool ran, and what
// it saw happen to the launch executable.
struct DownloadPhase {
  bool ran = false;
  bool launchExeUpdated = false;
  bool launchExeBlocked = false;
};

// Runs the download pool over `workList`; false when the volume lacks room
// (the run has then been finished with Error in `finished`).
bool DownloadFiles(SyncRun& run, HttpClient& client, const std::string& manifestUrl, const std::string& baseUrl,
                   MirrorSet* mirrors, const Manifest& manifest, std::vector<size_t> workList, DownloadPhase& phase,
                   SyncResult& finished) {
  // Needed space is the sum of the declared sizes of the files still to fetch. When
  // FreeBytesForUser fails, the check is skipped and the downloads go ahead.
  uint64_t needed = 0;
  for (size_t index : workList) needed += static_cast<uint64_t>(manifest.files[index].size);
  uint64_t freeBytes = 0;
  if (FreeBytesForUser(run.options.root, freeBytes) && freeBytes < needed + kFreeSpaceMargin) {
    finished = FinishSyncResult(
        run, SyncOutcome::Error,
        L"Diskte yeterli yer yok: gerekli " + FormatBytes(needed) + L", boş " + FormatBytes(freeBytes) + L".");
    return false;
  }
  SortLargestFirst(workList, manifest);
  SyncProgress& progress = run.progress;
  // The download counters are reset here because a launcher self-update earlier in the run may
  // have set the totals to one file.
  progress.downloadBytesDone.store(0);
  progress.downloadFilesDone.store(0);
  progress.downloadBytesTotal.store(needed);
  progress.downloadFilesTotal.store(static_cast<int32_t>(workList.size()));
  progress.phase.store(SyncProgress::Downloading);
  progress.SetStatus(L"İndiriliyor…");
  run.Log(FormatText(L"İndirme: %zu dosya, %s", workList.size(), FormatBytes(needed).c_str()));

  ApplyJob job(run.cancel, manifest, run.options, client, baseUrl, run.progress, run.result);
  job.manifestUrl = manifestUrl;
  job.mirrors = mirrors;
  // FlushEachDownload chooses from the file count and total size; a true value also counts as
  // proof of durability when the files are vouched for below.
  job.flushEachFile = FlushEachDownload(workList.size(), needed);
  job.workList = std::move(workList);
  // Small files the release also keeps in packs come a pack at a time.
  PackWork packs;
  // Pack requests are planned from the job's list after the move into it, and the pool sees them
  // only when at least one exists.
  packs.requests = PlanPackRequests(manifest, job.workList);
  if (!packs.requests.empty()) job.packs = &packs;
  std::wstring error;
  if (!RunDownloadPool(job, error)) {
    // Started workers finish the list; when none started, nothing was fetched.
    run.Log(L"HATA: " + error);
    // Work is claimed by index, so every position from nextIndex on was never taken and its file
    // counts as failed. For example, with 10 files and nextIndex 4, positions 4 to 9 fail. The min
    // guards against nextIndex running past the end, and unclaimed pack requests count all their
    // members the same way.
    const size_t taken = std::min<size_t>(job.nextIndex.load(), job.workList.size());
    for (size_t i = taken; i < job.workList.size(); ++i) CountFailed(run, manifest.files[job.workList[i]].path);
    for (size_t i = std::min<size_t>(packs.next.load(), packs.requests.size()); i < packs.requests.size(); ++i)
      for (size_t index : packs.requests[i].members) CountFailed(run, manifest.files[index].path);
  }
  // The pool's moves become durable together, before the cache vouches for them.
  uint32_t flushError = 0;
  bool contentsDurable = false;
  // This runs even after a pool error so that whatever was moved into place gets flushed. A
  // failure is only logged.
  if (!MakeMovesDurable(run.options.root, job.readyFolders.FullPaths(run.options.root), &flushError, &contentsDurable))
    run.Log(FormatText(L"UYARI: indirilenler diske yazdırılamadı (hata %u).", flushError));
  // Files are vouched for when each one was flushed on its own or the whole batch was confirmed on
  // disk.
  VouchForFreshFiles(run, job.fresh, job.flushEachFile || contentsDurable);
  phase.ran = true;
  phase.launchExeUpdated = job.launchExeUpdated;
  phase.launchExeBlocked = job.launchExeBlocked;
  return true;
}

// True when the game cannot start from its executable. The pool's own report wins. An executable
// already listed as failed returns false, so it is reported with the failed files instead of as
// blocked. Otherwise the file on disk decides, after a pause if it was just written.
bool LaunchExeBlocked(const SyncRun& run, const std::string& launchExe, const DownloadPhase& downloads) {
  if (downloads.launchExeBlocked) return true;
  const std::string key = PathKey(launchExe);
  for (const std::string& failed : run.result.failedPaths)
    if (PathKey(failed) == key) return false;
  if (downloads.launchExeUpdated) std::this_thread::sleep_for(kFreshExecutablePause);
  return IsMissingOrBlocked(JoinPath(run.options.root, launchExe));
}

SyncResult Synchronise(SyncRun& run) {
  const SyncOptions& options = run.options;
  // The HTTP stack gets ready while the cache is read.
  PrepareHttpSessions();
  std::string launcherRelative;
  // launcherRelative stays empty when no launcher path is given.
  if (!options.launcherPath.empty()) RelativeToRoot(options.root, options.launcherPath, launcherRelative);
  run.sweep = ClaimSweepReach(options, launcherRelative);
  // The data folder must exist before its temp files are swept and the cache is loaded from it.
  CreateDirectories(options.dataDir);
  RemoveStaleTempFiles(options.dataDir);
  run.cache.Load(CachePath(options.dataDir));
  CleanMovedAside(options);

  run.progress.phase.store(SyncProgress::Connecting);
  run.progress.SetStatus(L"Sunucuya bağlanılıyor…");
  run.Log(L"Kök: " + options.root);
  run.Log(L"Manifest: " + ToUtf16(options.manifestUrl) + (options.repair ? L"  (ONAR: tam tarama)" : L""));

  // Every request of the run keeps the run's pace: the files, their block
  // indexes and ranges, and the launcher's own update.
  HttpClient client(RunPace(options, &run.cap));
  // fetch.server indexes this list, so servers[fetch.server] below is the server that gave the
  // accepted manifest.
  const std::vector<std::string> servers = ManifestServers(run);
  ManifestFetch fetch = FetchAcceptedManifest(run, servers);
  if (fetch.state == ManifestFetch::Cancelled) return FinishSyncResult(run, SyncOutcome::Cancelled, L"İptal edildi.");
  // An unusable manifest does not end the run here: RunOffline gets the last fetch error and
  // judges the files without the server.
  if (fetch.state == ManifestFetch::Unusable) return RunOffline(run, fetch.lastError);
  const Manifest& manifest = fetch.manifest;

  AdoptManifest(run, manifest);
  run.Log(FormatText(L"Manifest: %zu dosya, %s (üretim %s)", manifest.files.size(),
                     FormatBytes(TotalSize(manifest)).c_str(), ToUtf16(manifest.generatedAtUtc).c_str()));
  if (manifest.droppedPackReferences > 0)
    run.Log(FormatText(L"UYARI: manifestin paket bilgisi %u dosya için tutarsız; bu dosyalar tek tek indirilecek",
                       static_cast<unsigned>(manifest.droppedPackReferences)));
  NoteRunningClients(run);

  run.progress.phase.store(SyncProgress::Checking);
  run.progress.SetStatus(options.repair ? L"Onarım: bütün dosyalar denetleniyor…" : L"Dosyalar denetleniyor…");
  const ScanResult scan = ScanInstallation(options, manifest, run.cache, run.progress, run.cancel);
  if (scan.cancelled) {
    // The cache is saved before a cancelled scan returns, so any entries the scan stored are kept.
    run.SaveCache();
    return FinishSyncResult(run, SyncOutcome::Cancelled, L"İptal edildi.");
  }
  run.result.preservedCount = static_cast<int32_t>(scan.preservedCount);
  run.result.rehashedCount = static_cast<int32_t>(scan.rehashedCount);
  run.Log(FormatText(L"Tarama: %zu dosya, %d yeniden hashlendi, %zu indirilecek, %d yerel ayar korunuyor",
                     manifest.files.size(), run.result.rehashedCount, scan.toFetch.size(), run.result.preservedCount));

  // The files come from the server that gave the manifest or from any mirror:
  // their digests decide, so a mirror needs no trust.
  const std::string baseUrl = ContentBaseUrl(servers[fetch.server], manifest);
  const std::unique_ptr<MirrorSet> allMirrors =
      ContentMirrors(run, servers, manifest, fetch.unreachable, fetch.refused);
  // With only one server there is no alternative to fall back on, so the pool gets null and works
  // from baseUrl alone.
  MirrorSet* const mirrors = allMirrors->Size() > 1 ? allMirrors.get() : nullptr;
  std::vector<size_t> workList(scan.toFetch.begin(), scan.toFetch.end());
  // scan.launcherIndex is negative when no launcher entry is known; the launcher is handled only
  // when it is also in the fetch list, and it is removed from that list either way.
  const auto launcherEntry = std::find(workList.begin(), workList.end(), static_cast<size_t>(scan.launcherIndex));
  if (scan.launcherIndex >= 0 && launcherEntry != workList.end()) {
    workList.erase(launcherEntry);
    // When the replacement fails, the run carries on with the other files; the failure is already
    // counted.
    if (ReplaceLauncher(run, client, baseUrl, manifest.files[static_cast<size_t>(scan.launcherIndex)], mirrors))
      return FinishSyncResult(run, SyncOutcome::Restart, L"Launcher güncellendi; yeniden başlatılıyor…");
  }

  DownloadPhase downloads;
  // An empty work list skips the pool, so downloads.ran stays false and no free-space check is
  // made.
  if (!workList.empty()) {
    SyncResult finished;
    if (!DownloadFiles(run, client, servers[fetch.server], baseUrl, mirrors, manifest, std::move(workList), downloads,
                       finished))
      return finished;
  }

  // Cleanup is skipped on cancel, but the cache is still pruned and saved below.
  if (!run.Cancelled()) CleanUpInstallation(run, manifest);

  // Every cache entry whose path is not in the manifest is dropped before saving.
  PathKeySet keys(manifest.files.size());
  for (const ManifestFile& file : manifest.files) keys.Insert(file.path);
  run.cache.PruneExcept(keys);
  run.SaveCache();
  AppendMovedAside(options, run.result.movedAside);

  if (run.Cancelled()) return FinishSyncResult(run, SyncOutcome::Cancelled, L"İptal edildi.");

  // The blocked check runs only when the manifest names a launch executable, and only after
  // downloads and cleanup.
  if (!manifest.launchExe.empty() && LaunchExeBlocked(run, manifest.launchExe, downloads)) {
    run.result.gameExeBlocked = true;
    run.Log(L"OYUN EXE ENGELLENDI: " + ToUtf16(manifest.launchExe) + L" yok ya da açılamıyor (virüs tarayıcısı)");
    return FinishSyncResult(run, SyncOutcome::Error, BlockedGameMessage(manifest.launchExe));
  }

  // ComposeFinalMessage picks the outcome and message from the counters collected during the run.
  const FinalMessage final = ComposeFinalMessage(run.result);
  return FinishSyncResult(run, final.outcome, final.message);
}

}  // namespace

SyncResult RunSync(const SyncOptions& options, SyncProgress& progress, const std::atomic<bool>& cancel) {
  // SyncRun is built outside the try, so its log and partial counts are still there for the Error
  // result after an exception.
  SyncRun run(options, progress, cancel);
  // Out of memory, no thread to start, or anything a worker let out: the
  // caller still gets a finished run.
  try {
    return Synchronise(run);
  } catch (const std::exception& error) {
    run.Log(L"HATA: beklenmedik hata: " + ToUtf16(error.what()));
  } catch (...) {
    run.Log(L"HATA: beklenmedik hata");
  }
  return FinishSyncResult(run, SyncOutcome::Error, L"Eşleme beklenmedik bir hata yüzünden durdu.");
}

}  // namespace dl
