// The console mode for scripts (--sessiz): one synchronisation run without a
// window, progress and log lines on standard output when there is one, the
// "OZET" summary lines and an exit code that tells the outcome.
#pragma once

#include "app/command_line.h"
#include "app/settings.h"
#include "base/named_lock.h"

namespace dl {

// Runs on the calling thread, which the entry point gives after it made sure
// the root exists and took the root's lock (`instanceLock`). Released here
// before a self-updated launcher is started, so the new one can take it.
// Returns the process exit code.
int RunSilent(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock);

}  // namespace dl
