// Watching a started game until it ends, by its process id in the system's
// process snapshot (no process handle is kept, so the exit code is not known).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/process_list.h"
#include "game/launch_game.h"

namespace dl {

struct GameExit {
  uint32_t pid = 0;
  std::wstring exeName;
  uint64_t startTime = 0;  // FILETIME
  uint64_t endTime = 0;    // FILETIME when the end was noticed
  uint32_t exitCode = 0;   // always 0: unknown to the watcher
};

// Looks every 2 seconds. The game has ended when its id is gone or belongs to
// an executable of another name (the id was reused). True with `exit` filled
// then; false at once for pid 0, or when `cancel` (may be null) is set.
bool WaitForGameExit(const StartedGame& started, GameExit& exit, const std::atomic<bool>* cancel);

// One look: whether the process `pid` still runs `exeName` (any name when
// empty). A snapshot that cannot be taken tells nothing: still runs.
bool GameStillRuns(uint32_t pid, const std::wstring& exeName);

// The decision of one look at a snapshot: `pid` is listed and runs `exeName`,
// compared without regard to letter case. An empty `exeName`, or an entry
// whose name the system does not tell, cannot show a reused id: still runs.
bool StillRunsIn(const std::vector<ProcessEntry>& snapshot, uint32_t pid, const std::wstring& exeName);

}  // namespace dl
