#include <windows.h>

#include <bcrypt.h>

#include "crypto/sha256.h"

namespace dl {
namespace {

// Opened on first use and shared by every hasher for the life of the process
// (never closed); the static's initialisation is the once-only guard. A failed
// open is not retried: the process then has no SHA-256.
BCRYPT_ALG_HANDLE Provider() {
  static const BCRYPT_ALG_HANDLE provider = [] {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) handle = nullptr;
    return handle;
  }();
  return provider;
}

}  // namespace

Sha256::Sha256() {
  BCRYPT_ALG_HANDLE provider = Provider();
  if (provider == nullptr) return;
  // A reusable object starts a fresh digest after each BCryptFinishHash, so one
  // hasher serves any number of digests. The system owns the object's memory.
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCRYPT_SUCCESS(BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, BCRYPT_HASH_REUSABLE_FLAG)))
    handle_ = hash;
}

void Sha256::Destroy() {
  if (handle_ != nullptr) BCryptDestroyHash(handle_);
  handle_ = nullptr;
}

bool Sha256::Feed(const uint8_t* bytes, uint32_t length) {
  return BCRYPT_SUCCESS(BCryptHashData(handle_, const_cast<PUCHAR>(bytes), length, 0));
}

bool Sha256::FinishDigest(uint8_t* digest) { return BCRYPT_SUCCESS(BCryptFinishHash(handle_, digest, 32, 0)); }

}  // namespace dl
