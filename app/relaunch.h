// Restarting after a self-update, and removing the old executable it leaves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace dl {

// The new launcher's command line: `exePath` and every forwarded argument, each
// quoted with QuoteArgument, then " --guncellendi", then " " + `extra` unchanged
// when it is not empty (the window passes "--konum X,Y").
std::wstring RelaunchCommandLine(const std::wstring& exePath, const CommandLineOptions& options,
                                 const std::wstring& extra);

// The same start as an argument list, program first; `extra` is split at blanks
// (it carries no quotes).
std::vector<std::wstring> RelaunchArguments(const std::wstring& exePath, const CommandLineOptions& options,
                                            const std::wstring& extra);

// Starts LauncherExePath() (now the new launcher) with the arguments above,
// inheriting the standard handles. With `wait` it waits without a time limit
// and stores the new launcher's exit code. True when the process was created.
// Close the log and the single-instance lock first.
bool Relaunch(const CommandLineOptions& options, bool wait, uint32_t& exitCode, const std::wstring& extra);

// Deletes LauncherExePath() + ".old". After a relaunch (`updated`) the old
// process may still be exiting, so up to 10 attempts 200 ms apart; otherwise
// one. A file that stays is left for a later start, silently.
void DeleteLeftover(bool updated);

// The attempts of DeleteLeftover on `path`, calling `pause` after each failed
// one when `updated`. Returns the number of attempts made.
int DeleteLeftoverAt(const std::wstring& path, bool updated, const std::function<void()>& pause);

}  // namespace dl
