/*
 * Tests RenderScene on Windows by drawing into a Canvas. The canvas is prefilled with a sentinel
 * colour, so clearing and transparency show, and the tests compare colours at chosen points. A
 * fixture keeps GDI+ running for each test. The cases cover the built-in fallback frame, the
 * choice of button pictures, progress cropping and clamping, and news hit rectangles. They also
 * cover the default theme at two scales and text size against the art at any screen DPI.
 */
#include "ui/scene_drawing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/embedded_theme.h"
#include "ui/gdiplus_session.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

// An image source that finds no embedded file, so the theme has no pictures and the built-in
// drawing is used.
bool NoEmbeddedFiles(std::string_view, std::string& bytes) {
  bytes.clear();
  return false;
}

// A uniform opaque or transparent picture, for exact colour checks.
ThemeImage Solid(int32_t width, int32_t height, uint32_t color) {
  return ThemeImage::FromPixels(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, color));
}

struct Canvas {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  // The sentinel fill shows whether RenderScene really cleared and drew every pixel it should.
  Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xDEADBEEF) {}
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Shifts 24, 16, 8 and 0 select alpha, red, green and blue of an ARGB value.
int Channel(uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

// Colours compared at chosen points, with room for smoothing and rounding.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what) {
  for (int shift : {24, 16, 8, 0})
    EXPECT_LE(std::abs(Channel(actual, shift) - Channel(expected, shift)), tolerance)
        << what << std::hex << ": got 0x" << actual << ", want about 0x" << expected;
}

class SceneDrawingTest : public ::testing::Test {
 protected:
  // A failed GDI+ start fails the test here, and its body is not run.
  void SetUp() override { ASSERT_TRUE(gdiplus_.ok()); }
  GdiplusSession gdiplus_;
};

// Without pictures, the theme comes out 720 wide with the built-in frame, track, fill and buttons.
// Half progress fills the left of the bar with orange and leaves the right dark.
TEST_F(SceneDrawingTest, ThemeWithoutPicturesDrawsTheBuiltInFrameBarAndButtons) {
  ThemeImageSource source;
  source.embedded = NoEmbeddedFiles;
  TempFolder root;
  const Theme theme = LoadTheme(L"", root.path(), source);
  ASSERT_EQ(theme.width, 720);
  ViewState view;
  view.state = WindowState::Busy;
  view.progress = 0.5;
  Canvas canvas(720, 420);
  ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
  EXPECT_EQ(canvas.at(0, 0) >> 24, 0u) << "outside the rounded corner";
  ExpectNear(canvas.at(360, 2), 0xFF221E2C, 6, "frame gradient at the top");
  ExpectNear(canvas.at(360, 415), 0xFF0C0C12, 6, "frame gradient at the bottom");
  const uint32_t fill = canvas.at(100, 339);
  EXPECT_GT(Channel(fill, 16), 0xC0) << std::hex << fill;  // orange fill
  const uint32_t empty = canvas.at(600, 339);
  EXPECT_LT(Channel(empty, 16), 0x30) << std::hex << empty;  // dark track
  // Busy: the start button is disabled, drawn grey.
  const uint32_t start = canvas.at(600, 374);
  // Grey means red and blue are within 6 of each other.
  EXPECT_NEAR(Channel(start, 16), Channel(start, 0), 6) << std::hex << start;

  view.state = WindowState::Ready;
  view.startEnabled = true;
  ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
  const uint32_t purple = canvas.at(600, 374);
  // The enabled built-in button is purple: blue over red over green.
  EXPECT_GT(Channel(purple, 0), Channel(purple, 16)) << std::hex << purple;
  EXPECT_GT(Channel(purple, 16), Channel(purple, 8)) << std::hex << purple;
}

