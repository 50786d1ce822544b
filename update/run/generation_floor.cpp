#include "update/run/generation_floor.h"

#include "update/run/manifest_freshness.h"

#ifndef DL_GENERATION_FLOOR
#error "the build must define DL_GENERATION_FLOOR (a time as YYYY-MM-DDTHH:MM:SSZ)"
#endif

namespace dl {

std::string_view BuiltInGenerationFloor() { return DL_GENERATION_FLOOR; }

std::string_view GenerationFloorFor(std::string_view storedAccepted) {
  return IsNewerThanAccepted(BuiltInGenerationFloor(), storedAccepted) ? BuiltInGenerationFloor() : storedAccepted;
}

}  // namespace dl
