// One row of the launcher's table of trusted manifest signing keys.
#pragma once

#include <cstdint>

namespace dl {

struct TrustedKey {
  const char* keyName;  // rows with a null name are skipped
  uint8_t publicKey[32];
};

}  // namespace dl
