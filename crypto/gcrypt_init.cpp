#include "crypto/gcrypt_init.h"

#include <gcrypt.h>

#include <mutex>

namespace dl {
namespace {

// Room for the few secret numbers of one signature, many times over.
constexpr size_t kSecureMemoryBytes = 32768;

struct Prepared {
  bool ready = false;
  bool secureMemory = false;
};

// libgcrypt wants its version check before any other call and the "finished"
// control before use; the secure memory choice can be made only once, before
// that.
const Prepared& Prepare(bool secureMemory) {
  static Prepared prepared;
  static std::once_flag once;
  std::call_once(once, [secureMemory] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return;
    if (secureMemory) {
      // Without the privilege to lock memory the pool still works, unlocked:
      // the warning about it would only confuse the operator.
      gcry_control(GCRYCTL_SUSPEND_SECMEM_WARN);
      prepared.secureMemory = gcry_control(GCRYCTL_INIT_SECMEM, kSecureMemoryBytes, 0) == 0;
      gcry_control(GCRYCTL_RESUME_SECMEM_WARN);
    } else {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    }
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    prepared.ready = true;
  });
  return prepared;
}

}  // namespace

bool InitGcrypt() { return Prepare(false).ready; }

bool InitGcryptSecureMemory() {
  const Prepared& prepared = Prepare(true);
  return prepared.ready && prepared.secureMemory;
}

}  // namespace dl
