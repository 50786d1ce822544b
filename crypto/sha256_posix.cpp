// SHA-256 over libgcrypt.
#include <gcrypt.h>

#include <cstring>

#include "crypto/gcrypt_init.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

gcry_md_hd_t Md(void* handle) { return static_cast<gcry_md_hd_t>(handle); }

}  // namespace

Sha256::Sha256() {
  if (!InitGcrypt()) return;
  gcry_md_hd_t md = nullptr;
  if (gcry_md_open(&md, GCRY_MD_SHA256, 0) == 0) handle_ = md;
}

void Sha256::Destroy() {
  if (handle_ != nullptr) gcry_md_close(Md(handle_));
  handle_ = nullptr;
}

bool Sha256::Feed(const uint8_t* bytes, uint32_t length) {
  gcry_md_write(Md(handle_), bytes, length);
  return true;
}

bool Sha256::FinishDigest(uint8_t* digest) {
  const unsigned char* result = gcry_md_read(Md(handle_), GCRY_MD_SHA256);
  if (result != nullptr) std::memcpy(digest, result, 32);
  gcry_md_reset(Md(handle_));
  return result != nullptr;
}

}  // namespace dl
