#include <gtest/gtest.h>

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
