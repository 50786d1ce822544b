// Starting the game after a run and watching it to its end, the same for the
// silent mode and the window: the first-install screen size, the start with
// its log lines, the wait for the game's end and the crash job that judges
// how it ended, whose findings go to an "ended" callback.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "base/launcher_log.h"
#include "crash/crash_job.h"
#include "game/launch_game.h"
#include "game/wait_for_exit.h"
#include "update/sync_types.h"

namespace dl {

// After a run: on an Ok run of an installation that had no Option.ini before
// it (`optionIniExisted`), writes the screen size into the file the run
// brought and logs "İlk kurulum: …". True when the size was written.
bool WriteFirstInstallSize(const std::wstring& root, SyncOutcome outcome, bool optionIniExisted, LauncherLog& log);

struct PlayRequest {
  std::wstring root;
  std::wstring dataDir;
  std::string manifestUrl;   // the crash job sends its reports beside it
  LaunchDescription launch;  // the run's or an override
  bool watch = true;         // keep the started process to watch
};

struct PlayStart {
  GameLaunchKind kind = GameLaunchKind::Failed;
  std::wstring error;        // the Turkish reason when not Started
  StartedGame started;       // pid 0: nothing to watch
  CrashJobOptions crashJob;  // the job that judges the game's end
};

// Starts the game and logs "Oyun başlatıldı: <exe>" or "HATA: <reason>".
PlayStart StartPlay(const PlayRequest& request, LauncherLog& log);

struct GameEnded {
  GameExit exit;
  bool judged = false;  // false when the watch or the crash job failed unexpectedly
  CrashJobResult crash;
};

using GameEndedCallback = std::function<void(const GameEnded&)>;

// Waits on the caller's thread for the started game to end, runs the crash
// job and calls `ended` once. False without calling it when there is nothing
// to watch (not started, or no process id) or `cancel` (may be null) was set
// while waiting; the wait notices `cancel` within a tenth of a second.
bool WatchUntilEnded(const PlayStart& start, const std::atomic<bool>* cancel, const GameEndedCallback& ended);

}  // namespace dl
