// The oldest manifest generation time this build accepts, fixed at build time
// (DL_GENERATION_FLOOR, "YYYY-MM-DDTHH:MM:SSZ"). A fresh installation, or one
// whose data folder was lost, has no stored time to refuse an old release by;
// this floor stands in for it, so a replayed manifest signed before the build
// (an old launcher included) is never installed. Constant data; thread-safe.
#pragma once

#include <string_view>

namespace dl {

// The build's floor; the configuration checks its form.
std::string_view BuiltInGenerationFloor();

// The later of the stored time and the build's floor: what a manifest is
// judged against (a missing or unreadable stored time counts as none).
std::string_view GenerationFloorFor(std::string_view storedAccepted);

}  // namespace dl
