#include "crypto/key_id.h"

#include <gtest/gtest.h>

#include <array>

namespace dl {
namespace {

std::array<uint8_t, 32> Key(const char* hex) {
  std::array<uint8_t, 32> key{};
  auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (size_t i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1]));
  return key;
}

TEST(KeyIdTest, TheFirstEightBytesOfTheKeysDigest) {
  // Checked with: printf %s <key> | xxd -r -p | sha256sum | cut -c1-16
  const struct {
    const char* key;
    const char* id;
  } rows[] = {
      {"1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df", "b2f9195ca9cd2995"},
      {"d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0", "989c76c5e139952d"},
  };
  for (const auto& row : rows) EXPECT_EQ(Ed25519KeyId(Key(row.key)), row.id) << row.key;
}

}  // namespace
}  // namespace dl
