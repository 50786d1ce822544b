// The two exclusion rule sets of a sync run. `launcherPath` is the running
// launcher's path relative to the root (UTF-8), empty when it lies elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "release/ignore_rules.h"

namespace dl {

// What the extraneous-file sweep never returns: the manifest's own exclusions,
// the launcher's data folder, unfinished downloads, moved-aside files,
// Server.ini and Option.ini at the root, the root's Hata folder and the
// launcher itself (only at its own place below the root).
IgnoreRules SweepRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath);

// The sweep's built-in patterns (all but the launcher's own path) in the
// manifest's "ignore" language, a leading '/' for those matched from the root
// only: what the publisher tells the operator the sweep keeps.
std::vector<std::string> SweepBuiltInKeeps();

// What the manifest's "remove" list may not delete: its exclusions, the
// launcher's data folder, the settings files at the root and the launcher.
IgnoreRules RemoveProtectionRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath);

}  // namespace dl
