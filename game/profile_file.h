// The game's own settings file (Option.ini) read and written the way the game
// reads it: Windows uses the system's profile-string functions, which keep the
// file's encoding and layout; Linux edits the one line and keeps all others.
// Paths are full paths; no locking.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// The leading integer of [section] key, `fallback` when missing or not a number.
int32_t ReadProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       int32_t fallback);

// Sets [section] key=value, adding the key (and the section) when missing.
bool WriteProfileValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                       const std::wstring& value);

// Width and height in pixels of the primary display; false when there is none.
bool PrimaryScreenSize(int32_t& width, int32_t& height);

}  // namespace dl
