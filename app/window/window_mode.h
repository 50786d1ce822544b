// The window mode of the launcher: the layered themed window that runs the
// synchronisation on a worker thread, shows its progress and starts the game.
#pragma once

#include "app/command_line.h"
#include "app/settings.h"
#include "base/named_lock.h"

namespace dl {

// Runs on the calling thread (the window thread) until the window closes. The
// entry point has made sure the root exists and holds the root's lock
// (`instanceLock`), which is released here before a relaunch or a forced end.
// Returns the process exit code (app/exit_code.h): kExitStartFailed when GDI+
// or the window cannot be made (always on Linux, which has no window: a reason
// goes to standard error); otherwise that of the last finished run, or
// kExitCancelled when a run had to be abandoned at exit.
int RunWindow(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock);

}  // namespace dl
