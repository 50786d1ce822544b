#include "update/trusted_keys.h"

#include <array>
#include <cstring>

#include "update/release_key.h"

namespace dl {
namespace {

constexpr int32_t kRowCount = 1;

}  // namespace

const TrustedKey* TrustedKeyTable() {
  // Built on first use rather than at start-up, so no other static's
  // initialisation order matters.
  static const std::array<TrustedKey, kRowCount> table = [] {
    std::array<TrustedKey, kRowCount> rows{};
    rows[0].keyName = "tarnh-2026-11";
    std::memcpy(rows[0].publicKey, ReleasePublicKey().data(), sizeof rows[0].publicKey);
    return rows;
  }();
  return table.data();
}

int32_t TrustedKeyCount() { return kRowCount; }

}  // namespace dl
