// Starting the game the manifest (or the caller) describes, and naming the
// game executable when no start has just happened. Runs on the caller's thread.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// What to start, relative to the root (UTF-8, as the manifest writes it).
struct LaunchDescription {
  std::string launchExe;
  std::string launchArgs;  // appended unchanged
  std::string launchDir;   // empty or "." for the root
};

struct StartedGame {
  uint32_t pid = 0;
  uint64_t startTime = 0;  // FILETIME
  std::wstring exeName;    // file name of the executable
};

// How a start ended. Blocked: the executable is missing or a virus scanner
// keeps it from being opened.
enum class GameLaunchKind { Started, Blocked, Failed };

// Starts the game from `root`. Any kind but Started comes with the Turkish
// reason in `error`; Blocked with BlockedGameMessage. `started` (may be null)
// is filled on success; its pid stays 0 when the shell started the game
// without giving a process to watch.
GameLaunchKind LaunchGame(const std::wstring& root, const LaunchDescription& launch, std::wstring& error,
                          StartedGame* started);

// Whether opening the file for reading fails as for a missing file or one a
// virus scanner blocked (2, 3, 225, 226). Other failures count as present.
bool IsMissingOrBlocked(const std::wstring& path);

// The message for a game executable that is missing or blocked.
std::wstring BlockedGameMessage(const std::string& launchExe);

}  // namespace dl
