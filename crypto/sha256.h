// SHA-256 digests, written as 64 lower-case hexadecimal characters.
//
// A Sha256 owns one platform hash object (none when the platform has no SHA-256;
// every digest is then empty). It is not shared between threads; any number of
// hashers may run at once. Move-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(Sha256&& other) noexcept;
  Sha256& operator=(Sha256&& other) noexcept;
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False when no hash object could be made: Update does nothing and Finish
  // returns an empty text.
  bool HasHashObject() const { return handle_ != nullptr; }

  // Feeds `length` bytes (any length; large buffers go to the platform in pieces).
  void Update(const void* bytes, size_t length);

  // The digest of everything fed since construction or the last Finish, then
  // starts a new, empty digest. Empty when there is no hash object or a platform
  // call failed on the way.
  std::string Finish();

  // The same, as the 32 raw bytes of the digest; false (and `digest` unset) where
  // Finish would give an empty text.
  bool FinishBytes(uint8_t (&digest)[32]);

 private:
  // Platform half. Feed takes at most kMaxPiece bytes; FinishDigest writes 32
  // bytes and resets the hash object for reuse.
  static constexpr size_t kMaxPiece = 1073741824;
  bool Feed(const uint8_t* bytes, uint32_t length);
  bool FinishDigest(uint8_t* digest);
  void Destroy();

  void* handle_ = nullptr;
  bool failed_ = false;
};

// One-shot digest of a buffer; empty when the platform has no SHA-256.
std::string Sha256Hex(const void* bytes, size_t length);

}  // namespace dl
