// For tests that run programs from folders of their own: copies of helper
// programs, and waiting for the file a child writes when it is ready.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// The file name of a program called `base` on this system (".exe" added on
// Windows).
std::wstring ProgramFileName(std::string_view base);

// Copies a program, keeping its permission to run; creates missing folders.
bool CopyProgram(const std::wstring& from, const std::wstring& to);

// Waits up to `timeoutMs` for `path` to exist; a child that reports readiness
// writes it atomically, so an existing file is complete.
bool WaitForFile(const std::wstring& path, uint32_t timeoutMs);

}  // namespace dl
