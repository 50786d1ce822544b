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

// How a replacement ended. InUse: an existing target was held and stays as it
// was. Blocked: the new file was taken away or locked, as a virus scanner does.
// Failed: anything else, also a missing target that could not be created while
// the new file was held.
enum class ReplaceKind { Done, InUse, Blocked, Failed };

// Whether a system error code is a virus scanner's verdict on a file (225
// infected, 226 deleted).
bool IsScannerBlockCode(uint32_t code);

// Waits between attempts; tests pass one that records instead of sleeping.
using ReplacePause = std::function<void(uint32_t milliseconds)>;

void SleepMilliseconds(uint32_t milliseconds);

// Moves `source` onto `target` (replace; written through on Windows, durable
// on Linux once the caller's MakeMovesDurable returned), clearing a read-only
// target and retrying a held one after 300, 600, 900 and 1200 ms. A target still
// held after that is renamed to target + ".<ticks>.old" and the source put in
// its place, but only when `movedAside` is given: it then receives the new name.
// Any kind but Done comes with the Turkish reason in `error` (for the log; it
// begins with "KULLANIMDA" or "ENGEL" for those kinds). Thread-safe for
// different targets.
ReplaceKind ReplaceFile(const std::wstring& source, const std::wstring& target, std::wstring& error,
                        std::wstring* movedAside, const ReplacePause& pause = SleepMilliseconds);

}  // namespace dl
