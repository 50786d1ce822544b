#include "publisher/special_file.h"

namespace dl {

// Listings of Windows folders hold only files, folders and reparse points.
bool IsSpecialFile(const std::wstring&) { return false; }

}  // namespace dl
