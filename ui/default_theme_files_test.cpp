#include "ui/default_theme_files_test.h"

#include <cstdint>

#include "base/unicode.h"

namespace dl {
namespace {

uint32_t BigEndian(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

ThemeImage DecodePngHeader(std::string_view bytes) {
  if (bytes.size() < 33 || bytes.substr(0, 8) != "\x89PNG\r\n\x1A\n" || bytes.substr(12, 4) != "IHDR") return {};
  const uint32_t width = BigEndian(bytes, 16), height = BigEndian(bytes, 20);
  if (width == 0 || height == 0 || width > 8192 || height > 8192) return {};
  return ThemeImage::FromPixels(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                std::vector<uint32_t>(static_cast<size_t>(width) * height));
}

bool NoEmbeddedFiles(std::string_view, std::string& bytes) {
  bytes.clear();
  return false;
}

}  // namespace

const std::vector<DefaultThemeFile>& DefaultThemeFiles() {
  static const std::vector<DefaultThemeFile> files = {
      {"Theme.ini", 0, 0},
      {"th-arka.png", 1600, 945},
      {"th-cubuk-bos.png", 619, 17},
      {"th-cubuk.png", 619, 17},
      {"th-start.png", 494, 112},
      {"th-start-hover.png", 494, 112},
      {"th-start-basili.png", 494, 112},
      {"th-start-pasif.png", 494, 112},
      {"th-yeniden.png", 494, 112},
      {"th-yeniden-hover.png", 494, 112},
      {"th-yeniden-basili.png", 494, 112},
      {"th-onar.png", 146, 52},
      {"th-onar-hover.png", 146, 52},
      {"th-onar-basili.png", 146, 52},
      {"th-kucult.png", 30, 26},
      {"th-kucult-hover.png", 30, 26},
      {"th-x.png", 30, 26},
      {"th-x-hover.png", 30, 26},
      {"th-portal.png", 586, 77},
      {"th-portal-hover.png", 586, 77},
      {"th-portal-basili.png", 586, 77},
      {"th-topluluk.png", 70, 69},
      {"th-topluluk-hover.png", 70, 69},
      {"th-topluluk-basili.png", 70, 69},
      {"th-video.png", 71, 70},
      {"th-video-hover.png", 71, 70},
      {"th-video-basili.png", 71, 70},
      {"th-kronik.png", 71, 70},
      {"th-kronik-hover.png", 71, 70},
      {"th-kronik-basili.png", 71, 70},
  };
  return files;
}

std::wstring DefaultThemeSourcePath(const std::string& name) {
  return ToUtf16(std::string(DL_SOURCE_DIR) + "/resources/theme/" + name);
}

ThemeImageSource PngHeaderSource() {
  ThemeImageSource source;
  source.decode = DecodePngHeader;
  source.embedded = NoEmbeddedFiles;
  return source;
}

}  // namespace dl
