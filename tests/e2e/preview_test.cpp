// The theme designers' preview through the program: every sample state of the
// default theme and of a theme without pictures, as PNG files of the design
// size. Where the system has no drawing (Linux) the program says so instead.

#include <string>
#include <vector>

#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

// Width and height from a PNG's header; false when it is no PNG.
bool PngSize(const std::string& bytes, uint32_t& width, uint32_t& height) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0) return false;
  auto word = [&](size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8) | static_cast<uint8_t>(bytes[at + 3]);
  };
  width = word(16);
  height = word(20);
  return true;
}

TEST_F(SilentLauncherTest, PreviewsEverySampleStateAtTheDesignSize) {
  struct Theme {
    const char* name;
    const char* themeIni;  // written to Launcher/Theme.ini; null: the embedded default
    uint32_t width, height;
  };
  const Theme themes[] = {{"varsayilan", nullptr, 1600, 945}, {"resimsiz", "[LAUNCHER]\r\n", 800, 600}};
  int run = 0;
  for (const Theme& theme : themes) {
    if (theme.themeIni != nullptr) Write("Launcher/Theme.ini", theme.themeIni);
    for (const wchar_t* state : {L"hazir", L"tariyor", L"indiriliyor", L"hata", L"cevrimdisi"}) {
      const std::string label = std::string(theme.name) + "/" + ToUtf8(state);
      const std::wstring picture = temp_.Join(label + ".png");
      ASSERT_TRUE(CreateDirectories(temp_.Join(theme.name)));
      const LauncherRun preview =
          RunLauncher(BuiltLauncher(), {L"--onizleme", picture, L"--onizleme-durum", state, L"--kok", root_}, root_,
                      temp_.path(), ++run);
      std::string bytes;
      if (preview.exitCode != 0) {
        // No drawing on this system: a reason, and no picture.
        EXPECT_FALSE(preview.err.empty()) << label;
        EXPECT_FALSE(StatFile(picture).exists) << label;
        continue;
      }
      ASSERT_TRUE(ReadWholeFile(picture, bytes)) << label;
      uint32_t width = 0, height = 0;
      ASSERT_TRUE(PngSize(bytes, width, height)) << label;
      EXPECT_EQ(width, theme.width) << label;
      EXPECT_EQ(height, theme.height) << label;
    }
  }
}

}  // namespace
}  // namespace dl
