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

// Hides buttons that cannot work here: an EXE override that is not a valid
// relative path or names no file under `root`, and any INJECT list.
void RefreshButtonAvailability(Theme& theme, const std::wstring& root);

}  // namespace dl
