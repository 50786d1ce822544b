// Writing a file only its owner may read, for private keys. Never replaces an
// existing entry. Errors are Windows codes (base/error.h); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

// Creates `path` anew (80, "file exists", when anything is already there,
// links included) with access for the current user alone: mode 0600 on
// Linux; on Windows a protected access list that grants only the current
// user's account, so nothing is inherited from the folder. Writes the bytes and
// flushes them to disk. On a failure after the creation the partial file is
// deleted. Missing parent folders are not created.
bool WritePrivateFile(const std::wstring& path, const void* data, size_t length, uint32_t* error = nullptr);

}  // namespace dl
