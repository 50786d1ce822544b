// The process exit codes, one table for every mode, so scripts can test them,
// and the one mapping from a run's outcome that the silent mode and the window
// both use.
#pragma once

#include <cstdint>

#include "update/sync_types.h"

namespace dl {

enum ExitCode : int32_t {
  kExitSuccess = 0,        // up to date (also: preview written, event found, crash job run)
  kExitError = 1,          // any other failure (also: no event found)
  kExitOffline = 2,        // the server's manifest could not be used
  kExitCancelled = 3,      // the run was cancelled or abandoned at exit
  kExitStartFailed = 4,    // the root cannot be created, or no window can be opened
  kExitOtherLauncher = 5,  // another launcher holds the root
  kExitGameOpen = 6,       // the game runs from this root
};

// The exit code a run's outcome leaves; kExitError for Restart until the
// relaunched launcher's own code replaces it.
int32_t ExitCodeFor(SyncOutcome outcome);

}  // namespace dl
