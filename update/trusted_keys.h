// The launcher's built-in table of trusted manifest signing keys: one row,
// "tarnh-2026-11", holding the release key of this build (release_key.h).
// Constant after first use; thread-safe.
#pragma once

#include <cstdint>

#include "update/trusted_key.h"

namespace dl {

// The table both callers of a sync run pass in SyncOptions; lives for the whole
// process. Its row count is TrustedKeyCount().
const TrustedKey* TrustedKeyTable();
int32_t TrustedKeyCount();

}  // namespace dl
