// Ed25519 signing keys of the publisher: generation, the public half of a
// seed, signing, and the key id written into signature files. Only this tool
// signs; the launcher verifies with crypto/ed25519.h. Failures come back as
// Turkish UTF-8 text. Thread-safe (every call builds its own key objects).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Overwrites secret bytes in a way the compiler keeps.
void WipeSecret(void* data, size_t length);
void WipeSecret(std::string& text);

// A private key (the 32-byte seed of RFC 8032) with its public half. The seed
// is wiped when the value dies; move-only so that no stray copy is left.
struct SigningKey {
  std::array<uint8_t, 32> seed{};
  std::array<uint8_t, 32> publicKey{};

  SigningKey() = default;
  ~SigningKey() { WipeSecret(seed.data(), seed.size()); }
  SigningKey(SigningKey&& other) noexcept;
  SigningKey& operator=(SigningKey&& other) noexcept;
  SigningKey(const SigningKey&) = delete;
  SigningKey& operator=(const SigningKey&) = delete;
};

// A fresh key pair from the library's strongest random source. Keys the
// launcher's verifier would refuse (a public y below 2^192, chance 2^-64) are
// thrown away and drawn again.
bool GenerateSigningKey(SigningKey& out, std::string& error);

// The key of a known seed; `out.publicKey` is computed from it.
bool SigningKeyFromSeed(const uint8_t* seed, SigningKey& out, std::string& error);

// Plain Ed25519 over the `length` bytes at `message`. The signature is checked
// with the launcher's verifier before it is returned, so a faulty signature is
// never handed out.
bool SignEd25519(const SigningKey& key, const void* message, size_t length, std::array<uint8_t, 64>& signature,
                 std::string& error);

// 64 lower-case hex characters, as the build setting DL_RELEASE_PUBLIC_KEY wants.
std::string PublicKeyHex(const std::array<uint8_t, 32>& publicKey);

// False unless `text` is exactly 64 hexadecimal digits (either case).
bool ParsePublicKeyHex(std::string_view text, std::array<uint8_t, 32>& out);

// The key id of signature files: the first 8 bytes of SHA-256 over the 32
// public key bytes, as 16 lower-case hex characters.
std::string KeyIdHex(const std::array<uint8_t, 32>& publicKey);

}  // namespace dl
