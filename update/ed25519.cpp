// Ed25519 verification over libgcrypt's public-key interface.
#include "update/ed25519.h"

#include <gcrypt.h>

#include <climits>
#include <memory>
#include <type_traits>

#include "update/gcrypt_init.h"

namespace dl {
namespace {

struct SexpRelease {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpRelease>;

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr uint8_t kGroupOrder[32] = {
    0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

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
  if (!InitGcrypt()) return false;

  static const uint8_t kEmpty = 0;
  if (message == nullptr) message = &kEmpty;

  // %b takes an int length and a pointer; the values stay opaque byte strings,
  // so leading zero bytes of the key, R and S are kept.
  gcry_sexp_t raw = nullptr;
  if (gcry_sexp_build(&raw, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                      32, publicKey.data()) != 0)
    return false;
  const Sexp key(raw);
  raw = nullptr;
  if (gcry_sexp_build(&raw, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                      signature.data() + 32) != 0)
    return false;
  const Sexp sig(raw);
  raw = nullptr;
  if (gcry_sexp_build(&raw, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(length), message) != 0)
    return false;
  const Sexp data(raw);

  return gcry_pk_verify(sig.get(), data.get(), key.get()) == 0;
}

}  // namespace dl
