// For tests: making a file read-only, which the program itself never does.
#pragma once

#include <string>

namespace dl {

// Sets the read-only attribute on Windows, removes every write permission on
// Linux. False when the system refuses.
bool MakeReadOnly(const std::wstring& path);

}  // namespace dl
