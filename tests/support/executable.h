// For tests: letting a downloaded program run. Windows needs nothing; Linux
// marks the file executable, which a download never does.
#pragma once

#include <string>

namespace dl {

bool MakeExecutable(const std::wstring& path);

}  // namespace dl
