// For tests: setting a file's last-write time, to make a file look touched at an
// exact moment without waiting for the clock.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// Sets the last-write time (FILETIME, UTC, 100 ns since 1601) of an existing
// file. False when the file cannot be opened or changed.
bool SetLastWriteTime(const std::wstring& path, uint64_t fileTime);

}  // namespace dl
