// Linux half of the file helpers, for the other *_posix.cpp files.
#pragma once

#include "base/files.h"

namespace dl {

// StatFile for `name` looked up from the open folder `folder` (AT_FDCWD for
// the current one): the same rules, links reported themselves.
FileStat StatFileAt(int folder, const char* name);

}  // namespace dl
