// Free space on the volume that holds a folder, as the current user may use it
// (quotas and reserved blocks already taken off). Callable from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// True with the free bytes of the volume of `folder` (an existing folder);
// false with the Windows error code when the system cannot tell.
bool FreeBytesForUser(const std::wstring& folder, uint64_t& freeBytes, uint32_t* error = nullptr);

}  // namespace dl
