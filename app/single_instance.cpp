#include "app/single_instance.h"

#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

constexpr wchar_t kInstanceMutexPrefix[] = L"Local\\DmLauncher_";
constexpr size_t kHashDigitsInName = 24;

}  // namespace

std::string RootHash(const std::wstring& root) {
  const std::string key = ToUtf8(ToUpperWide(FullPath(root)));
  return Sha256Hex(key.data(), key.size());
}

uint32_t RootTagFromHash(std::string_view hash) {
  if (hash.size() < 8) return 1;
  uint32_t value = 0;
  for (const char c : hash.substr(0, 8)) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return 1;
    value = value << 4 | digit;
  }
  return value | 1u;
}

uint32_t RootTag(const std::wstring& root) { return RootTagFromHash(RootHash(root)); }

std::wstring InstanceMutexName(const std::wstring& root) {
  return kInstanceMutexPrefix + ToUtf16(RootHash(root).substr(0, kHashDigitsInName));
}

NamedLock AcquireInstanceMutex(const std::wstring& root) {
  NamedLock lock;
  lock.TryTake(InstanceMutexName(root));
  return lock;
}

}  // namespace dl
