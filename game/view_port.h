// The screen size written into the game's Option.ini once, on a fresh
// installation, so the game's first start fills the screen. The only file of
// the game the launcher ever writes; it never creates it.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// `existedBefore`: Option.ini was in the root before the synchronisation.
// True when Width and Height of [ViewPort] were both written, with the values
// in `width` and `height`. Nothing is written for an installation that had the
// file, for a file the run did not bring, for a game that already has a size,
// or without a display.
bool WriteFirstInstallViewPort(const std::wstring& root, bool existedBefore, int32_t& width, int32_t& height);

// root + separator + "Option.ini".
std::wstring OptionIniPath(const std::wstring& root);

}  // namespace dl
