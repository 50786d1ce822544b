// The current user's own folders that no program may treat as its own to
// clean: the profile (home) folder, Desktop, Documents and Downloads.
// Thread-safe; reads the system each call.
#pragma once

#include <string>
#include <vector>

namespace dl {

// Absolute paths of the folders that exist or are configured; a folder the
// system cannot name is left out (so the list may be empty).
std::vector<std::wstring> KnownUserFolders();

}  // namespace dl
