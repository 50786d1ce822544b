// Entries a folder listing shows as files but that hold no data to publish:
// pipes, sockets and devices (Linux). Reading a pipe would wait forever.
#pragma once

#include <string>

namespace dl {

// True for a pipe, socket or device node; false for ordinary files, folders,
// links and anything that cannot be queried. Always false on Windows.
bool IsSpecialFile(const std::wstring& path);

}  // namespace dl
