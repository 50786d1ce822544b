// The default theme as the built executable carries it: every file of
// resources/theme as its resource, byte for byte, decodable, and loadable as
// the theme of an installation that has no theme files.
#include "ui/embedded_theme.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "ui/default_theme_files_test.h"
#include "ui/gdiplus_session.h"
#include "ui/theme_loader.h"

namespace dl {

void ExpectDefaultThemeLayoutForTest(const Theme& theme, const std::map<std::string, std::string>& links);

namespace {

// The link buttons this build carries: those whose address setting is not empty.
std::map<std::string, std::string> BuiltLinks() {
  std::map<std::string, std::string> links;
  const std::pair<const char*, const char*> settings[] = {{"BTNPORTAL", DL_LINK_PORTAL},
                                                          {"BTNTOPLULUK", DL_LINK_TOPLULUK},
                                                          {"BTNVIDEO", DL_LINK_VIDEO},
                                                          {"BTNKRONIK", DL_LINK_KRONIK}};
  for (const auto& [section, address] : settings)
    if (*address != '\0') links[section] = address;
  return links;
}

TEST(EmbeddedTheme, EveryFileIsInTheExecutableByteForByte) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  for (const DefaultThemeFile& file : DefaultThemeFiles()) {
    std::string embedded, source;
    ASSERT_TRUE(LoadEmbeddedThemeFile(file.name, embedded)) << file.name;
    // The text is the build's copy, with the link addresses filled in.
    const std::wstring path = file.name == std::string_view("Theme.ini")
                                  ? ToUtf16(std::string(DL_BINARY_DIR) + "/generated/default_theme/Theme.ini")
                                  : DefaultThemeSourcePath(file.name);
    ASSERT_TRUE(ReadWholeFile(path, source)) << file.name;
    EXPECT_TRUE(embedded == source) << file.name;
    if (file.width == 0) continue;
    const ThemeImage image = DecodeThemeImage(embedded);
    ASSERT_FALSE(image.empty()) << file.name;
    EXPECT_EQ(image.width(), file.width) << file.name;
    EXPECT_EQ(image.height(), file.height) << file.name;
  }
}

TEST(EmbeddedTheme, UnknownNamesGiveNothing) {
  std::string bytes = "stale";
  EXPECT_FALSE(LoadEmbeddedThemeFile("yok.png", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(LoadEmbeddedThemeFile("", bytes));
}

TEST(EmbeddedTheme, InstallationWithoutThemeFilesGetsTheWholeDefaultTheme) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  TempFolder root;
  const Theme theme = LoadTheme(root.Join("Launcher/Theme.ini"), root.path());
  ExpectDefaultThemeLayoutForTest(theme, BuiltLinks());
  // Real pixels: the background is opaque in the middle of the scene.
  ASSERT_FALSE(theme.background.empty());
  EXPECT_EQ(theme.background.pixels()[500 * 1600 + 800] >> 24, 0xFFu);
}

TEST(EmbeddedTheme, APictureOnDiskOverridesItsEmbeddedCopy) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  TempFolder root;
  std::string small;
  ASSERT_TRUE(LoadEmbeddedThemeFile("th-x.png", small));
  ASSERT_TRUE(WriteFileAtomic(root.Join("Launcher/th-arka.png"), small.data(), small.size()));
  const Theme theme = LoadTheme(L"", root.path());
  EXPECT_EQ(theme.background.width(), 30);
  EXPECT_EQ(theme.buttons.size(), 5u + BuiltLinks().size());
}

}  // namespace
}  // namespace dl
