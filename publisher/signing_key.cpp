// Key generation and signing over libgcrypt's public-key interface.
#include "publisher/signing_key.h"

#include <gcrypt.h>

#include <climits>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "base/text.h"
#include "crypto/ed25519.h"
#include "crypto/ed25519_group.h"
#include "crypto/gcrypt_init.h"
#include "crypto/key_id.h"

namespace dl {
namespace {

struct SexpRelease {
  void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<std::remove_pointer_t<gcry_sexp_t>, SexpRelease>;

struct ContextRelease {
  void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, ContextRelease>;

struct MpiRelease {
  void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiRelease>;

constexpr char kNoLibrary[] = "şifreleme kitaplığı başlatılamadı (libgcrypt)";

// The same refusal as the launcher's verifier (see crypto/ed25519.cpp).
bool HasShortY(const uint8_t* key) {
  if ((key[31] & 0x7f) != 0) return false;
  for (int i = 24; i < 31; ++i)
    if (key[i] != 0) return false;
  return true;
}

// The 32 bytes of one token's value; libgcrypt may put the 0x40 prefix of
// its compressed-point form before a public key.
bool TokenBytes(gcry_sexp_t list, const char* name, uint8_t* out) {
  const Sexp token(gcry_sexp_find_token(list, name, 0));
  if (!token) return false;
  size_t length = 0;
  const char* data = gcry_sexp_nth_data(token.get(), 1, &length);
  if (data == nullptr) return false;
  if (length == 33 && static_cast<uint8_t>(data[0]) == 0x40) {
    ++data;
    --length;
  }
  if (length != 32) return false;
  std::memcpy(out, data, 32);
  return true;
}

std::string GcryptError(const char* what, gcry_error_t code) { return std::string(what) + ": " + gcry_strerror(code); }

}  // namespace

void WipeSecret(void* data, size_t length) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}

void WipeSecret(std::string& text) {
  WipeSecret(text.data(), text.size());
  text.clear();
}

SigningKey::SigningKey(SigningKey&& other) noexcept : seed(other.seed), publicKey(other.publicKey) {
  WipeSecret(other.seed.data(), other.seed.size());
}

SigningKey& SigningKey::operator=(SigningKey&& other) noexcept {
  if (this != &other) {
    seed = other.seed;
    publicKey = other.publicKey;
    WipeSecret(other.seed.data(), other.seed.size());
  }
  return *this;
}

bool SigningKeyFromSeed(const uint8_t* seed, SigningKey& out, std::string& error) {
  if (!InitGcrypt()) {
    error = kNoLibrary;
    return false;
  }
  gcry_sexp_t raw = nullptr;
  gcry_error_t code =
      gcry_sexp_build(&raw, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))", 32, seed);
  if (code != 0) {
    error = GcryptError("özel anahtar hazırlanamadı", code);
    return false;
  }
  const Sexp key(raw);
  gcry_ctx_t rawContext = nullptr;
  code = gcry_mpi_ec_new(&rawContext, key.get(), nullptr);
  if (code != 0) {
    error = GcryptError("özel anahtar hazırlanamadı", code);
    return false;
  }
  const Context context(rawContext);
  // "q@eddsa" computes the public point from d and gives it in the 32-byte form.
  const Mpi q(gcry_mpi_ec_get_mpi("q@eddsa", context.get(), 1));
  unsigned int bits = 0;
  const void* bytes = q ? gcry_mpi_get_opaque(q.get(), &bits) : nullptr;
  if (bytes == nullptr || bits != 256) {
    error = "genel anahtar hesaplanamadı";
    return false;
  }
  SigningKey key32;
  std::memcpy(key32.seed.data(), seed, 32);
  std::memcpy(key32.publicKey.data(), bytes, 32);
  out = std::move(key32);
  return true;
}

bool GenerateSigningKey(SigningKey& out, std::string& error) {
  if (!InitGcrypt()) {
    error = kNoLibrary;
    return false;
  }
  for (int attempt = 0; attempt < 4; ++attempt) {
    gcry_sexp_t rawParameters = nullptr;
    gcry_error_t code = gcry_sexp_build(&rawParameters, nullptr, "(genkey (ecc (curve Ed25519) (flags eddsa)))");
    if (code != 0) {
      error = GcryptError("anahtar üretilemedi", code);
      return false;
    }
    const Sexp parameters(rawParameters);
    gcry_sexp_t rawPair = nullptr;
    code = gcry_pk_genkey(&rawPair, parameters.get());
    if (code != 0) {
      error = GcryptError("anahtar üretilemedi", code);
      return false;
    }
    const Sexp pair(rawPair);
    SigningKey generated;
    uint8_t q[32];
    if (!TokenBytes(pair.get(), "d", generated.seed.data()) || !TokenBytes(pair.get(), "q", q)) {
      error = "üretilen anahtar okunamadı";
      return false;
    }
    // The public half is computed again the way a loaded key gets it, so the
    // printed key is the one every later signature verifies under.
    SigningKey derived;
    if (!SigningKeyFromSeed(generated.seed.data(), derived, error)) return false;
    if (std::memcmp(derived.publicKey.data(), q, 32) != 0) {
      error = "üretilen anahtarın genel yarısı tutarsız";
      return false;
    }
    if (HasShortY(derived.publicKey.data())) continue;
    out = std::move(derived);
    return true;
  }
  error = "kullanılabilir anahtar üretilemedi";
  return false;
}

bool SignEd25519(const SigningKey& key, const void* message, size_t length, std::array<uint8_t, 64>& signature,
                 std::string& error) {
  if (!InitGcrypt()) {
    error = kNoLibrary;
    return false;
  }
  if (length > static_cast<size_t>(INT_MAX)) {
    error = "imzalanacak veri çok büyük";
    return false;
  }
  static const uint8_t kEmpty = 0;
  const auto* bytes = static_cast<const uint8_t*>(message == nullptr ? &kEmpty : message);
  const std::span<const uint8_t> text(bytes, length);

  // RFC 8032 5.1.6, streamed: libgcrypt's own signing call cannot take a
  // message of 64 KiB or more.
  uint8_t expanded[64], digest[64], a[32], r[32], k[32];
  std::array<uint8_t, 64> made{};
  const bool signedOk = [&] {
    if (!Sha512Of({std::span<const uint8_t>(key.seed)}, expanded)) return false;
    std::copy(expanded, expanded + 32, a);
    a[0] &= 248;
    a[31] &= 127;
    a[31] |= 64;
    if (!Sha512Of({std::span<const uint8_t>(expanded + 32, 32), text}, digest) || !ReduceModOrder(digest, r, true) ||
        !BaseMultiple(r, made.data()))
      return false;
    if (!Sha512Of({std::span<const uint8_t>(made.data(), 32), std::span<const uint8_t>(key.publicKey), text}, digest) ||
        !ReduceModOrder(digest, k))
      return false;
    return MulAddModOrder(k, a, r, made.data() + 32);
  }();
  WipeSecret(expanded, sizeof(expanded));
  WipeSecret(a, sizeof(a));
  WipeSecret(r, sizeof(r));
  if (!signedOk) {
    error = "imzalanamadı";
    return false;
  }
  if (!VerifyEd25519(std::span<const uint8_t, 32>(key.publicKey), message, length,
                     std::span<const uint8_t, 64>(made))) {
    error = "yapılan imza doğrulanamadı (anahtar bozuk olabilir)";
    return false;
  }
  signature = made;
  return true;
}

std::string PublicKeyHex(const std::array<uint8_t, 32>& publicKey) {
  return LowerHex(publicKey.data(), publicKey.size());
}

bool ParsePublicKeyHex(std::string_view text, std::array<uint8_t, 32>& out) {
  if (text.size() != 64) return false;
  std::array<uint8_t, 32> key{};
  for (size_t i = 0; i < 64; ++i) {
    const char c = text[i];
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (v < 0) return false;
    key[i / 2] = static_cast<uint8_t>(key[i / 2] << 4 | v);
  }
  out = key;
  return true;
}

std::string KeyIdHex(const std::array<uint8_t, 32>& publicKey) { return Ed25519KeyId(publicKey); }

}  // namespace dl
