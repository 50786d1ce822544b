#include "app/silent_mode.h"

#include <atomic>

#include "app/progress_printer.h"
#include "app/relaunch.h"
#include "app/silent_summary.h"
#include "base/console.h"
#include "base/files.h"
#include "base/launcher_log.h"
#include "update/sync_run.h"
#include "update/trusted_keys.h"

namespace dl {
namespace {

SyncOptions SilentSyncOptions(const CommandLineOptions& options, const LauncherSettings& settings,
                              LauncherLog& log) {
  SyncOptions sync;
  sync.root = settings.root;
  sync.manifestUrl = settings.manifestUrl;
  sync.dataDir = settings.dataDir;
  sync.repair = options.repair;
  sync.hashThreads = settings.hashThreads;
  sync.downloadThreads = settings.downloadThreads;
  sync.launcherPath = LauncherExePath();
  sync.allowSelfUpdate = !options.updated;
  sync.log = &log;
  sync.trustedKeys = TrustedKeyTable();
  sync.trustedKeyCount = TrustedKeyCount();
  sync.signaturePolicy = 2;
  return sync;
}

}  // namespace

int RunSilent(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock) {
  LauncherLog log;
  log.Open(settings.dataDir + kNativeSeparator + L"Launcher.log");
  const bool console = StdoutUsable();
  log.SetEchoToStdout(console);
  log.Write(options.updated ? L"DM Launcher (sessiz kip) — güncelleme sonrası" : L"DM Launcher (sessiz kip)");

  const SyncOptions sync = SilentSyncOptions(options, settings, log);
  SyncProgress progress;
  const std::atomic<bool> cancel{false};  // a silent run is never cancelled
  SyncResult result;
  {
    ProgressPrinter printer(progress);
    if (console) printer.Start();
    result = RunSync(sync, progress, cancel);
  }
  log.Write(SummaryLine(result));
  log.Write(SignatureLine(result));

  if (result.outcome == SyncOutcome::Restart) {
    log.Write(L"Yeni launcher başlatılıyor…");
    log.Close();
    instanceLock.Release();
    uint32_t childExit = 1;
    if (Relaunch(options, true, childExit, L"")) return static_cast<int>(childExit);
    return 1;
  }

  int exitCode = ExitCodeFor(result.outcome);
  if (options.autoStart) {
    if (!MayStartGame(result, settings.allowOfflineStart)) {
      log.Write(L"Oyun başlatılmadı (eşleme başarısız).");
    } else {
      // Starting and watching the game are not part of this build yet.
      log.Write(L"HATA: oyunu başlatma (--baslat) bu sürümde henüz yok.");
      exitCode = 1;
    }
  }
  log.Close();
  return exitCode;
}

}  // namespace dl
