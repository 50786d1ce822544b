// Where a theme button's RUN= program lies. A Theme.ini anyone could write in a
// shared game folder must not turn the button into a way to open any file with
// its associated program: only a program (.exe) inside the game folder is run.
// Reads the file system; any thread.
#pragma once

#include <string>

namespace dl {

// True with the program's full path when `run` is a valid relative path ending
// in ".exe" (any letter case) that names an existing regular file below
// `root`, reached through no link or junction; false otherwise.
bool ThemeProgramPath(const std::wstring& root, const std::wstring& run, std::wstring& path);

}  // namespace dl
