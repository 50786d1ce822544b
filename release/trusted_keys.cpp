#include "release/trusted_keys.h"

#include <cstring>
#include <vector>

#include "release/release_key.h"

namespace dl {

const TrustedKey* TrustedKeyTable() {
  // Built on first use rather than at start-up, so no other static's
  // initialisation order matters. The names point into ReleaseKeys(), which
  // lives as long.
  static const std::vector<TrustedKey> table = [] {
    std::vector<TrustedKey> rows;
    for (const ReleaseKey& key : ReleaseKeys()) {
      TrustedKey row{key.name.c_str(), {}};
      std::memcpy(row.publicKey, key.publicKey.data(), sizeof row.publicKey);
      rows.push_back(row);
    }
    return rows;
  }();
  return table.data();
}

int32_t TrustedKeyCount() { return static_cast<int32_t>(ReleaseKeys().size()); }

}  // namespace dl
