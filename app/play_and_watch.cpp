#include "app/play_and_watch.h"

#include "app/settings.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "game/view_port.h"
#include "update/default_game_exe.h"

namespace dl {

bool WriteFirstInstallSize(const std::wstring& root, SyncOutcome outcome, bool optionIniExisted, LauncherLog& log) {
  int32_t width = 0, height = 0;
  if (outcome != SyncOutcome::Ok || !WriteFirstInstallViewPort(root, optionIniExisted, width, height)) return false;
  log.Write(FormatText(L"İlk kurulum: Option.ini [ViewPort] %d × %d (ekran çözünürlüğü) yazıldı.", width, height));
  return true;
}

PlayStart StartPlay(const PlayRequest& request, LauncherLog& log) {
  PlayStart play;
  play.kind = LaunchGame(request.root, request.launch, play.error, request.watch ? &play.started : nullptr);
  if (play.kind != GameLaunchKind::Started) {
    log.Write(L"HATA: " + play.error);
    return play;
  }
  log.Write(L"Oyun başlatıldı: " + ToUtf16(request.launch.launchExe));
  const std::wstring exeName = FileNamePart(JoinPath(request.root, request.launch.launchExe));
  play.crashJob =
      MakeCrashJobOptions(request.root, request.dataDir, request.manifestUrl,
                          ChosenOrDefaultGameExeName(exeName, request.root, request.dataDir), LauncherExePath());
  return play;
}

bool WatchUntilEnded(const PlayStart& start, const std::atomic<bool>* cancel, const GameEndedCallback& ended) {
  if (start.kind != GameLaunchKind::Started || start.started.pid == 0) return false;
  GameEnded end;
  // Whatever happens here, the caller hears that the game ended: an escaped
  // exception would end the launcher, and with it the watch of other clients.
  try {
    if (!WaitForGameExit(start.started, end.exit, cancel)) return false;
    end.crash = RunCrashJob(start.crashJob, &end.exit);
    end.judged = true;
  } catch (...) {
    end.crash = CrashJobResult{};
    end.judged = false;
  }
  ended(end);
  return true;
}

}  // namespace dl
