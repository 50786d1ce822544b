// The one factor the window shows its theme at: monitor DPI × the theme's own
// Scale, shrunk to fit the monitor's work area, never below 0.2. Pure
// arithmetic; the window asks the system for the DPI and the work area.
#pragma once

#include <cstdint>

#include "ui/theme.h"

namespace dl {

struct WorkArea {
  bool known = false;  // false when the monitor could not be asked
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;  // the top-left corner on the virtual screen
  int32_t top = 0;
};

// `testScale` (the test-screen mode's fixed scale, 0 otherwise) wins
// unchanged when it is greater than 0.1.
float EffectiveScale(float dpiFactor, const Theme& theme, const WorkArea& workArea, float testScale = 0);

struct PixelSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The theme's design size × `scale`, each rounded half away from zero.
PixelSize WindowPixelSize(const Theme& theme, float scale);

}  // namespace dl
