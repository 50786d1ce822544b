// For the tests of the embedded default theme: its files as the source tree
// holds them (resources/theme), with the picture sizes the theme is laid out for.
#pragma once

#include <string>
#include <vector>

#include "ui/theme_image_loader.h"

namespace dl {

struct DefaultThemeFile {
  const char* name;
  int width;  // 0 for Theme.ini
  int height;
};

const std::vector<DefaultThemeFile>& DefaultThemeFiles();

// Full path of a file of resources/theme in the source tree.
std::wstring DefaultThemeSourcePath(const std::string& name);

// Pictures sized from their PNG header alone, with no embedded files: lets
// the theme be loaded where no decoder exists.
ThemeImageSource PngHeaderSource();

}  // namespace dl
