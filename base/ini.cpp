/*
 * Reads INI text into a map of sections, each a map of keys to values, both keyed by trimmed,
 * ASCII-upper-cased names, while sectionNames_ keeps each section's name as first written, in
 * header order. Load clears both, reads the file's bytes, and turns UTF-16LE with its byte-order
 * mark into UTF-8 before handing it to Parse; any other file goes to Parse as raw bytes. Parse
 * adds line by line to what is there, and every getter looks names up through Find, which
 * normalises them the same way.
 */
#include "base/ini.h"

#include "base/files.h"
#include "base/number_text.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Names compare without regard to ASCII case only, so non-ASCII letters must
// match byte for byte.
std::string NormalizeName(std::string_view name) {
  std::string normalized = Trim(name);
  for (char& c : normalized)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return normalized;
}

// Strips one pair of matching quotes only: "odd' keeps both marks, and a one-character value is
// never stripped.
std::string Unquote(std::string value) {
  if (value.size() >= 2) {
    const char first = value.front(), last = value.back();
    if ((first == '"' && last == '"') || (first == '\'' && last == '\'')) return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

bool IniFile::Load(const std::wstring& path) {
  sections_.clear();
  sectionNames_.clear();
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;

  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // Two bytes per unit, low byte first; an odd last byte is dropped by the integer division.
    std::wstring wide((bytes.size() - 2) / 2, L'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
      const unsigned low = static_cast<unsigned char>(bytes[2 + 2 * i]);
      const unsigned high = static_cast<unsigned char>(bytes[3 + 2 * i]);
      wide[i] = static_cast<wchar_t>(low | (high << 8));
    }
    Parse(ToUtf8(wide));
  } else {
    Parse(bytes);
  }
  return true;
}

void IniFile::Parse(const char* text, size_t length) {
  std::string_view rest(text, text == nullptr ? 0 : length);
  if (rest.size() >= 3 && rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);

  std::string current;  // normalised name of the open section
  for (;;) {
    const size_t newline = rest.find('\n');
    // Only '\n' ends a line; the '\r' of a CRLF ending is removed by Trim, while a lone '\r' stays
    // inside the line.
    const std::string line = Trim(rest.substr(0, newline));
    if (!line.empty() && line[0] != ';' && line[0] != '#') {
      if (line[0] == '[') {
        // Without ']' find gives npos, and npos - 1 takes the rest of the line as the name; text
        // after ']' is ignored, so "[ Düğme ] x" names the section "Düğme" and "[]" names the
        // empty one.
        const std::string name = Trim(std::string_view(line).substr(1, line.find(']') - 1));
        current = NormalizeName(name);
        // Only a section's first header lists it, so [PATCH] after [Patch] reopens the same
        // section without a second entry.
        if (sections_.find(current) == sections_.end()) {
          sections_[current];
          sectionNames_.push_back(name);
        }
      } else if (const size_t equals = line.find('='); equals != std::string::npos) {
        std::string key = NormalizeName(std::string_view(line).substr(0, equals));
        // Only the first '=' splits, so Pair=a=b stores "a=b"; a key that trims to nothing is
        // dropped, and keys before any header go into the section named by the empty string.
        if (!key.empty()) sections_[current][std::move(key)] = Unquote(Trim(std::string_view(line).substr(equals + 1)));
      }
    }
    if (newline == std::string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
}

const std::string* IniFile::Find(std::string_view section, std::string_view key) const {
  const auto s = sections_.find(NormalizeName(section));
  if (s == sections_.end()) return nullptr;
  const auto k = s->second.find(NormalizeName(key));
  return k == s->second.end() ? nullptr : &k->second;
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view fallback) const {
  const std::string* value = Find(section, key);
  return value != nullptr ? *value : std::string(fallback);
}

bool IniFile::GetBool(std::string_view section, std::string_view key, bool fallback) const {
  const std::string text = GetString(section, key, "");
  if (text.empty()) return fallback;
  // The Turkish spelling with a dotless i is compared byte for byte, so only that exact lower-case
  // form matches it.
  if (text == "1" || EqualsNoCase(text, "true") || EqualsNoCase(text, "yes") || EqualsNoCase(text, "evet")) return true;
  if (text == "0" || EqualsNoCase(text, "false") || EqualsNoCase(text, "no") || EqualsNoCase(text, "hayir") ||
      text == "hay\xC4\xB1r")
    return false;
  return fallback;
}

int32_t IniFile::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
  const std::string text = GetString(section, key, "");
  int32_t value = 0;
  if (text.empty() || !ParseLeadingInt32(text, value)) return fallback;
  return value;
}

bool IniFile::HasSection(std::string_view section) const {
  return sections_.find(NormalizeName(section)) != sections_.end();
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const { return Find(section, key) != nullptr; }

}  // namespace dl
