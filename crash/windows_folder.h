// The system's Windows folder, for telling system modules from others in a
// crash report. Thread-safe.
#pragma once

#include <string>

namespace dl {

// The Windows folder (1 to 259 characters), or empty when it cannot be read.
// Linux has none and always gives empty.
std::wstring WindowsFolder();

}  // namespace dl
