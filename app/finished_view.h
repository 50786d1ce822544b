// What the window shows after a synchronisation run: the state, whether the
// game may be started, the two text lines and the exit code the run leaves
// for the process. A pure function of the run's result.
#pragma once

#include <cstdint>
#include <string>

#include "app/exit_code.h"
#include "ui/view_state.h"
#include "update/sync_types.h"

namespace dl {

struct FinishedView {
  WindowState state = WindowState::Failed;
  bool startEnabled = false;
  double progress = 0;  // 1 when the game may be started, else left as it was (< 0)
  std::wstring status;
  std::wstring detail;
  int32_t exitCode = kExitError;
};

// Ok: ready. Offline: ready when every file matches the last verified list and
// offline start is allowed, or the new list failed its signature; otherwise
// failed with a hint to retry. GameOpen and Error: failed. Cancelled and
// Restart are not shown (the caller closes or relaunches); they map to failed.
// The exit code is ExitCodeFor's, as in the silent mode.
FinishedView ViewAfterRun(const SyncResult& result, bool allowOfflineStart);

// The window's log line for a finished run: "OZET sonuc=<outcome number>
// indirilen=… basarisiz=… hashlenen=… sure=…", shorter than the silent mode's
// (app/silent_summary.h), whose words scripts read.
std::wstring FinishedLogLine(const SyncResult& result);

}  // namespace dl
