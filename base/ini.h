// Reader of INI text (Server.ini, Theme.ini and the embedded theme text). Accepts
// UTF-8 with or without a byte-order mark and UTF-16LE with one; section and key
// names match without regard to ASCII case; values come back as UTF-8. Never
// writes. One object per reader; not for concurrent use while being filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

class IniFile {
 public:
  // Replaces the content with the file's. False, with an empty reader, when the
  // file cannot be read; an empty file is fine.
  bool Load(const std::wstring& path);

  // Adds the text's content to what is there: sections reopen, later keys
  // replace earlier ones. Malformed lines are skipped.
  void Parse(const char* text, size_t length);
  void Parse(std::string_view text) { Parse(text.data(), text.size()); }

  // The stored value (possibly empty) when section and key exist, else `fallback`.
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  // 1/true/yes/evet and 0/false/no/hayir/hayır; anything else gives `fallback`.
  bool GetBool(std::string_view section, std::string_view key, bool fallback) const;
  // Leading decimal integer (7x gives 7, saturating); `fallback` without digits.
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;

  // Section names as written in their first header, in header order. The
  // unnamed section before the first header is not listed.
  const std::vector<std::string>& SectionNames() const { return sectionNames_; }

 private:
  using Keys = std::map<std::string, std::string>;

  const std::string* Find(std::string_view section, std::string_view key) const;

  std::map<std::string, Keys> sections_;
  std::vector<std::string> sectionNames_;
};

}  // namespace dl
