#include "crypto/key_id.h"

#include "crypto/sha256.h"

namespace dl {

std::string Ed25519KeyId(std::span<const uint8_t, 32> publicKey) {
  return Sha256Hex(publicKey.data(), publicKey.size()).substr(0, 16);
}

}  // namespace dl
