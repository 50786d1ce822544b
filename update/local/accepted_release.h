// The newest manifest generation time this installation has accepted, kept in
// `son_uretim.txt` in the launcher's data folder for the rollback guard
// (manifest_freshness.h). Sync thread.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// dataDir + separator + "son_uretim.txt".
std::wstring AcceptedReleasePath(const std::wstring& dataDir);

// The stored time (its first line, blanks trimmed); empty when the file is
// missing or unreadable, which means no guard: never a failure.
std::string ReadAcceptedRelease(const std::wstring& dataDir);

// Stores `generatedAtUtc` with the atomic write of every state file. False
// with the system error code on failure.
bool WriteAcceptedRelease(const std::wstring& dataDir, const std::string& generatedAtUtc, uint32_t* error = nullptr);

}  // namespace dl
