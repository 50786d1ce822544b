#include "update/release_key.h"

#include <string_view>

#include "base/text.h"

#ifndef DL_RELEASE_PUBLIC_KEY
#error "the build must define DL_RELEASE_PUBLIC_KEY (64 hexadecimal characters)"
#endif

namespace dl {
namespace {

constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool IsKeyText(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (HexValue(c) < 0) return false;
  return true;
}

constexpr std::array<uint8_t, 32> DecodeKey(std::string_view text) {
  std::array<uint8_t, 32> key{};
  for (size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<uint8_t>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
  return key;
}

// A malformed key must stop the build, not yield a launcher that trusts nothing.
static_assert(IsKeyText(DL_RELEASE_PUBLIC_KEY), "DL_RELEASE_PUBLIC_KEY must be 64 hexadecimal characters");
constexpr std::array<uint8_t, 32> kReleaseKey = DecodeKey(DL_RELEASE_PUBLIC_KEY);

}  // namespace

std::string ReleasePublicKeyHex() { return LowerHex(kReleaseKey.data(), kReleaseKey.size()); }

const std::array<uint8_t, 32>& ReleasePublicKey() { return kReleaseKey; }

}  // namespace dl
