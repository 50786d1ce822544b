// Ed25519 arithmetic over libgcrypt's elliptic-curve functions.
#include "crypto/ed25519_group.h"

#include <gcrypt.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "crypto/gcrypt_init.h"

namespace dl {
namespace {

struct MpiRelease {
  void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<std::remove_pointer_t<gcry_mpi_t>, MpiRelease>;
struct PointRelease {
  void operator()(gcry_mpi_point_t point) const { gcry_mpi_point_release(point); }
};
using Point = std::unique_ptr<std::remove_pointer_t<gcry_mpi_point_t>, PointRelease>;
struct ContextRelease {
  void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<gcry_ctx_t>, ContextRelease>;

// Kept by the compiler although the buffer dies right after.
void WipeBytes(void* data, size_t length) {
  volatile uint8_t* bytes = static_cast<volatile uint8_t*>(data);
  for (size_t i = 0; i < length; ++i) bytes[i] = 0;
}

Context Curve() {
  gcry_ctx_t raw = nullptr;
  if (!InitGcrypt() || gcry_mpi_ec_new(&raw, nullptr, "Ed25519") != 0) return nullptr;
  return Context(raw);
}

// Secret numbers (a private scalar, a nonce) are marked secure: libgcrypt then
// keeps them in its secure memory, wipes them when freed, and multiplies a
// point by them along its constant-time path, whose time and memory accesses
// do not depend on the scalar's bits.
Mpi FromLittleEndian(const uint8_t* bytes, size_t length, bool secret = false) {
  // Scanned from secure memory, a number is made in secure memory from the start.
  auto* bigEndian = static_cast<uint8_t*>(secret ? gcry_malloc_secure(length) : gcry_malloc(length));
  if (bigEndian == nullptr) return nullptr;
  std::reverse_copy(bytes, bytes + length, bigEndian);
  gcry_mpi_t raw = nullptr;
  const bool scanned = gcry_mpi_scan(&raw, GCRYMPI_FMT_USG, bigEndian, length, nullptr) == 0;
  WipeBytes(bigEndian, length);
  gcry_free(bigEndian);
  if (!scanned) return nullptr;
  // Without the secure pool (a program that did not ask for it) the mark still
  // chooses the constant-time multiplication.
  if (secret) gcry_mpi_set_flag(raw, GCRYMPI_FLAG_SECURE);
  return Mpi(raw);
}

// The value as 32 little-endian bytes; false when it does not fit.
bool ToLittleEndian(gcry_mpi_t value, uint8_t out[32]) {
  uint8_t bigEndian[32];
  size_t written = 0;
  const bool printed = gcry_mpi_print(GCRYMPI_FMT_USG, bigEndian, sizeof(bigEndian), &written, value) == 0;
  if (printed) {
    std::fill(out, out + 32, 0);
    std::reverse_copy(bigEndian, bigEndian + written, out);
  }
  WipeBytes(bigEndian, sizeof(bigEndian));
  return printed;
}

bool Encode(gcry_mpi_point_t point, gcry_ctx_t curve, uint8_t encoded[32]) {
  const Mpi x(gcry_mpi_new(0)), y(gcry_mpi_new(0));
  if (gcry_mpi_ec_get_affine(x.get(), y.get(), point, curve) != 0 || !ToLittleEndian(y.get(), encoded)) return false;
  if (gcry_mpi_test_bit(x.get(), 0)) encoded[31] |= 0x80;
  return true;
}

Mpi Order(gcry_ctx_t curve) { return Mpi(gcry_mpi_ec_get_mpi("n", curve, 1)); }

}  // namespace

bool Sha512Of(std::initializer_list<std::span<const uint8_t>> parts, uint8_t digest[64]) {
  if (!InitGcrypt()) return false;
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, GCRY_MD_SHA512, 0) != 0) return false;
  for (std::span<const uint8_t> part : parts) gcry_md_write(md, part.data(), part.size());
  const unsigned char* result = gcry_md_read(md, GCRY_MD_SHA512);
  if (result != nullptr) std::copy(result, result + 64, digest);
  gcry_md_close(md);
  return result != nullptr;
}

bool ReduceModOrder(const uint8_t wide[64], uint8_t scalar[32], bool secret) {
  const Context curve = Curve();
  if (!curve) return false;
  const Mpi value = FromLittleEndian(wide, 64, secret), order = Order(curve.get());
  if (!value || !order) return false;
  gcry_mpi_mod(value.get(), value.get(), order.get());
  return ToLittleEndian(value.get(), scalar);
}

bool MulAddModOrder(const uint8_t a[32], const uint8_t b[32], const uint8_t c[32], uint8_t scalar[32]) {
  const Context curve = Curve();
  if (!curve) return false;
  const Mpi x = FromLittleEndian(a, 32), y = FromLittleEndian(b, 32, true), z = FromLittleEndian(c, 32, true);
  gcry_mpi_set_flag(x.get(), GCRYMPI_FLAG_SECURE);  // soon a * b: secret too
  const Mpi order = Order(curve.get());
  if (!x || !y || !z || !order) return false;
  gcry_mpi_mulm(x.get(), x.get(), y.get(), order.get());
  gcry_mpi_addm(x.get(), x.get(), z.get(), order.get());
  return ToLittleEndian(x.get(), scalar);
}

bool BaseMultiple(const uint8_t scalar[32], uint8_t encoded[32]) {
  const Context curve = Curve();
  if (!curve) return false;
  const Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
  const Mpi s = FromLittleEndian(scalar, 32, true);
  const Point result(gcry_mpi_point_new(0));
  if (!base || !s) return false;
  gcry_mpi_ec_mul(result.get(), s.get(), base.get(), curve.get());
  return Encode(result.get(), curve.get(), encoded);
}

bool CombineWithKey(const uint8_t publicKey[32], const uint8_t s[32], const uint8_t k[32], uint8_t encoded[32]) {
  const Context curve = Curve();
  if (!curve) return false;
  gcry_mpi_t opaque = gcry_mpi_set_opaque_copy(nullptr, publicKey, 256);
  const Mpi keyBytes(opaque);
  const Point key(gcry_mpi_point_new(0));
  if (!keyBytes || gcry_mpi_ec_decode_point(key.get(), keyBytes.get(), curve.get()) != 0) return false;
  // -A has the same y and the opposite x: [s]B - [k]A = [s]B + [k](-A).
  const Mpi x(gcry_mpi_new(0)), y(gcry_mpi_new(0));
  if (gcry_mpi_ec_get_affine(x.get(), y.get(), key.get(), curve.get()) != 0) return false;
  const Mpi p(gcry_mpi_ec_get_mpi("p", curve.get(), 1));
  if (!p) return false;
  if (gcry_mpi_cmp_ui(x.get(), 0) != 0) gcry_mpi_sub(x.get(), p.get(), x.get());
  const Mpi one(gcry_mpi_set_ui(nullptr, 1));
  const Point negated(gcry_mpi_point_set(nullptr, x.get(), y.get(), one.get()));

  const Point base(gcry_mpi_ec_get_point("g", curve.get(), 1));
  const Mpi sValue = FromLittleEndian(s, 32), kValue = FromLittleEndian(k, 32);
  if (!base || !sValue || !kValue || !negated) return false;
  const Point sB(gcry_mpi_point_new(0)), kA(gcry_mpi_point_new(0)), sum(gcry_mpi_point_new(0));
  gcry_mpi_ec_mul(sB.get(), sValue.get(), base.get(), curve.get());
  gcry_mpi_ec_mul(kA.get(), kValue.get(), negated.get(), curve.get());
  gcry_mpi_ec_add(sum.get(), sB.get(), kA.get(), curve.get());
  return Encode(sum.get(), curve.get(), encoded);
}

}  // namespace dl
