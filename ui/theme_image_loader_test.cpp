/*
 * Tests the picture lookup against a temporary folder and embedded files that each test fills
 * through FakeEmbedded(), so the order of tries, the refusals and the warning lines can be
 * followed on any platform. Each Lookup parses a one-key theme and resolves it with a theme folder
 * named skins.
 */
#include "ui/theme_image_loader.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "ui/fake_theme_source_test.h"

namespace dl {
namespace {

class ThemeImageLoaderTest : public ::testing::Test {
 protected:
  void Write(std::string_view relativePath, std::string_view content) {
    ASSERT_TRUE(WriteFileAtomic(folder_.Join(relativePath), content.data(), content.size()));
  }

  // The picture `value` names, looked up from a theme at skins/Theme.ini.
  ThemeImage Lookup(const std::string& value) {
    // A fresh IniFile each call, so earlier values do not linger.
    ini_ = IniFile();
    ini_.Parse("[S]\nK=" + value + "\n");
    const ThemeImageContext context{ini_, folder_.path(), folder_.Join("skins"), warnings_, FakeSource()};
    return LoadThemeImage("S", "K", context);
  }

  TempFolder folder_;
  FakeEmbeddedFiles embedded_;
  IniFile ini_;
  std::wstring warnings_;
};

// Files are added from the last try to the first, so each new file must win over the one before:
// skins/a.png (3), then skins/img/a.png (2), then the root's img/a.png (1), reached through a
// backslash value.
TEST_F(ThemeImageLoaderTest, RootThenThemeFolderThenThemeFolderWithTheFileNameAlone) {
  Write("skins/a.png", FakePicture(3, 3));
  EXPECT_EQ(Lookup("img/a.png").width(), 3);
  Write("skins/img/a.png", FakePicture(2, 2));
  EXPECT_EQ(Lookup("img/a.png").width(), 2);
  Write("img/a.png", FakePicture(1, 1));
  EXPECT_EQ(Lookup("img\\a.png").width(), 1);
  EXPECT_EQ(ResolveThemeImagePath("img/a.png", folder_.path(), folder_.Join("skins")), folder_.Join("img/a.png"));
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ThemeImageLoaderTest, ResolveRefusesPathsOutsideTheRootAndBlankValues) {
  Write("a.png", FakePicture(1, 1));
  Write("skins/b.png", FakePicture(1, 1));
  const std::wstring skins = folder_.Join("skins");
  EXPECT_EQ(ResolveThemeImagePath("  a.png\t", folder_.path(), skins), folder_.Join("a.png"));
  EXPECT_EQ(ResolveThemeImagePath("b.png", folder_.path(), skins), folder_.Join("skins/b.png"));
  // Without a theme folder neither theme-folder try is made.
  EXPECT_EQ(ResolveThemeImagePath("b.png", folder_.path(), L""), L"");
  EXPECT_EQ(ResolveThemeImagePath("   ", folder_.path(), skins), L"");
  // A value climbing above the root, or an absolute path, is refused before any file is checked.
  EXPECT_EQ(ResolveThemeImagePath("../a.png", skins, skins), L"");
  EXPECT_EQ(ResolveThemeImagePath(ToUtf8(folder_.Join("a.png")), folder_.path(), skins), L"");
  // A path with folders is tried by its file name alone beside the theme too.
  EXPECT_EQ(ResolveThemeImagePath("x/y/b.png", folder_.path(), skins), folder_.Join("skins/b.png"));
}

TEST_F(ThemeImageLoaderTest, MissingFileFallsBackToTheEmbeddedPictureSilently) {
  FakeEmbedded()["th-arka.png"] = FakePicture(16, 9);
  EXPECT_EQ(Lookup("Launcher\\th-arka.png").width(), 16);
  // "./" is normalized away, so both values name th-arka.png.
  EXPECT_EQ(Lookup("Launcher/./th-arka.png").width(), 16);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ThemeImageLoaderTest, FilesThatAreNoPicturesFallBackToTheEmbeddedCopy) {
  FakeEmbedded()["x.png"] = FakePicture(5, 5);
  FakeEmbedded()["bos.png"] = FakePicture(6, 6);
  FakeEmbedded()["klasor.png"] = FakePicture(7, 7);
  Write("x.png", "not a picture");
  Write("bos.png", "");
  Write("klasor.png/icinde", "");
  // Content that is no picture, an empty file and a folder all fall through to the embedded copy.
  EXPECT_EQ(Lookup("x.png").width(), 5);
  EXPECT_EQ(Lookup("bos.png").width(), 6);
  EXPECT_EQ(Lookup("klasor.png").width(), 7);
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(ThemeImageLoaderTest, PicturesNobodyHasAddOneWarningLineEach) {
  FakeEmbedded()["a.png"] = "not a picture";
  // The absolute value is looked up embedded under its whole text and misses; "yok/a.png" finds an
  // embedded a.png that does not decode; the blank value warns nothing.
  EXPECT_TRUE(Lookup("C:\\pics\\a.png").empty());
  EXPECT_TRUE(Lookup("yok/a.png").empty());
  EXPECT_TRUE(Lookup("").empty());
  EXPECT_EQ(warnings_, L"resim yok: C:\\pics\\a.png\nresim yok: yok/a.png\n");
}

TEST_F(ThemeImageLoaderTest, RefusedPathsSearchTheEmbeddedFilesUnderTheWholeText) {
  // Whatever follows the last '/' of a refused value is its name.
  FakeEmbedded()["a.png"] = FakePicture(4, 4);
  EXPECT_EQ(Lookup("../x/a.png").width(), 4);
  EXPECT_TRUE(Lookup("C:\\pics\\a.png").empty());
}

// Each byte of the name maps to one character after "TEMA_": letters are upper-cased, digits kept,
// and anything else, including the dot, a space and each byte of a two-byte UTF-8 letter, becomes
// '_'.
TEST(EmbeddedThemeResourceName, OneCharacterPerByte) {
  const struct {
    const char* file;
    const wchar_t* resource;
  } cases[] = {
      {"Theme.ini", L"TEMA_THEME_INI"},
      {"th-start-hover.png", L"TEMA_TH_START_HOVER_PNG"},
      {"Zz09 x.PNG", L"TEMA_ZZ09_X_PNG"},
      {"a\xC4\x9F.png", L"TEMA_A___PNG"},
      {"", L"TEMA_"},
  };
  for (const auto& c : cases) EXPECT_EQ(EmbeddedThemeResourceName(c.file), c.resource) << c.file;
}

TEST(ThemeImage, RefusesWrongSizesAndSharesPixels) {
  EXPECT_TRUE(ThemeImage::FromPixels(0, 1, {}).empty());
  EXPECT_TRUE(ThemeImage::FromPixels(2, 2, std::vector<uint32_t>(3)).empty());
  // Two pixels for a 2×1 picture; the copy shares the first handle, while a second FromPixels call
  // with equal pixels is another picture.
  const ThemeImage image = ThemeImage::FromPixels(2, 1, {0x80402010u, 0});
  ASSERT_FALSE(image.empty());
  const ThemeImage copy = image;
  EXPECT_TRUE(copy.SameAs(image));
  EXPECT_EQ(copy.pixels(), image.pixels());
  EXPECT_FALSE(copy.SameAs(ThemeImage::FromPixels(2, 1, {0x80402010u, 0})));
  EXPECT_EQ(image.pixels()[0], 0x80402010u);
}

}  // namespace
}  // namespace dl
