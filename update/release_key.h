// The public half of the release signing key, fixed at build time
// (DL_RELEASE_PUBLIC_KEY; by default the development key of tests/keys).
// Constant data; thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dl {

// 64 lower-case hexadecimal characters.
std::string ReleasePublicKeyHex();

// The 32 key bytes.
const std::array<uint8_t, 32>& ReleasePublicKey();

}  // namespace dl
