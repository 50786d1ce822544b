// The running process: its arguments, executable path and id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// The process arguments, program path first. Windows splits the process command
// line with the system's standard rules; Linux takes the arguments as given.
// Empty when they cannot be read.
std::vector<std::wstring> ProcessArguments();

// Full path of the running executable; empty when the system call fails.
std::wstring ModuleFileName();

uint32_t CurrentProcessId();

}  // namespace dl
