// One synchronisation ("eşleme") of the installation with the patch server:
// obtain and verify the manifest, compare every file with it, repair what
// differs, replace the launcher when the release carries a newer one, clean up
// what the release no longer wants, and report one outcome with a message.
#pragma once

#include <atomic>

#include "update/sync_types.h"

namespace dl {

// Blocking; runs on a worker thread the caller owns and starts its own hashing
// and download threads, joining them before it returns. `options` is read-only;
// `progress` must outlive the call and may be read at any time; setting `cancel`
// from any thread ends the run at its next check with Cancelled. Never throws:
// even an unexpected failure comes back as an Error result.
SyncResult RunSync(const SyncOptions& options, SyncProgress& progress, const std::atomic<bool>& cancel);

}  // namespace dl
