#include "update/signature_guard.h"

#include "base/clock.h"
#include "base/files.h"

namespace dl {

std::wstring GuardFilePath(const std::wstring& dataDir) { return dataDir + kNativeSeparator + L"imza.txt"; }

bool GuardFileExists(const std::wstring& dataDir) { return StatFile(GuardFilePath(dataDir)).exists; }

bool WriteGuardFile(const std::wstring& dataDir, const std::string& generatedAtUtc, uint32_t* error) {
  const std::string text = "Bu kurulum imzali manifest gordu; imzasiz manifest artik kabul edilmez.\r\nuretim " +
                           generatedAtUtc + "\r\nzaman " + IsoUtcNow() + "\r\n";
  return WriteFileAtomic(GuardFilePath(dataDir), text.data(), text.size(), error);
}

}  // namespace dl
