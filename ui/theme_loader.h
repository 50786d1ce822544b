// Loading the launcher's theme from Theme.ini. The first source that works
// wins: the file on disk (when it has a [LAUNCHER] section), the Theme.ini
// compiled into the program, a small built-in text. Never fails: a missing or
// bad value keeps its default, numbers are clamped, and pictures nobody can
// supply add lines to `warnings`. No state; call from one thread at a time per
// result (decoding pictures needs a GdiplusSession on Windows).
#pragma once

#include <string>
#include <string_view>

#include "base/ini.h"
#include "ui/theme.h"
#include "ui/theme_image_loader.h"

namespace dl {

// `themePath`: full path of the theme file (may be empty); `root`: the
// installation folder, where pictures are looked up first.
Theme LoadTheme(const std::wstring& themePath, const std::wstring& root);
// The same with the pictures and embedded files taken from `source`.
Theme LoadTheme(const std::wstring& themePath, const std::wstring& root, const ThemeImageSource& source);

// The value as a decimal number with '.' or ',' as the separator, whatever the
// locale ("0,80", "0.80" and "0.8x" all give 0.8); `fallback` when the key is
// missing, blank or starts with no number.
float ReadThemeFloat(const IniFile& ini, std::string_view section, std::string_view key, float fallback);

// `base` with the section's font keys (Font, FontSize, FontColorR/G/B/A, Bold,
// Align, BottomLine) applied and clamped.
FontSpec ReadFontSpec(const IniFile& ini, std::string_view section, const FontSpec& base);

// A bar for the section, `present` false (and every value initial) when the
// section does not exist.
TextBar ReadTextBar(const IniFile& ini, std::string_view section, const FontSpec& base);

// What a button does: its ACTION value (ASCII case ignored) when not empty,
// else its section name.
ButtonAction MapButtonAction(std::string_view sectionName, std::string_view actionValue);

// Hides buttons that cannot work here: an EXE override that is not a valid
// relative path or names no file under `root`, and any INJECT list.
void RefreshButtonAvailability(Theme& theme, const std::wstring& root);

}  // namespace dl
