#include "tests/support/executable.h"

#include "base/files.h"

namespace dl {

bool MakeExecutable(const std::wstring& path) { return StatFile(path).exists; }

}  // namespace dl
