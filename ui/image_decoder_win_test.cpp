#include "ui/image_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/gdiplus_session.h"

namespace dl {
namespace {

// A 2 × 2 RGBA PNG: opaque red, green at alpha 128, blue at alpha 0, white at
// alpha 64.
const std::string kTinyPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52"
    "\x00\x00\x00\x02\x00\x00\x00\x02\x08\x06\x00\x00\x00\x72\xB6\x0D"
    "\x24\x00\x00\x00\x15\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\xF0"
    "\x1F\x08\x1B\x18\xC0\xF4\xFF\xFF\x0E\x00\x3F\x18\x07\xBA\x23\x7F"
    "\x62\xE6\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    78);

TEST(DecodeThemeImage, PngBecomesPremultipliedArgbInItsOwnMemory) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  ThemeImage image;
  {
    std::string bytes = kTinyPng;
    image = DecodeThemeImage(bytes);
    bytes.assign(bytes.size(), '\0');  // the picture keeps no link to its input
  }
  ASSERT_FALSE(image.empty());
  ASSERT_EQ(image.width(), 2);
  ASSERT_EQ(image.height(), 2);
  EXPECT_EQ(image.pixels()[0], 0xFFFF0000u);
  EXPECT_EQ(image.pixels()[1], 0x80008000u);
  EXPECT_EQ(image.pixels()[2] >> 24, 0u);
  EXPECT_EQ(image.pixels()[3], 0x40404040u);
}

TEST(DecodeThemeImage, AnythingButAPictureGivesNothing) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  const std::string cases[] = {
      std::string(),
      std::string("not a picture"),
      kTinyPng.substr(0, 40),  // cut inside the pixel data
      std::string(4096, '\0'),
  };
  for (const std::string& bytes : cases) EXPECT_TRUE(DecodeThemeImage(bytes).empty()) << bytes.size() << " bytes";
}

}  // namespace
}  // namespace dl
