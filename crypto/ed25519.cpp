// Ed25519 verification (RFC 8032, cofactorless) over the group arithmetic of ed25519_group.h.
#include "crypto/ed25519.h"

#include <algorithm>
#include <climits>

#include "crypto/ed25519_group.h"

namespace dl {
namespace {

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr uint8_t kGroupOrder[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                     0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// RFC 8032 requires S < L. Without this check S + L verifies as well, so one
// signed manifest would have several valid signature texts.
bool IsReducedScalar(const uint8_t* s) {
  for (int i = 31; i >= 0; --i) {
    if (s[i] < kGroupOrder[i]) return true;
    if (s[i] > kGroupOrder[i]) return false;
  }
  return false;  // equal to L
}

// libgcrypt 1.10 aborts the whole process ("mulm_25519: different sizes") on a
// public key whose y coordinate is below 2^192. Generated keys have one with
// probability 2^-64, so such a key is simply refused.
bool HasShortY(const uint8_t* key) {
  if ((key[31] & 0x7f) != 0) return false;
  for (int i = 24; i < 31; ++i)
    if (key[i] != 0) return false;
  return true;
}

}  // namespace

bool VerifyEd25519(std::span<const uint8_t, 32> publicKey, const void* message, size_t length,
                   std::span<const uint8_t, 64> signature) {
  if (length > static_cast<size_t>(INT_MAX) || (message == nullptr && length != 0)) return false;
  if (!IsReducedScalar(signature.data() + 32)) return false;
  if (HasShortY(publicKey.data())) return false;

  static const uint8_t kEmpty = 0;
  const auto* bytes = static_cast<const uint8_t*>(message == nullptr ? &kEmpty : message);
  // k = SHA-512(R || A || M) mod L; valid when [S]B - [k]A encodes to R exactly,
  // so R never has to be decoded and a non-canonical R never matches.
  uint8_t digest[64], k[32], check[32];
  if (!Sha512Of({signature.first<32>(), publicKey, std::span<const uint8_t>(bytes, length)}, digest) ||
      !ReduceModOrder(digest, k) || !CombineWithKey(publicKey.data(), signature.data() + 32, k, check))
    return false;
  return std::equal(check, check + 32, signature.data());
}

}  // namespace dl
