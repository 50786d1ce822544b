// The downgrade guard `imza.txt` in the launcher's data folder: once it exists,
// this installation accepts only signed manifests. Only its existence counts;
// the text is for people. The launcher writes it and never deletes it.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// dataDir + separator + "imza.txt".
std::wstring GuardFilePath(const std::wstring& dataDir);

// True when anything (file, folder, link) exists at GuardFilePath.
bool GuardFileExists(const std::wstring& dataDir);

// Writes the guard atomically, naming the manifest's generation time (UTF-8)
// and the current UTC time. False with the Windows error code on failure.
bool WriteGuardFile(const std::wstring& dataDir, const std::string& generatedAtUtc, uint32_t* error = nullptr);

}  // namespace dl
