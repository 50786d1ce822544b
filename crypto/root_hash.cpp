#include "crypto/root_hash.h"

#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

// Enough digits to keep installations apart while the names stay short.
constexpr size_t kHashDigitsInName = 24;

}  // namespace

std::string RootHash(const std::wstring& root) {
  const std::string key = ToUtf8(ToUpperWide(FullPath(root)));
  return Sha256Hex(key.data(), key.size());
}

std::wstring RootLockName(std::wstring_view prefix, const std::wstring& root) {
  return std::wstring(prefix) + ToUtf16(RootHash(root).substr(0, kHashDigitsInName));
}

}  // namespace dl
