/*
 * Linux side of the profile functions. Reads go through IniFile. A write splits the whole file
 * into lines, replaces or inserts only the one key line, then writes every line back with CRLF
 * endings through WriteFileAtomic. Section and key names match without regard to letter case, and
 * only the first section whose name matches is searched.
 */
#include "game/profile_file.h"

#include <vector>

#include "base/files.h"
#include "base/ini.h"
#include "base/text.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Splits on LF and drops one trailing CR, so LF and CRLF files read alike; a final newline adds no
// empty line ("a\n" gives {"a"}, "" gives none), while "a\n\nb" keeps its blank middle line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// "[name]" with blanks around allowed; the name in `name`.
bool SectionHeader(const std::string& line, std::string& name) {
  const std::string trimmed = Trim(line);
  if (trimmed.size() < 2 || trimmed.front() != '[' || trimmed.back() != ']') return false;
  name = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
  return true;
}

// The key is the trimmed text before the first '='; blank lines and lines without '=' are not key
// lines.
bool KeyOfLine(const std::string& line, std::string& key) {
  const size_t equals = line.find('=');
  if (equals == std::string::npos) return false;
  key = Trim(std::string_view(line).substr(0, equals));
  return true;
}

}  // namespace

int32_t ReadProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       int32_t fallback) {
  IniFile ini;
  if (!ini.Load(path)) return fallback;
  return ini.GetInt(ToUtf8(section), ToUtf8(key), fallback);
}

bool WriteProfileValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       const std::wstring& value) {
  std::string text;
  // A missing file is handled as empty text; an existing file that cannot be read fails instead of
  // being replaced.
  if (StatFile(path).exists && !ReadWholeFile(path, text)) return false;
  const std::string wantedSection = ToUtf8(section), wantedKey = ToUtf8(key);
  const std::string entry = wantedKey + "=" + ToUtf8(value);
  std::vector<std::string> lines = Lines(text);
  bool inSection = false, done = false;
  // Stays at the end when the matching section is the file's last one.
  size_t sectionEnd = lines.size();
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name;
    if (SectionHeader(lines[i], name)) {
      // A header after the matching section ends the search, so a later section with the same name
      // is never looked in.
      if (inSection) {
        sectionEnd = i;
        break;
      }
      inSection = EqualsNoCase(name, wantedSection);
      continue;
    }
    std::string lineKey;
    // The whole line is replaced, so the key takes the caller's spelling and anything after the
    // old value is lost; only the first matching key line changes.
    if (inSection && KeyOfLine(lines[i], lineKey) && EqualsNoCase(lineKey, wantedKey)) {
      lines[i] = entry;
      done = true;
    }
  }
  if (!done) {
    if (inSection) {
      // Right after the section's last non-blank line.
      size_t at = sectionEnd;
      while (at > 0 && Trim(lines[at - 1]).empty()) --at;
      // Example: lines {"[viewport]","Height=5","","[Ses]","Acik=1"} give sectionEnd 3, and `at`
      // backs up to 2, so Width goes after Height and the blank line stays before [Ses].
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    } else {
      // No matching section: it is appended at the end of the file, together with the entry.
      lines.push_back("[" + wantedSection + "]");
      lines.push_back(entry);
    }
  }
  std::string out;
  // Every line, the last one included, ends in CRLF, so an LF file comes back with CRLF
  // throughout.
  for (const std::string& line : lines) out += line + "\r\n";
  return WriteFileAtomic(path, out.data(), out.size());
}

// Zeroed outputs mean no stale size reaches a caller; with false here, WriteFirstInstallViewPort
// never writes on Linux.
bool PrimaryScreenSize(int32_t& width, int32_t& height) {
  // The console launcher on Linux has no display to ask.
  width = height = 0;
  return false;
}

}  // namespace dl
