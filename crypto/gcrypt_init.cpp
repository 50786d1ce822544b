#include "crypto/gcrypt_init.h"

#include <gcrypt.h>

namespace dl {

bool InitGcrypt() {
  // libgcrypt wants its version check before any other call and the "finished"
  // control before use. We only hash and verify public data, so the secure
  // memory pool (and its mlock warnings) is switched off.
  static const bool ready = [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

}  // namespace dl