// With only a normal picture, the other looks come from brightness changes: +0.1 adds about 0x19
// per channel and −0.12 takes about 0x1F, so 0x3080C0 becomes 0x1161A1. Once every picture exists,
// each state shows its own picture exactly.
TEST_F(SceneDrawingTest, ButtonPicturesFollowStateHoverAndPress) {
  Theme theme;
  theme.width = 40;
  theme.height = 20;
  theme.background = Solid(40, 20, 0xFF000000);
  ThemeButton button;
  button.action = ButtonAction::Link;
  button.cx = 20;
  button.cy = 10;
  button.images[0] = Solid(20, 10, 0xFF3080C0);
  theme.buttons.push_back(button);
  const struct {
    bool enabled;
    int hover, pressed;
    uint32_t expected;
    const char* what;
  } cases[] = {
      {true, -1, -1, 0xFF3080C0, "normal"},
      {true, -1, 0, 0xFF3080C0, "pressed elsewhere looks normal"},
      {true, 0, -1, 0xFF4999D9, "hover without BMP2 is brighter by 0.1"},
      {true, 0, 0, 0xFF1161A1, "pressed without BMP3 is darker by 0.12"},
      {false, -1, -1, 0xFF383838, "disabled without BMP4: grey, darker by 0.22"},
  };
  for (const auto& c : cases) {
    theme.buttons[0].enabled = c.enabled;
    ViewState view;
    view.hoverButton = c.hover;
    view.pressedButton = c.pressed;
    Canvas canvas(40, 20);
    ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
    ExpectNear(canvas.at(10, 5), c.expected, 4, c.what);
    // Outside the button the black background must show unchanged.
    EXPECT_EQ(canvas.at(30, 15), 0xFF000000u) << c.what;
  }
  theme.buttons[0].images[1] = Solid(20, 10, 0xFF00FF00);
  theme.buttons[0].images[2] = Solid(20, 10, 0xFFFF0000);
  theme.buttons[0].images[3] = Solid(20, 10, 0xFF0000FF);
  const struct {
    bool enabled;
    int hover, pressed;
    uint32_t expected;
  } pictures[] = {{true, 0, -1, 0xFF00FF00}, {true, 0, 0, 0xFFFF0000}, {false, 0, 0, 0xFF0000FF}};
  for (const auto& c : pictures) {
    theme.buttons[0].enabled = c.enabled;
    ViewState view;
    view.hoverButton = c.hover;
    view.pressedButton = c.pressed;
    Canvas canvas(40, 20);
    ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
    EXPECT_EQ(canvas.at(10, 5), c.expected);
  }
}

// The fill is cropped at the fraction: at 0.5, x 45 is filled and x 95 still shows the track.
// Out-of-range fractions are clamped.
TEST_F(SceneDrawingTest, ProgressFillIsCroppedToTheFractionAndClamped) {
  Theme theme;
  theme.width = 100;
  theme.height = 10;
  theme.hasProgressBar = true;
  theme.progressRect = {0, 0, 100, 10};
  theme.progressFillRect = {0, 0, 100, 10};
  theme.progressTrack = Solid(100, 10, 0xFF101010);
  theme.progressFill = Solid(100, 10, 0xFFF0A020);
  const struct {
    double progress;
    uint32_t at5, at45, at95;
  } cases[] = {
      {0.0, 0xFF101010, 0xFF101010, 0xFF101010},
      {0.5, 0xFFF0A020, 0xFFF0A020, 0xFF101010},
      {1.7, 0xFFF0A020, 0xFFF0A020, 0xFFF0A020},
      {-1.0, 0xFF101010, 0xFF101010, 0xFF101010},
  };
  for (const auto& c : cases) {
    ViewState view;
    view.progress = c.progress;
    Canvas canvas(100, 10);
    ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
    ExpectNear(canvas.at(5, 5), c.at5, 3, "left");
    ExpectNear(canvas.at(45, 5), c.at45, 3, "middle");
    ExpectNear(canvas.at(95, 5), c.at95, 3, "right");
  }
}

TEST_F(SceneDrawingTest, NewsLinesThatDoNotFitKeepTheirEarlierHitRectangle) {
  Theme theme;
  theme.width = 200;
  theme.height = 100;
  theme.background = Solid(200, 100, 0);  // transparent, instead of the built-in frame
  theme.newsEnabled = true;
  theme.newsRect = {0, 0, 200, 60};
  theme.newsFont.size = 10;  // lines of 19 units from y = 6: two fit in 60
  ViewState view;
  view.news = {{L"Bak\u0131m", L"", {}}, {L"Etkinlik", L"https://haber.example/", {}}, {L"\u00dc\u00e7", L"", {}}};
  // A marker value that only survives if the third line is never laid out.
  view.news[2].hitRect[0] = 77;
  Canvas canvas(200, 100);
  ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
  EXPECT_FLOAT_EQ(view.news[0].hitRect[0], 8);
  EXPECT_FLOAT_EQ(view.news[0].hitRect[1], 6);
  // Lines are inset 8 units on each side: 200 − 16 = 184.
  EXPECT_FLOAT_EQ(view.news[0].hitRect[2], 184);
  EXPECT_FLOAT_EQ(view.news[0].hitRect[3], 19);
  // The second line starts one line height lower: 6 + 19.
  EXPECT_FLOAT_EQ(view.news[1].hitRect[1], 25);
  EXPECT_FLOAT_EQ(view.news[2].hitRect[0], 77);
  // Above the first line only the panel's backing lies, so its alpha is what the test sees.
  EXPECT_EQ(canvas.at(100, 3) >> 24, 110u) << "the panel's black backing";
}

