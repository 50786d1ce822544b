/*
 * Turns a picture value from Theme.ini into a decoded picture: a file found under the root or the
 * theme folder first, then the embedded copy by file name alone, and a warning line when both
 * fail.
 */
#include "ui/theme_image_loader.h"

#include "base/files.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool Exists(const std::wstring& path) { return StatFile(path).exists; }

}  // namespace

std::wstring ResolveThemeImagePath(std::string_view value, const std::wstring& root, const std::wstring& themeDir) {
  const std::string trimmed = Trim(value);
  if (trimmed.empty()) return {};
  std::string normalized;
  if (!ValidateRelativePath(trimmed, normalized)) return {};

  const std::wstring underRoot = JoinPath(root, normalized);
  if (Exists(underRoot)) return underRoot;
  if (themeDir.empty()) return {};
  const std::wstring underTheme = JoinPath(themeDir, normalized);
  if (Exists(underTheme)) return underTheme;
  // Worked: "img/a.png" tries root/img/a.png, then themeDir/img/a.png, then themeDir/a.png; a
  // value without '/' stops after the second try, which already used the name alone.
  const size_t slash = normalized.rfind('/');
  if (slash == std::string::npos) return {};
  const std::wstring besideTheme = JoinPath(themeDir, std::string_view(normalized).substr(slash + 1));
  return Exists(besideTheme) ? besideTheme : std::wstring();
}

ThemeImage LoadThemeImage(std::string_view section, std::string_view key, const ThemeImageContext& context) {
  const std::string value = context.ini.GetString(section, key, "");
  if (value.empty()) return {};

  const std::wstring path = ResolveThemeImagePath(value, context.root, context.themeDir);
  if (!path.empty()) {
    std::string bytes;
    // A file that is missing, unreadable or not a picture falls through to the embedded copy
    // instead of failing.
    if (ReadWholeFile(path, bytes)) {
      ThemeImage image = context.source.decode(bytes);
      if (image) return image;
    }
  }

  // A designer may override single pictures; the rest come from the program.
  std::string name;
  // A refused value keeps its trimmed text as the name, so "../x/a.png" is looked up as "a.png"
  // while "C:\pics\a.png", having no '/', keeps its whole text.
  if (!ValidateRelativePath(value, name)) name = Trim(value);
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  std::string bytes;
  if (context.source.embedded(name, bytes)) {
    ThemeImage image = context.source.decode(bytes);
    if (image) return image;
  }

  context.warnings += L"resim yok: " + ToUtf16(value) + L"\n";
  return {};
}

}  // namespace dl
