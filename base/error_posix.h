// Linux half of the error seam, for the other *_posix.cpp files.
#pragma once

#include <cstdint>

namespace dl {

// The Windows code that means the same as an errno value. Values without an
// equivalent are kept as 0x20000000 | errno (the bit Windows leaves to
// applications), so no information is lost.
uint32_t ErrnoToWindowsError(int error);

}  // namespace dl
