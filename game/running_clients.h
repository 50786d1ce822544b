// Game clients running from an installation: a program counts by where its
// executable lies, not by its name.
#pragma once

#include <string>
#include <vector>

namespace dl {

// Full image paths (in the system's letter case, in the order of its process
// list) of the processes whose executable lies in `root` or a folder below it,
// compared without regard to letter case. Left out: this process, and programs
// whose path begins with `launcherPath` when that is not empty (a second copy of
// the launcher, its ".old" leftover). Never fails: empty when the process list
// cannot be read or `root` is empty.
std::vector<std::wstring> FindRunningClients(const std::wstring& root, const std::wstring& launcherPath);

}  // namespace dl
