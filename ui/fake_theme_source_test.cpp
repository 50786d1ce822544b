/*
 * Gives the theme tests a ThemeImageSource with two parts. Its decoder reads the text FakePicture
 * writes, and its embedded files come from the process-wide FakEmbedded map. Tests fill that map
 * first and then load through FakeSource.
 */
#include "ui/fake_theme_source_test.h"

#include <cstdio>
#include <vector>

namespace dl {
namespace {

ThemeImage FakeDecode(std::string_view bytes) {
  int width = 0, height = 0;
  const std::string text(bytes);
  // The bytes are copied into a std::string so sscanf gets a terminated buffer; any text after the
  // two numbers is ignored.
  if (std::sscanf(text.c_str(), "IMG %d %d", &width, &height) != 2) return {};
  // Sizes above 4096 are refused, so the vector holds at most 4096 x 4096 pixels, each one opaque
  // black.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return {};
  return ThemeImage::FromPixels(width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF000000));
}

bool FakeLoadEmbedded(std::string_view fileName, std::string& bytes) {
  bytes.clear();
  const auto found = FakeEmbedded().find(std::string(fileName));
  // An entry with empty bytes counts as absent, the same as an empty resource.
  if (found == FakeEmbedded().end() || found->second.empty()) return false;
  bytes = found->second;
  return true;
}

}  // namespace

std::map<std::string, std::string>& FakeEmbedded() {
  // One map for the whole process, shared by every test that uses the fake source.
  static std::map<std::string, std::string> files;
  return files;
}

std::string FakePicture(int width, int height) { return "IMG " + std::to_string(width) + " " + std::to_string(height); }

ThemeImageSource FakeSource() {
  ThemeImageSource source;
  source.decode = FakeDecode;
  source.embedded = FakeLoadEmbedded;
  return source;
}

}  // namespace dl
