/*
 * Runs one synchronisation without a window and turns its outcome into a process exit code. The
 * log opens first and echoes to standard output only when that is usable. The sync runs while a
 * progress printer is alive, then the summary lines are logged. A Restart outcome hands over to a
 * relaunched launcher and returns that launcher's exit code. Otherwise, the first-install screen
 * size is written and, with autoStart, the game is started and optionally watched.
 */
#include "app/silent_mode.h"

#include <atomic>

#include "app/crash_modes.h"
#include "app/exit_code.h"
#include "app/play_and_watch.h"
#include "app/progress_printer.h"
#include "app/relaunch.h"
#include "app/silent_summary.h"
#include "app/sync_options.h"
#include "base/console.h"
#include "base/data_files.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "dl_version.h"
#include "game/view_port.h"
#include "update/sync_run.h"

namespace dl {
namespace {

// The game the run's manifest names, or the --exe/--args override, started
// and with --izle watched to its end; false when it could not be started.
bool StartAndWatch(const CommandLineOptions& options, const LauncherSettings& settings, const SyncResult& result,
                   LauncherLog& log) {
  // The manifest's launch description is the default. An --exe override replaces both the exe and
  // the args, so an empty --args clears the manifest's arguments.
  PlayRequest request{settings.root, settings.dataDir, settings.manifestUrl,
                      LaunchDescription{result.launchExe, result.launchArgs, result.launchDir}, options.watch};
  if (!options.exeOverride.empty()) {
    request.launch.launchExe = ToUtf8(options.exeOverride);
    request.launch.launchArgs = ToUtf8(options.argsOverride);
  }
  const PlayStart play = StartPlay(request, log);
  if (play.kind != GameLaunchKind::Started) return false;
  // Without --izle, a started game counts as success at once. Watching blocks this thread until
  // the game ends, then logs its exit code and crash summary.
  if (!options.watch) return true;
  log.Write(L"Oyun izleniyor (bitince hata kaydı denetlenir)…");
  WatchUntilEnded(play, nullptr, [&log](const GameEnded& ended) {
    log.Write(FormatText(L"Oyun kapandı: PID %u, çıkış kodu 0x%08X. %s", ended.exit.pid, ended.exit.exitCode,
                         ended.crash.message.c_str()));
    log.Write(CrashSummaryLine(ended.crash));
  });
  return true;
}

}  // namespace

int RunSilent(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock) {
  LauncherLog log;
  log.Open(DataFilePath(settings.dataDir, kLauncherLogFile));
  const bool console = StdoutUsable();
  log.SetEchoToStdout(console);
  // The version heads the log: support reads it before anything else.
  log.Write(options.updated ? L"DM Launcher " DL_VERSION_WTEXT L" (sessiz kip) — güncelleme sonrası"
                            : L"DM Launcher " DL_VERSION_WTEXT L" (sessiz kip)");

  const SyncOptions sync = LauncherSyncOptions(options, settings, options.repair, log);
  // Only an installation that did not have the game's settings file gets the screen size.
  const bool optionIniExisted = StatFile(OptionIniPath(settings.root)).exists;
  SyncProgress progress;
  const std::atomic<bool> cancel{false};  // a silent run is never cancelled
  SyncResult result;
  {
    // Scoped to the run, so the printer is gone before the summary lines are logged.
    ProgressPrinter printer(progress);
    if (console) printer.Start();
    result = RunSync(sync, progress, cancel);
  }
  log.Write(SummaryLine(result));
  log.Write(SignatureLine(result));

  if (result.outcome == SyncOutcome::Restart) {
    log.Write(L"Yeni launcher başlatılıyor…");
    log.Close();
    // Released before Relaunch so the new launcher can take the root's lock. childExit starts at
    // kExitError, and this process returns the child's code only when Relaunch reports success.
    instanceLock.Release();
    uint32_t childExit = kExitError;
    if (Relaunch(options, true, childExit, L"")) return static_cast<int>(childExit);
    return kExitError;
  }

  int exitCode = ExitCodeFor(result.outcome);
  WriteFirstInstallSize(settings.root, result.outcome, optionIniExisted, log);

  // A sync failure only blocks the start as MayStartGame decides with allowOfflineStart. A game
  // that cannot be started turns even a successful sync into kExitError.
  if (options.autoStart) {
    if (!MayStartGame(result, settings.allowOfflineStart))
      log.Write(L"Oyun başlatılmadı (eşleme başarısız).");
    else if (!StartAndWatch(options, settings, result, log))
      exitCode = kExitError;
  }
  log.Close();
  return exitCode;
}

}  // namespace dl