// The default theme must load without warnings. At full size, the hovered start button shows its
// hover picture pixel for pixel. At half size, the 945-unit height needs 473 rows, and the centre
// stays opaque while the corner stays clear.
TEST_F(SceneDrawingTest, DefaultThemeDrawsItsPicturesAtDesignSizeAndScaled) {
  TempFolder root;
  const Theme theme = LoadTheme(L"", root.path());
  ASSERT_TRUE(theme.warnings.empty());
  ViewState view;
  view.state = WindowState::Ready;
  view.startEnabled = true;
  view.hoverButton = 0;  // BTNSTART
  view.status = L"Oyun g\u00fcncel; b\u00fct\u00fcn dosyalar do\u011fru.";
  view.progress = 1.0;
  Canvas canvas(1600, 945);
  ASSERT_TRUE(RenderScene(theme, view, 1.0f, canvas.pixels.data(), canvas.width, canvas.height));
  EXPECT_EQ(canvas.at(2, 2) >> 24, 0u) << "outside the window's outline";
  EXPECT_EQ(canvas.at(800, 400) >> 24, 255u);
  const ThemeImage& hover = theme.buttons[0].images[1];
  EXPECT_EQ(canvas.at(553 + 247, 772 + 30), hover.pixels()[30 * hover.width() + 247]);

  Canvas half(800, 473);
  ASSERT_TRUE(RenderScene(theme, view, 0.5f, half.pixels.data(), half.width, half.height));
  EXPECT_EQ(half.at(400, 200) >> 24, 255u);
  EXPECT_EQ(half.at(1, 1) >> 24, 0u);
}

// Rows of `canvas` inside (x, y, w, h) holding near-white ink: first and last.
std::pair<int, int> WhiteRows(const Canvas& canvas, int x, int y, int w, int h) {
  std::pair<int, int> rows{-1, -1};
  for (int row = y; row < y + h; ++row)
    for (int col = x; col < x + w; ++col) {
      const uint32_t p = canvas.at(col, row);
      if (Channel(p, 16) < 200 || Channel(p, 8) < 200 || Channel(p, 0) < 200) continue;
      if (rows.first < 0) rows.first = row;
      rows.second = row;
      break;
    }
  return rows;
}

// A point is 96/72 of the design's pixels on every screen: the window's scale
// already holds the screen's DPI, so text that followed the DPI again would
// outgrow the art on a screen at 150 % (run again in the 144-DPI prefix).
TEST_F(SceneDrawingTest, TextKeepsItsSizeToTheArtAtAnyScreenDpi) {
  Theme theme;
  theme.width = 400;
  theme.height = 200;
  theme.detailBar.present = true;
  theme.detailBar.x = 10;
  theme.detailBar.y = 40;
  theme.detailBar.cx = 380;
  theme.detailBar.cy = 100;
  theme.detailBar.font.face = L"Segoe UI";
  theme.detailBar.font.size = 30;
  theme.detailBar.font.color = 0xFFFFFFFF;
  theme.detailBar.font.align = 0;
  ViewState view;
  view.detail = L"HHHH";
  for (const float scale : {1.0f, 1.5f}) {
    Canvas canvas(static_cast<int32_t>(400 * scale), static_cast<int32_t>(200 * scale));
    ASSERT_TRUE(RenderScene(theme, view, scale, canvas.pixels.data(), canvas.width, canvas.height));
    const auto [first, last] =
        WhiteRows(canvas, 0, static_cast<int>(40 * scale), canvas.width, static_cast<int>(100 * scale));
    ASSERT_GE(first, 0) << "no text at " << scale;
    // A capital is about 0.73 em high; 30 points are 40 design pixels.
    const float capital = static_cast<float>(last - first + 1) / scale;
    EXPECT_GT(capital, 40 * 0.62f) << "at scale " << scale;
    EXPECT_LT(capital, 40 * 0.84f) << "at scale " << scale;
  }
}

}  // namespace
}  // namespace dl
