// Reading the game's text files: only their end matters, and the game writes
// them without a fixed form. Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Longest tail of a file that is kept.
inline constexpr size_t kTextTailBytes = 2097152;

// Reads the whole file, keeps its last kTextTailBytes bytes and drops a leading
// UTF-8 byte-order mark. False (and `out` empty) when the file cannot be read.
bool ReadTextTail(const std::wstring& path, std::string& out);

// The lines of a text: the pieces between line feeds, each without one
// trailing CR; a last piece without a line feed counts, an empty one after the
// final line feed does not.
std::vector<std::string_view> TextLines(std::string_view text);

// The last `count` lines, each followed by CR LF (all of them when there are
// fewer).
std::string LastLines(std::string_view text, size_t count);

}  // namespace dl
