// Starting another program that inherits this one's standard handles,
// environment and current folder, as the launcher restarts itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// The same start in both systems' forms; each system reads its own.
struct ProgramStart {
  std::wstring program;                 // full path of the executable
  std::wstring commandLine;             // Windows: the whole command line, program first
  std::vector<std::wstring> arguments;  // Linux: the argument list, program first
};

// Starts the program. With `wait` it then waits without a time limit and
// stores the exit code (on Linux 128 + the signal number for a killed
// program). False with the Windows error code when it cannot be started.
// Without `wait` nobody collects the child's end: meant for a process that
// exits soon after.
bool StartProgram(const ProgramStart& start, bool wait, uint32_t* exitCode, uint32_t* error = nullptr);

}  // namespace dl
