// For Windows tests: the system's own splitting of a command line
// (CommandLineToArgvW), to check text that is meant for it. Windows only.
#pragma once

#include <string>
#include <vector>

namespace dl {

// Empty when the system refuses the text.
std::vector<std::wstring> SplitCommandLineLikeWindows(const std::wstring& commandLine);

}  // namespace dl
