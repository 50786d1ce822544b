// The two exclusion rule sets of a sync run. `launcherPath` is the running
// launcher's path relative to the root (UTF-8), empty when it lies elsewhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "update/ignore_rules.h"

namespace dl {

// What the extraneous-file sweep never returns: the manifest's own exclusions,
// the launcher's data folder, unfinished downloads, moved-aside files and the
// launcher itself (only at its own place below the root).
IgnoreRules SweepRules(const std::vector<std::string>& manifestIgnore, std::string_view launcherPath);

// What the manifest's "remove" list may not delete: its exclusions, the
// launcher's data folder, the settings files at the root and the launcher.
IgnoreRules RemoveProtectionRules(const std::vector<std::string>& manifestIgnore,
                                  std::string_view launcherPath);

}  // namespace dl
