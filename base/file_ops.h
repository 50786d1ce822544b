// Whole-file operations on names: move, replace and delete. Errors are Windows
// codes (error.h); nothing throws.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// Renames `from` to `to`, replacing an existing `to` (a folder is never
// replaced). On Windows a file another process holds without delete sharing
// cannot be replaced (5 or 32); Linux replaces it.
bool MoveFileReplace(const std::wstring& from, const std::wstring& to, uint32_t* error = nullptr);

// Deletes one file (not a folder).
bool DeleteFileAt(const std::wstring& path, uint32_t* error = nullptr);

}  // namespace dl
