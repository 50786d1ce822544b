// For the theme tests: pictures and embedded files without a platform decoder
// or resources, so the lookup rules can be followed on every build. A fake
// picture file holds the text "IMG <width> <height>".
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ui/theme_image_loader.h"

namespace dl {

// The embedded files the fake source offers, by bare file name. Tests fill it
// and clear it again (FakeEmbeddedFiles resets in its constructor and destructor).
std::map<std::string, std::string>& FakeEmbedded();

struct FakeEmbeddedFiles {
  FakeEmbeddedFiles() { FakeEmbedded().clear(); }
  ~FakeEmbeddedFiles() { FakeEmbedded().clear(); }
};

std::string FakePicture(int width, int height);

ThemeImageSource FakeSource();

}  // namespace dl
