/*
 * Windows-only checks that RenderPreview writes a real PNG. Each test decodes the file and
 * inspects its pixels against the default theme, or checks the error and warning texts. `LightInk`
 * finds where light text was drawn inside a box. That lets the scale test check that the status
 * and detail lines stay single and inside their boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "ui/gdiplus_session.h"
#include "ui/image_decoder.h"
#include "ui/preview.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

// The theme file named here is not written, so the render relies on the theme the loader falls
// back to, 1600 × 945. The hover section is given in lower case, and the "stale" error text must
// come back empty after a warning-free success.
TEST(RenderPreview, FailedStateShowsTheHoveredRetryButtonInPlaceOfStart) {
  TempFolder root;
  const std::wstring output = root.Join("onizleme.png");
  std::wstring error = L"stale";
  ASSERT_TRUE(RenderPreview(root.Join("Launcher/Theme.ini"), root.path(), L"hata", "btnretry", output, error));
  EXPECT_EQ(error, L"");

  GdiplusSession gdiplus;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(output, bytes));
  const ThemeImage picture = DecodeThemeImage(bytes);
  ASSERT_EQ(picture.width(), 1600);
  ASSERT_EQ(picture.height(), 945);
  // The same fallback theme is loaded again to learn where the retry button lies and which hover
  // picture it has.
  const Theme theme = LoadTheme(L"", root.path());
  const int32_t index = FindButtonBySection(theme, "BTNRETRY");
  ASSERT_GE(index, 0);
  const ThemeButton& retry = theme.buttons[static_cast<size_t>(index)];
  const ThemeImage& hover = retry.images[1];
  // Above the caption, the picture shows through unchanged.
  const int middle = hover.width() / 2;
  // Thirty rows into the button at its horizontal middle, the preview pixel must equal the hover
  // picture's pixel exactly, proving the hovered picture was drawn unscaled in the failed state.
  EXPECT_EQ(picture.pixels()[(retry.y + 30) * 1600 + retry.x + middle], hover.pixels()[30 * hover.width() + middle]);
  // The corner at (2, 2) lies outside the window's outline and stays fully transparent.
  EXPECT_EQ(picture.pixels()[2 * 1600 + 2] >> 24, 0u);
}

// Where a box's text shows its light fill (the outline is dark, the bar and
// the panel behind it darker still), at `scale`: first and last row, first and
// last column, each -1 when there is none. Columns are searched 80 units
// beyond the box on either side, so text spilling out of it is seen.
struct Ink {
  // Pixel coordinates in the rendered picture, not design units.
  int top = -1, bottom = -1, left = -1, right = -1;
};
// A pixel counts as light when red ≥ 230, green ≥ 215 and blue ≥ 180. Any single light pixel
// widens left and right. A row only counts for top and bottom when it holds at least two, so stray
// pixels do not make a line look taller. Columns are clamped to the picture, while rows are not,
// so the box must lie inside it. Example: box x 100, cx 200 at scale 1.5 gives columns 30 to 569.
Ink LightInk(const ThemeImage& picture, const ThemeRect& box, float scale) {
  Ink ink;
  const int y0 = static_cast<int>(box.y * scale), y1 = static_cast<int>((box.y + box.cy) * scale);
  const int x0 = std::max(0, static_cast<int>((box.x - 80) * scale));
  const int x1 = std::min(picture.width(), static_cast<int>((box.x + box.cx + 80) * scale));
  for (int y = y0; y < y1; ++y) {
    int light = 0;
    for (int x = x0; x < x1; ++x) {
      const uint32_t p = picture.pixels()[static_cast<size_t>(y) * picture.width() + x];
      if (((p >> 16) & 0xFF) < 230 || ((p >> 8) & 0xFF) < 215 || (p & 0xFF) < 180) continue;
      ++light;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
    }
    if (light < 2) continue;
    if (ink.top < 0) ink.top = y;
    ink.bottom = y;
  }
  return ink;
}

// A failed read is only reported, not fatal, so decoding still runs, on empty bytes.
ThemeImage ReadPicture(const std::wstring& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes));
  return DecodeThemeImage(bytes);
}

// Each case renders one state at one scale and checks the status box and, when the sample has one,
// the detail bar.
TEST(RenderPreview, StatusAndDetailStayOnOneLineInsideTheirBoxesAtEveryScale) {
  const struct {
    const wchar_t* state;
    float scale;
    bool detail;  // the sample has a detail line
  } cases[] = {
      {L"hazir", 1.0f, true},   {L"hata", 1.0f, false},       {L"indiriliyor", 1.0f, true},
      {L"hata", 1.5f, false},   {L"indiriliyor", 1.5f, true}, {L"cevrimdisi", 1.5f, true},
      {L"tariyor", 0.6f, true}, {L"cevrimdisi", 0.6f, true},
  };
  GdiplusSession gdiplus;
  TempFolder root;
  const Theme theme = LoadTheme(L"", root.path());
  ASSERT_TRUE(theme.progressText);
  ASSERT_TRUE(theme.detailBar.present);
  const ThemeRect detailBox{theme.detailBar.x, theme.detailBar.y, theme.detailBar.cx, theme.detailBar.cy};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.state) << " at " << c.scale);
    const std::wstring output = root.Join("p.png");
    std::wstring error;
    ASSERT_TRUE(RenderPreview(L"", root.path(), c.state, "", output, error, c.scale));
    const ThemeImage picture = ReadPicture(output);
    // Expected width is rounded to the nearest pixel, e.g. 1600 × 0.6 = 960.
    ASSERT_EQ(picture.width(), static_cast<int>(1600 * c.scale + 0.5f));
    for (const auto& [box, what, present] :
         {std::tuple{theme.progressTextRect, "status", true}, std::tuple{detailBox, "detail", c.detail}}) {
      const Ink ink = LightInk(picture, box, c.scale);
      if (!present) {
        EXPECT_LT(ink.top, 0) << what;
        continue;
      }
      ASSERT_GE(ink.top, 0) << what << ": no text drawn";
      // One line of its own size: neither two lines nor a smaller font.
      const float points = box.y == detailBox.y ? theme.detailBar.font.size : theme.progressFont.size;
      // The ink height is converted back to design units. For a 10-point font it must lie between
      // 6 and 18 units: one line, not two and not shrunk.
      const float height = static_cast<float>(ink.bottom - ink.top + 1) / c.scale;
      EXPECT_GE(height, points * 0.6f) << what;
      EXPECT_LE(height, points * 1.8f) << what;
      // One pixel of slack on each side allows for rounding the scaled box edges.
      EXPECT_GE(ink.left, static_cast<int>(box.x * c.scale) - 1) << what;
      EXPECT_LE(ink.right, static_cast<int>((box.x + box.cx) * c.scale) + 1) << what;
    }
  }
}

// A theme naming an absent background picture still renders, and the warning is reported in
// `errorText` with a true result.
TEST(RenderPreview, WarningsAreReportedButThePreviewIsWritten) {
  TempFolder root;
  const std::string theme = "[LAUNCHER]\r\nWindowSizeX=300\r\nWindowSizeY=200\r\nBackgroundBMP=yok.png\r\n";
  ASSERT_TRUE(WriteFileAtomic(root.Join("Launcher/Theme.ini"), theme.data(), theme.size()));
  std::wstring error;
  EXPECT_TRUE(RenderPreview(root.Join("Launcher/Theme.ini"), root.path(), L"", "", root.Join("p.png"), error));
  EXPECT_EQ(error, L"tema uyar\u0131lar\u0131: resim yok: yok.png\n");
  EXPECT_TRUE(StatFile(root.Join("p.png")).exists);
}

// The output folder does not exist, so saving fails, and the error text ends with the full output
// path.
TEST(RenderPreview, UnwritableOutputFails) {
  TempFolder root;
  const std::wstring output = root.Join("yok/klasor/p.png");
  std::wstring error;
  EXPECT_FALSE(RenderPreview(L"", root.path(), L"hazir", "", output, error));
  EXPECT_EQ(error, L"PNG yaz\u0131lamad\u0131: " + output);
}

}  // namespace
}  // namespace dl
