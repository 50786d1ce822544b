// The local scan: which entries of the manifest must be downloaded. Decides from
// the file system's metadata whatever it can and takes the digests of the rest
// from the hash cache or by hashing (see stat_and_hash.h).
//
// Runs on the sync worker thread and blocks until its hashing threads finish;
// writes the scan counters of `progress` and stores fresh digests in `cache`.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "release/manifest.h"
#include "update/local/hash_cache.h"
#include "update/sync_types.h"

namespace dl {

struct ScanResult {
  // Indices into the manifest's files: first those decided from metadata, then
  // those decided by their digest, each group in manifest order.
  std::vector<uint32_t> toFetch;
  uint32_t preservedCount = 0;  // "once" files that exist and are left alone
  uint32_t rehashedCount = 0;   // digests computed by this scan, not taken from the cache
  int32_t launcherIndex = -1;   // the launcher's own entry, -1 when the manifest lacks it
  // The cancel flag stopped the hashing; `toFetch` is then incomplete and must
  // not be used.
  bool cancelled = false;
};

ScanResult ScanInstallation(const SyncOptions& options, const Manifest& manifest, HashCache& cache,
                            SyncProgress& progress, const std::atomic<bool>& cancel);

}  // namespace dl
