// Digests of a list of installation files: from the hash cache where a file's
// size and last-write time are unchanged, otherwise by reading the file on a
// small pool of threads, largest files first.
//
// Blocking: the calling thread waits for every worker before it returns. Each
// worker writes only the items it took; the cache has its own lock; the progress
// counters may be read from any thread while the hashing runs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "crypto/hash_file.h"
#include "update/local/hash_cache.h"
#include "update/local/scan_item.h"
#include "update/sync_types.h"

namespace dl {

struct HashOptions {
  bool repair = false;  // ignore the cache and hash every file
  int32_t threads = 0;  // hashing threads; 0 or less = automatic
  // Stat every item before deciding (a file link is stat-ed again through an
  // opened handle, so its target counts). Off when the caller has stat-ed them.
  bool statFirst = false;
};

// Threads for `workItems` files: `requested` when it is 1 or more, otherwise the
// logical processors clamped to 1..4 (0 reported counts as 1); then at most one
// per work item and never fewer than 1.
int32_t HashThreadCount(int32_t requested, uint32_t processors, size_t workItems);

// Fills sha256, hashed, fromCache and winError of every item; items that do not
// exist or are folders are left unhashed. A file whose size or last-write time
// changed while it was read is used for this comparison but not cached. `cache`,
// `progress` and `cancel` may be null. True when nothing needed hashing;
// otherwise false exactly when `cancel` is set once the workers have finished
// (the digests are then incomplete). An exception on a hashing thread comes out
// of this call on the calling thread once every worker has stopped.
bool StatAndHash(std::vector<ScanItem>& items, HashCache* cache, const HashOptions& options,
                 const ScanProgress* progress, const std::atomic<bool>* cancel);

// The same with the file hasher supplied (HashFile in the program; tests wrap it
// to act on a file at an exact moment of its reading). Called on worker threads.
using FileHasher = std::function<HashFileResult(const std::wstring& path, const std::atomic<bool>* cancel,
                                                const std::function<void(uint64_t)>& progress)>;
bool StatAndHash(std::vector<ScanItem>& items, HashCache* cache, const HashOptions& options,
                 const ScanProgress* progress, const std::atomic<bool>* cancel, const FileHasher& hasher);

}  // namespace dl
