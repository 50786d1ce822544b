/*
 * Works out the window's single display factor and its pixel size. The test-screen scale overrides
 * everything; otherwise DPI times theme scale is shrunk to fit the work area and then floored.
 */
#include "ui/window_scale.h"

#include <algorithm>
#include <cmath>

namespace dl {

float EffectiveScale(float dpiFactor, const Theme& theme, const WorkArea& workArea, float testScale) {
  if (testScale > 0.1f) return testScale;
  float scale = dpiFactor * theme.scale;
  if (workArea.known) {
    // A little room around the window, for the taskbar's edge and the shadow.
    const float w = static_cast<float>(workArea.width) * 0.96f;
    const float h = static_cast<float>(workArea.height) * 0.96f;
    if (w > 100 && h > 100)
      scale = std::min({scale, w / static_cast<float>(theme.width), h / static_cast<float>(theme.height)});
  }
  // The floor is applied after the fit. For example, a 720 × 420 theme in a 120 × 110 area fits at
  // 0.16, which this line raises to 0.2.
  return std::max(scale, 0.2f);
}

PixelSize WindowPixelSize(const Theme& theme, float scale) {
  return {static_cast<int32_t>(std::lround(static_cast<double>(theme.width) * scale)),
          static_cast<int32_t>(std::lround(static_cast<double>(theme.height) * scale))};
}

}  // namespace dl
