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

// Empty when only the owner may read the file at `path` (on Windows: when its
// access list lets nobody read it but the current user, SYSTEM and the
// Administrators); otherwise the Turkish reason, naming the file and how to
// mend it. A private key anyone else can read may already be someone else's.
std::string ReadableByOthers(const std::wstring& path);

}  // namespace dl
