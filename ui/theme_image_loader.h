// Finding a theme picture named in Theme.ini: a file under the root or the
// theme's folder first, then the copy compiled into the program. Used while a
// theme loads, on the loading thread.
#pragma once

#include <string>
#include <string_view>

#include "base/ini.h"
#include "ui/embedded_theme.h"
#include "ui/image_decoder.h"
#include "ui/theme_image.h"

namespace dl {

// Where decoded pictures and embedded files come from. The program uses the
// platform's; tests put in their own to follow the lookup on any platform.
struct ThemeImageSource {
  ThemeImage (*decode)(std::string_view bytes) = DecodeThemeImage;
  bool (*embedded)(std::string_view fileName, std::string& bytes) = LoadEmbeddedThemeFile;
};

struct ThemeImageContext {
  const IniFile& ini;      // the theme being loaded
  std::wstring root;       // installation folder
  std::wstring themeDir;   // folder of the theme file; may be empty
  std::wstring& warnings;  // receives "resim yok: <value>\n" for a picture nobody has
  ThemeImageSource source;
};

// The picture named by `key` of `section`. Empty, silently, when the key is
// absent or blank; empty with a warning line when neither a file nor the
// embedded copy yields a picture.
ThemeImage LoadThemeImage(std::string_view section, std::string_view key, const ThemeImageContext& context);

// Full path of an existing file (or folder) for a picture value: root +
// path, then theme folder + path, then theme folder + the path's last
// component. Empty when none exists or the value is not a valid relative path
// (so absolute paths never load from disk).
std::wstring ResolveThemeImagePath(std::string_view value, const std::wstring& root, const std::wstring& themeDir);

}  // namespace dl
