// Ed25519 arithmetic over libgcrypt's elliptic-curve and hash functions, for
// messages of any length: libgcrypt's own signature calls carry the message in
// an S-expression, whose data lengths are 16-bit, and abort the process on a
// message of 64 KiB or more. Scalars and points are RFC 8032 byte strings
// (little-endian; a point is its y with the sign of x in the top bit).
// Stateless and thread-safe; every call fails cleanly (false) when libgcrypt
// cannot start or a point does not decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace dl {

// SHA-512 over the concatenated parts, streamed.
bool Sha512Of(std::initializer_list<std::span<const uint8_t>> parts, uint8_t digest[64]);

// A 64-byte value (a SHA-512 digest read little-endian) reduced modulo the
// group order L; `secret` (a signature's nonce) keeps it in secure memory.
bool ReduceModOrder(const uint8_t wide[64], uint8_t scalar[32], bool secret = false);

// (a * b + c) mod L, with b and c secret (the private scalar and the nonce):
// the numbers live in libgcrypt's secure memory.
bool MulAddModOrder(const uint8_t a[32], const uint8_t b[32], const uint8_t c[32], uint8_t scalar[32]);

// The encoding of [scalar]B, B the base point, the scalar treated as secret:
// libgcrypt's constant-time multiplication.
bool BaseMultiple(const uint8_t scalar[32], uint8_t encoded[32]);

// The encoding of [s]B - [k]A; false when `publicKey` A is no curve point.
bool CombineWithKey(const uint8_t publicKey[32], const uint8_t s[32], const uint8_t k[32], uint8_t encoded[32]);

}  // namespace dl
