// The key id that names an Ed25519 public key in a signature file: the first
// 8 bytes of the SHA-256 of the 32 key bytes, as 16 lower-case hex digits.
// Pure; thread-safe.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace dl {

std::string Ed25519KeyId(std::span<const uint8_t, 32> publicKey);

}  // namespace dl
