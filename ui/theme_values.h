// The value readers the theme loader shares between its sections: numbers,
// fonts, text bars and button actions read from Theme.ini, clamped, never
// failing (a missing or bad value gives the fallback). No state.
#pragma once

#include <string_view>

#include "base/ini.h"
#include "ui/theme.h"

namespace dl {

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

}  // namespace dl
