#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "base/files.h"
#include "tests/support/temp_folder.h"
#include "ui/gdiplus_session.h"
#include "ui/image_decoder.h"
#include "ui/preview.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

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
  const Theme theme = LoadTheme(L"", root.path());
  const ThemeButton& retry = theme.buttons[5];
  ASSERT_EQ(retry.section, "BTNRETRY");
  const ThemeImage& hover = retry.images[1];
  // Above the caption, the picture shows through unchanged.
  EXPECT_EQ(picture.pixels()[(retry.y + 30) * 1600 + retry.x + 268], hover.pixels()[30 * hover.width() + 268]);
  EXPECT_EQ(picture.pixels()[2 * 1600 + 2] >> 24, 0u);
}

// Rows of the progress text box holding the text's light fill (its outline is
// dark, the bar behind it darker still): first and last, or -1 when none.
std::pair<int, int> TextRows(const ThemeImage& picture, const ThemeRect& box) {
  std::pair<int, int> rows{-1, -1};
  for (int y = box.y; y < box.y + box.cy; ++y) {
    int light = 0;
    for (int x = box.x; x < box.x + box.cx; ++x) {
      const uint32_t p = picture.pixels()[static_cast<size_t>(y) * picture.width() + x];
      light += ((p >> 16) & 0xFF) >= 230 && ((p >> 8) & 0xFF) >= 215 && (p & 0xFF) >= 180;
    }
    if (light < 2) continue;
    if (rows.first < 0) rows.first = y;
    rows.second = y;
  }
  return rows;
}

TEST(RenderPreview, LongStatusWrapsOntoASecondLineInsideTheBar) {
  const struct {
    const wchar_t* state;
    const char* file;
    int minHeight, maxHeight;  // of the text's ink, in pixels
  } cases[] = {
      {L"hazir", "hazir.png", 8, 21},  // one line of 12 points
      {L"hata", "hata.png", 22, 39},    // two lines of 9.5 points
  };
  GdiplusSession gdiplus;
  TempFolder root;
  const Theme theme = LoadTheme(L"", root.path());
  ASSERT_TRUE(theme.progressText);
  for (const auto& c : cases) {
    const std::wstring output = root.Join(c.file);
    std::wstring error;
    ASSERT_TRUE(RenderPreview(L"", root.path(), c.state, "", output, error));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(output, bytes));
    const ThemeImage picture = DecodeThemeImage(bytes);
    ASSERT_EQ(picture.width(), 1600);
    const auto [first, last] = TextRows(picture, theme.progressTextRect);
    SCOPED_TRACE(c.file);
    ASSERT_GE(first, 0) << "no text drawn";
    const int height = last - first + 1;
    const int box = theme.progressTextRect.y;
    EXPECT_GE(height, c.minHeight) << "rows " << first - box << " to " << last - box;
    EXPECT_LE(height, c.maxHeight) << "rows " << first - box << " to " << last - box;
    // Centred: as much room above the ink as below, give or take the marks.
    const int above = first - box, below = box + theme.progressTextRect.cy - 1 - last;
    EXPECT_LE(std::abs(above - below), 8) << above << " rows above, " << below << " below";
  }
}

TEST(RenderPreview, WarningsAreReportedButThePreviewIsWritten) {
  TempFolder root;
  const std::string theme = "[LAUNCHER]\r\nWindowSizeX=300\r\nWindowSizeY=200\r\nBackgroundBMP=yok.png\r\n";
  ASSERT_TRUE(WriteFileAtomic(root.Join("Launcher/Theme.ini"), theme.data(), theme.size()));
  std::wstring error;
  EXPECT_TRUE(RenderPreview(root.Join("Launcher/Theme.ini"), root.path(), L"", "", root.Join("p.png"), error));
  EXPECT_EQ(error, L"tema uyar\u0131lar\u0131: resim yok: yok.png\n");
  EXPECT_TRUE(StatFile(root.Join("p.png")).exists);
}

TEST(RenderPreview, UnwritableOutputFails) {
  TempFolder root;
  const std::wstring output = root.Join("yok/klasor/p.png");
  std::wstring error;
  EXPECT_FALSE(RenderPreview(L"", root.path(), L"hazir", "", output, error));
  EXPECT_EQ(error, L"PNG yaz\u0131lamad\u0131: " + output);
}

}  // namespace
}  // namespace dl
