// The launcher's built-in table of trusted manifest signing keys: one row per
// release key of this build (release_key.h), in the setting's order, named as
// the setting names them (the first unnamed one "tarnh-2026-11").
// Constant after first use; thread-safe.
#pragma once

#include <cstdint>

#include "release/trusted_key.h"

namespace dl {

// The table both callers of a sync run pass in SyncOptions; lives for the whole
// process. Its row count is TrustedKeyCount().
const TrustedKey* TrustedKeyTable();
int32_t TrustedKeyCount();

}  // namespace dl
