/*
 * Builds the guard's path under the data folder, tests whether anything exists there, and writes
 * it with WriteFileAtomic. The written text names the manifest's generation time and the current
 * UTC time from IsoUtcNow.
 */
#include "update/local/signature_guard.h"

#include "base/clock.h"
#include "base/data_files.h"
#include "base/files.h"

namespace dl {

std::wstring GuardFilePath(const std::wstring& dataDir) { return DataFilePath(dataDir, kSignatureGuardFile); }

bool GuardFileExists(const std::wstring& dataDir) { return StatFile(GuardFilePath(dataDir)).exists; }

bool WriteGuardFile(const std::wstring& dataDir, const std::string& generatedAtUtc, uint32_t* error) {
  const std::string text = "Bu kurulum imzali manifest gordu; imzasiz manifest artik kabul edilmez.\r\nuretim " +
                           generatedAtUtc + "\r\nzaman " + IsoUtcNow() + "\r\n";
  return WriteFileAtomic(GuardFilePath(dataDir), text.data(), text.size(), error);
}

}  // namespace dl
