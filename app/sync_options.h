// The synchronisation options both callers of a run (the silent mode and the
// window) fill the same way from the command line and the settings.
#pragma once

#include "app/command_line.h"
#include "app/settings.h"
#include "base/launcher_log.h"
#include "net/http_client.h"
#include "update/sync_types.h"

namespace dl {

// Signatures required, the built-in key table, self-update unless this
// process was started right after one. `log` must outlive the run.
SyncOptions LauncherSyncOptions(const CommandLineOptions& options, const LauncherSettings& settings, bool repair,
                                LauncherLog& log);

// The pace the settings ask of a fetch outside a run (the news list): the
// run's rate floor (RunPace of the same settings), no cap, no deadline.
TransferPace SettingsPace(const LauncherSettings& settings);

}  // namespace dl
