#include "crypto/sha256.h"

#include <utility>

#include "base/text.h"

namespace dl {

Sha256::~Sha256() { Destroy(); }

Sha256::Sha256(Sha256&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), failed_(std::exchange(other.failed_, false)) {}

Sha256& Sha256::operator=(Sha256&& other) noexcept {
  if (this != &other) {
    Destroy();
    handle_ = std::exchange(other.handle_, nullptr);
    failed_ = std::exchange(other.failed_, false);
  }
  return *this;
}

void Sha256::Update(const void* bytes, size_t length) {
  if (handle_ == nullptr || length == 0) return;
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    const size_t piece = length < kMaxPiece ? length : kMaxPiece;
    // A lost piece would give a digest of other bytes: remember it and let
    // Finish report no digest at all.
    if (!Feed(p, static_cast<uint32_t>(piece))) failed_ = true;
    p += piece;
    length -= piece;
  }
}

std::string Sha256::Finish() {
  uint8_t digest[32];
  return FinishBytes(digest) ? LowerHex(digest, sizeof digest) : std::string();
}

bool Sha256::FinishBytes(uint8_t (&digest)[32]) {
  if (handle_ == nullptr) return false;
  const bool ok = FinishDigest(digest) && !failed_;
  failed_ = false;
  return ok;
}

std::string Sha256Hex(const void* bytes, size_t length) {
  Sha256 hasher;
  hasher.Update(bytes, length);
  return hasher.Finish();
}

}  // namespace dl
