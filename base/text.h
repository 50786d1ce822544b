// Byte-string helpers for UTF-8 text: trimming, splitting, ASCII-only case
// comparison, path comparison keys, hexadecimal digests and byte sizes.
// Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Removes spaces, tabs, CR and LF at both ends; nothing else counts as blank.
std::string Trim(std::string_view text);

// Cuts at every byte of `separators`, trims each piece, drops empty pieces.
std::vector<std::string> Split(std::string_view text, std::string_view separators);

bool StartsWith(std::string_view text, std::string_view prefix);

// Equal after folding ASCII A-Z to lower case; every other byte compared exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Case-folded comparison key of a relative path with '/' separators: two ways of
// writing one file name give the same key.
std::string PathKey(std::string_view relativePath);

// Two lower-case hexadecimal digits per byte.
std::string LowerHex(const uint8_t* bytes, size_t length);

// Exactly 64 characters of 0-9 and a-f.
bool IsSha256Hex(std::string_view text);

// "1023 B", "1,5 KB", "5,1 MB" ... up to TB, with the Turkish decimal comma.
std::wstring FormatBytes(uint64_t bytes);

}  // namespace dl
