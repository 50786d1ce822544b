/*
 * Reads typed theme values out of a parsed IniFile: decimals with either separator, fonts layered
 * over a base, optional text bars and button actions. Each reader starts from a fallback or base,
 * replaces only what the section supplies and clamps the result.
 */
#include "ui/theme_values.h"

#include <algorithm>
#include <string>

#include "base/number_text.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {
namespace {

// The fallback is the low byte of whatever is passed, so callers shift the colour first
// (base.color >> 16 for red). The read value is clamped, e.g. 300 to 255.
int32_t ReadColorByte(const IniFile& ini, std::string_view section, std::string_view key, uint32_t fallback) {
  return std::clamp(ini.GetInt(section, key, static_cast<int32_t>(fallback & 0xFF)), 0, 255);
}

// An empty Align keeps the fallback, and any other unrecognised word gives 0, left.
int32_t ReadAlign(const IniFile& ini, std::string_view section, int32_t fallback) {
  const std::string align = ini.GetString(section, "Align", "");
  if (align.empty()) return fallback;
  if (EqualsNoCase(align, "center") || EqualsNoCase(align, "orta")) return 1;
  // Only the lower-case Turkish spelling matches: the comparison is ASCII-only.
  if (EqualsNoCase(align, "right") || EqualsNoCase(align, "sag") || align == "sa\xC4\x9F") return 2;
  return 0;
}

}  // namespace

// Commas are replaced before parsing so "0,80" reads 0.8; a missing key and a blank value both
// give the fallback.
float ReadThemeFloat(const IniFile& ini, std::string_view section, std::string_view key, float fallback) {
  std::string text = ini.GetString(section, key, "");
  if (text.empty()) return fallback;
  std::replace(text.begin(), text.end(), ',', '.');
  float value = 0;
  return ParseLeadingFloat(text, value) ? value : fallback;
}

FontSpec ReadFontSpec(const IniFile& ini, std::string_view section, const FontSpec& base) {
  FontSpec font = base;
  if (const std::string face = ini.GetString(section, "Font", ""); !face.empty()) font.face = ToUtf16(face);
  // The clamp also applies to the fallback, so a base size outside 5..72 is pulled into range.
  font.size = std::clamp(ReadThemeFloat(ini, section, "FontSize", base.size), 5.0f, 72.0f);
  const uint32_t r = static_cast<uint32_t>(ReadColorByte(ini, section, "FontColorR", base.color >> 16));
  const uint32_t g = static_cast<uint32_t>(ReadColorByte(ini, section, "FontColorG", base.color >> 8));
  const uint32_t b = static_cast<uint32_t>(ReadColorByte(ini, section, "FontColorB", base.color));
  // Opaque unless the section says otherwise, even over a translucent base.
  const uint32_t a = static_cast<uint32_t>(ReadColorByte(ini, section, "FontColorA", 255));
  // Packed as ARGB with alpha in the top byte: a 0x80 with 0xEB, 0xE1, 0xC8 gives 0x80EBE1C8.
  font.color = (a << 24) | (r << 16) | (g << 8) | b;
  font.bold = ini.GetBool(section, "Bold", base.bold);
  font.align = ReadAlign(ini, section, base.align);
  font.bottomLine = ini.GetBool(section, "BottomLine", base.bottomLine);
  return font;
}

TextBar ReadTextBar(const IniFile& ini, std::string_view section, const FontSpec& base) {
  TextBar bar;
  // Without the section the bar keeps every initial value, including its font; `base` is not used.
  if (!ini.HasSection(section)) return bar;
  bar.present = true;
  bar.x = ini.GetInt(section, "X", 0);
  bar.y = ini.GetInt(section, "Y", 0);
  bar.cx = ini.GetInt(section, "CX", 300);
  bar.cy = ini.GetInt(section, "CY", 20);
  bar.font = ReadFontSpec(ini, section, base);
  return bar;
}

ButtonAction MapButtonAction(std::string_view sectionName, std::string_view actionValue) {
  struct Name {
    const char* text;
    ButtonAction action;
  };
  static constexpr Name kValues[] = {
      {"start", ButtonAction::Start},   {"baslat", ButtonAction::Start},      {"exit", ButtonAction::Exit},
      {"kapat", ButtonAction::Exit},    {"minimize", ButtonAction::Minimize}, {"kucult", ButtonAction::Minimize},
      {"repair", ButtonAction::Repair}, {"onar", ButtonAction::Repair},       {"link", ButtonAction::Link},
      {"run", ButtonAction::Run},       {"calistir", ButtonAction::Run},      {"retry", ButtonAction::Retry},
      {"yeniden", ButtonAction::Retry},
  };
  static constexpr Name kSections[] = {
      {"BTNSTART", ButtonAction::Start},       {"BTNEXIT", ButtonAction::Exit},     {"BTNCLOSE", ButtonAction::Exit},
      {"BTNMINIMIZE", ButtonAction::Minimize}, {"BTNREPAIR", ButtonAction::Repair}, {"BTNRETRY", ButtonAction::Retry},
  };
  // A non-empty value never falls back to the section name, so an unknown word gives None even in
  // [BTNSTART]. Both tables compare ignoring ASCII case, so "BASLAT" matches "baslat".
  if (!actionValue.empty()) {
    for (const Name& name : kValues)
      if (EqualsNoCase(actionValue, name.text)) return name.action;
    return ButtonAction::None;
  }
  for (const Name& name : kSections)
    if (EqualsNoCase(sectionName, name.text)) return name.action;
  return ButtonAction::None;
}

}  // namespace dl
