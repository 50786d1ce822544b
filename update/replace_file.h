// Putting a downloaded, verified file in place of the installed one, also while
// a running game client holds the old one open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// windows.h names the system's ReplaceFileW this way; files that include it
// after this header need the same line.
#undef ReplaceFile

namespace dl {

// Waits between attempts; tests pass one that records instead of sleeping.
using ReplacePause = std::function<void(uint32_t milliseconds)>;

void SleepMilliseconds(uint32_t milliseconds);

// Moves `source` onto `target` (replace; written through on Windows, durable
// on Linux once the caller's MakeMovesDurable returned), clearing a read-only
// target and retrying a held one after 300, 600, 900 and 1200 ms. A target still
// held after that is renamed to target + ".<ticks>.old" and the source put in
// its place, but only when `movedAside` is given: it then receives the new name.
// False with `error` set otherwise; its first word is the class callers test:
// "KULLANIMDA" (an existing target held, left as it was), "ENGEL" (the new
// file was taken away, as a virus scanner does), anything else a plain failure
// (also a missing target that could not be created while the new file was held). Thread-safe for
// different targets.
bool ReplaceFile(const std::wstring& source, const std::wstring& target, std::wstring& error,
                 std::wstring* movedAside, const ReplacePause& pause = SleepMilliseconds);

}  // namespace dl
