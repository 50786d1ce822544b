// Ed25519 signature check (RFC 8032 "pure" Ed25519: no pre-hashing, no context).
// Stateless and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dl {

// True only when `signature` (R followed by S) is a valid signature of the
// `length` bytes at `message` under `publicKey`. Everything else is false, never
// a crash: a key that is no curve point, a key whose y coordinate is below 2^192
// (never a generated key), an S not reduced below the group order, a message
// longer than 2^31-1 bytes. `message` may be null when `length` is 0.
bool VerifyEd25519(std::span<const uint8_t, 32> publicKey, const void* message, size_t length,
                   std::span<const uint8_t, 64> signature);

}  // namespace dl
