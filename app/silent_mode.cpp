#include "app/silent_mode.h"

#include <atomic>

#include "app/crash_modes.h"
#include "app/exit_code.h"
#include "app/progress_printer.h"
#include "app/relaunch.h"
#include "app/silent_summary.h"
#include "app/sync_options.h"
#include "base/console.h"
#include "base/format.h"
#include "base/unicode.h"
#include "game/launch_game.h"
#include "game/view_port.h"
#include "game/wait_for_exit.h"
#include "base/files.h"
#include "base/launcher_log.h"
#include "base/paths.h"
#include "crash/crash_job.h"
#include "dl_version.h"
#include "update/default_game_exe.h"
#include "update/sync_run.h"

namespace dl {
namespace {

// The game the run's manifest names, or the --exe/--args override; false
// when it could not be started.
bool StartAndWatch(const CommandLineOptions& options, const LauncherSettings& settings, const SyncResult& result,
                   LauncherLog& log) {
  LaunchDescription launch{result.launchExe, result.launchArgs, result.launchDir};
  if (!options.exeOverride.empty()) {
    launch.launchExe = ToUtf8(options.exeOverride);
    launch.launchArgs = ToUtf8(options.argsOverride);
  }
  std::wstring error;
  StartedGame started;
  if (LaunchGame(settings.root, launch, error, options.watch ? &started : nullptr) != GameLaunchKind::Started) {
    log.Write(L"HATA: " + error);
    return false;
  }
  log.Write(L"Oyun başlatıldı: " + ToUtf16(launch.launchExe));
  if (!options.watch) return true;
  log.Write(L"Oyun izleniyor (bitince hata kaydı denetlenir)…");
  GameExit exit;
  WaitForGameExit(started, exit, nullptr);
  const CrashJobOptions job = MakeCrashJobOptions(settings.root, settings.dataDir, settings.manifestUrl,
                                                  ChosenOrDefaultGameExeName(
                                                      FileNamePart(JoinPath(settings.root, launch.launchExe)),
                                                      settings.root, settings.dataDir),
                                                  LauncherExePath());
  const CrashJobResult crash = RunCrashJob(job, &exit);
  log.Write(FormatText(L"Oyun kapandı: PID %u, çıkış kodu 0x%08X. %s", exit.pid, exit.exitCode, crash.message.c_str()));
  log.Write(CrashSummaryLine(crash));
  return true;
}

}  // namespace

int RunSilent(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock) {
  LauncherLog log;
  log.Open(settings.dataDir + kNativeSeparator + L"Launcher.log");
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
    uint32_t childExit = kExitError;
    if (Relaunch(options, true, childExit, L"")) return static_cast<int>(childExit);
    return kExitError;
  }

  int exitCode = ExitCodeFor(result.outcome);
  int32_t width = 0, height = 0;
  if (result.outcome == SyncOutcome::Ok && WriteFirstInstallViewPort(settings.root, optionIniExisted, width, height))
    log.Write(FormatText(L"İlk kurulum: Option.ini [ViewPort] %d × %d (ekran çözünürlüğü) yazıldı.", width, height));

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
