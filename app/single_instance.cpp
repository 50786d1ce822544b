#include "app/single_instance.h"

namespace dl {
namespace {

constexpr wchar_t kInstanceMutexPrefix[] = L"Local\\DmLauncher_";

}  // namespace

uint32_t RootTagFromHash(std::string_view hash) {
  if (hash.size() < 8) return 1;
  uint32_t value = 0;
  for (const char c : hash.substr(0, 8)) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      digit = static_cast<uint32_t>(c - 'A' + 10);
    else
      return 1;
    value = value << 4 | digit;
  }
  return value | 1u;
}

uint32_t RootTag(const std::wstring& root) { return RootTagFromHash(RootHash(root)); }

std::wstring InstanceMutexName(const std::wstring& root) { return RootLockName(kInstanceMutexPrefix, root); }

NamedLock AcquireInstanceMutex(const std::wstring& root) {
  NamedLock lock;
  lock.TryTake(InstanceMutexName(root));
  return lock;
}

}  // namespace dl
