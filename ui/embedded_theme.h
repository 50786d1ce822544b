// The default theme compiled into the program: Theme.ini and its pictures as
// RCDATA resources of the executable, named "TEMA_" + the file name in
// resource-name form. Linux builds carry none. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// "TEMA_" and one character per byte of the UTF-8 file name: a-z upper-cased,
// A-Z and 0-9 kept, every other byte '_' ("th-start.png" -> "TEMA_TH_START_PNG").
std::wstring EmbeddedThemeResourceName(std::string_view fileName);

// A copy of the resource's bytes for the bare file name `fileName`. False, with
// `bytes` empty, when the program has no such resource or it is empty.
bool LoadEmbeddedThemeFile(std::string_view fileName, std::string& bytes);

}  // namespace dl
