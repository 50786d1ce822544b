// Starting the game executable: the platform half of LaunchGame. The game gets
// nothing but its command line: no inherited handles, the launcher's own
// environment, a working folder of the release's choosing.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

struct GameProcessStart {
  std::wstring exePath;     // full path
  std::wstring arguments;   // appended to the quoted path unchanged (the release quotes it itself)
  std::wstring workingDir;  // full path
};

struct GameProcessInfo {
  uint32_t pid = 0;        // 0 when the start gave no process to watch
  uint64_t startTime = 0;  // FILETIME of the process creation
};

// Starts the game. Windows: CreateProcess, and for a program that needs
// elevation (740) the shell's "open" verb; `viaShell` then tells that the shell
// made (or failed) the start. False with the Windows error code.
bool StartGameProcess(const GameProcessStart& start, GameProcessInfo& info, uint32_t& error, bool& viaShell);

}  // namespace dl
