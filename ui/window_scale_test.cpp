/*
 * Runs EffectiveScale and WindowPixelSize over one table that covers DPI, theme scale, the
 * work-area fit, untrusted work areas, the floor, and the test-screen override.
 */
#include "ui/window_scale.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(EffectiveScale, DpiThemeScaleFitAndFloorTable) {
  const struct {
    float dpi, themeScale;
    int32_t themeWidth, themeHeight;
    WorkArea work;
    float testScale;
    float expected;
    int32_t pixelWidth, pixelHeight;
  } cases[] = {
      // 150 % on a 1920 × 1040 work area: the height decides.
      {1.5f, 1.0f, 1600, 945, {true, 1920, 1040}, 0, 998.4f / 945, 1690, 998},
      {1.0f, 0.8f, 1600, 945, {true, 1920, 1040}, 0, 0.8f, 1280, 756},
      {1.0f, 1.0f, 1600, 945, {false, 0, 0}, 0, 1.0f, 1600, 945},
      // A work area of 100 or less is not believed.
      {1.0f, 1.0f, 1600, 945, {true, 100, 5000}, 0, 1.0f, 1600, 945},
      {1.0f, 0.25f, 720, 420, {true, 120, 110}, 0, 0.2f, 144, 84},
      {2.0f, 1.0f, 800, 600, {true, 4000, 4000}, 0.1f, 2.0f, 1600, 1200},
      {2.0f, 1.0f, 800, 600, {true, 400, 300}, 1.25f, 1.25f, 1000, 750},
      {1.0f, 1.0f, 201, 151, {false, 0, 0}, 0.5f, 0.5f, 101, 76},
  };
  for (const auto& c : cases) {
    Theme theme;
    theme.scale = c.themeScale;
    theme.width = c.themeWidth;
    theme.height = c.themeHeight;
    // For the first row, 1040 × 0.96 = 998.4 and 998.4 / 945 ≈ 1.0565, which is below both 1843.2
    // / 1600 and 1.5, so the height decides. The row with testScale 0.1 is not above 0.1, so it
    // falls through to 2.0.
    const float scale = EffectiveScale(c.dpi, theme, c.work, c.testScale);
    EXPECT_NEAR(scale, c.expected, 1e-4) << c.dpi << " " << c.themeWidth << " " << c.work.width;
    const PixelSize size = WindowPixelSize(theme, scale);
    // Halves round away from zero, so 201 × 0.5 = 100.5 gives 101 and 151 × 0.5 = 75.5 gives 76.
    EXPECT_EQ(size.width, c.pixelWidth) << c.dpi << " " << c.themeWidth;
    EXPECT_EQ(size.height, c.pixelHeight) << c.dpi << " " << c.themeWidth;
  }
}

}  // namespace
}  // namespace dl
