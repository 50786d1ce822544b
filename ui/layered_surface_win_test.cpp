/*
 * Tests of the Windows surface with GDI+ started for each test and themes loaded from an empty
 * temporary folder. The first follows the build counter through repeated renders, scale changes, a
 * reload and a dropped cache; the second checks that the full-scene path matches RenderScene pixel
 * for pixel and that a shadow keeps the cache unused.
 */
#include "ui/layered_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/gdiplus_session.h"
#include "ui/scene_drawing.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

// Reports every embedded file as absent, so the theme loads without its own pictures and, as the
// zero build count shows, without a background.
bool NoEmbeddedFiles(std::string_view, std::string& bytes) {
  bytes.clear();
  return false;
}

class LayeredSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  GdiplusSession gdiplus_;
  TempFolder root_;
};

TEST_F(LayeredSurfaceTest, BackgroundIsScaledOnceAndReusedUntilSizeOrThemeChanges) {
  const Theme theme = LoadTheme(L"", root_.path());
  ViewState view = {};
  LayeredSurface surface;
  ASSERT_TRUE(surface.Render(theme, view, 0.5f));
  EXPECT_EQ(surface.width(), 800);
  EXPECT_EQ(surface.height(), 473);  // 472.5 rounded away from zero
  EXPECT_EQ(surface.backgroundBuilds(), 1);
  // Opaque near the middle, yet transparent one pixel in from the corner, so the cached background
  // keeps its alpha.
  EXPECT_EQ(surface.pixels()[200 * 800 + 400] >> 24, 255u);
  EXPECT_EQ(surface.pixels()[1 * 800 + 1] >> 24, 0u);

  // Same theme and scale: the cache is reused and the count stays 1.
  ASSERT_TRUE(surface.Render(theme, view, 0.5f));
  EXPECT_EQ(surface.backgroundBuilds(), 1);
  ASSERT_TRUE(surface.Render(theme, view, 0.4f));
  EXPECT_EQ(surface.width(), 640);
  EXPECT_EQ(surface.backgroundBuilds(), 2);
  // SameAs sees a different picture even at the same size, so the count goes to 3.
  const Theme reloaded = LoadTheme(L"", root_.path());  // new pictures, same size
  ASSERT_TRUE(surface.Render(reloaded, view, 0.4f));
  EXPECT_EQ(surface.backgroundBuilds(), 3);
  surface.DropCachedBackground();
  ASSERT_TRUE(surface.Render(reloaded, view, 0.4f));
  EXPECT_EQ(surface.backgroundBuilds(), 4);

  surface.Release();
  EXPECT_EQ(surface.pixels(), nullptr);
  EXPECT_EQ(surface.width(), 0);
  // Without a surface Present fails before it ever looks at the window handle.
  EXPECT_FALSE(surface.Present(0));
}

TEST_F(LayeredSurfaceTest, WithoutBackgroundOrWithShadowTheWholeSceneIsDrawnEveryTime) {
  ThemeImageSource source;
  source.embedded = NoEmbeddedFiles;
  Theme theme = LoadTheme(L"", root_.path(), source);
  ViewState view;
  view.progress = 0.3;
  LayeredSurface surface;
  ASSERT_TRUE(surface.Render(theme, view, 1.0f));
  EXPECT_EQ(surface.backgroundBuilds(), 0);
  std::vector<uint32_t> direct(static_cast<size_t>(theme.width) * theme.height);
  // Renders the same view straight into a plain buffer to compare against the surface's full-scene
  // path.
  ASSERT_TRUE(RenderScene(theme, view, 1.0f, direct.data(), theme.width, theme.height));
  EXPECT_TRUE(std::equal(direct.begin(), direct.end(), surface.pixels()));

  theme.background = ThemeImage::FromPixels(2, 2, {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030});
  theme.backgroundShadow = ThemeImage::FromPixels(1, 1, {0x80000000});
  // A shadow forces the full draw, so the count stays 0 even though a background is now set.
  ASSERT_TRUE(surface.Render(theme, view, 1.0f));
  EXPECT_EQ(surface.backgroundBuilds(), 0);
  // The 2 × 2 background stretched over the window shows its colour at this point.
  EXPECT_EQ(surface.pixels()[150 * theme.width + 360], 0xFF102030u);
}

}  // namespace
}  // namespace dl
