/*
 * Fills each scan item's digest, optionally after a fresh stat. The digest comes from the hash
 * cache when size and mtime match; otherwise the item is queued as work. The work is sorted
 * largest first and shared through a Pool, which worker threads drain by an atomic index. Each
 * worker hashes its item and caches the digest only when the file's end state matches the stat
 * taken before. Progress counters are reset before hashing and then advanced per chunk and per
 * file. Cancellation stops workers from taking new items and also decides the return value.
 */
#include "update/local/stat_and_hash.h"

#include <algorithm>
#include <thread>

#include "base/directory_list.h"
#include "base/files.h"
#include "base/worker_threads.h"

namespace dl {
namespace {

// Position in the caller's item list, plus how that item was stat-ed.
struct WorkItem {
  size_t item = 0;
  // The size and time were read through the link, so the check after hashing
  // must read them the same way.
  bool throughLink = false;
};

// State shared by every worker of one call; its references point into StatAndHash's frame, and
// `next` is the only field the workers change.
struct Pool {
  std::vector<ScanItem>& items;
  const std::vector<WorkItem>& work;
  HashCache* cache;
  const ScanProgress* progress;
  const std::atomic<bool>* cancel;
  const FileHasher& hasher;
  std::function<void(uint64_t)> onChunk;
  std::atomic<size_t> next{0};
};

// A null flag means the run is never cancelled.
bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(std::memory_order_relaxed); }

// A reparse point that is not a folder is treated as a link to a file, whose target's size and
// time must be read separately.
bool IsLinkToFile(const FileStat& stat) {
  return stat.exists && !stat.isDirectory && (stat.attributes & kAttributeReparsePoint) != 0;
}

FileStat StatAgain(const std::wstring& path, bool throughLink) {
  if (!throughLink) return StatFile(path);
  FileStat stat;
  if (StatThroughLink(path, stat) != 0) return FileStat{};
  return stat;
}

void Assign(ScanItem& item, const FileStat& stat) {
  item.exists = stat.exists;
  item.isDir = stat.isDirectory;
  item.size = static_cast<int64_t>(stat.size);
  item.mtime = static_cast<int64_t>(stat.lastWrite);
  item.attributes = stat.attributes;
}

// Returns whether the size and time came through a link. A dangling link keeps
// its own data; reading it then fails and the file is fetched again.
bool StatItem(ScanItem& item) {
  const FileStat stat = StatFile(item.fullPath);
  Assign(item, stat);
  if (!IsLinkToFile(stat)) return false;
  FileStat target;
  if (StatThroughLink(item.fullPath, target) != 0) return false;
  Assign(item, target);
  return true;
}

void HashOne(Pool& pool, const WorkItem& work) {
  ScanItem& item = pool.items[work.item];
  // The hasher reports the bytes read and, when it knows them, the file's size and write time at
  // the end of the read.
  HashFileResult result = pool.hasher(item.fullPath, pool.cancel, pool.onChunk);
  if (result.ok) {
    item.sha256 = std::move(result.sha256);
    item.hashed = true;
    if (pool.cache != nullptr) {
      // A file rewritten while it was read may not match the digest just taken.
      FileStat after;
      if (result.endKnown) {
        after.exists = true;
        after.size = result.endSize;
        after.lastWrite = result.endLastWrite;
      } else {
        // Without an end state from the hasher, the file is stat-ed again the same way it was
        // first stat-ed, directly or through the link.
        after = StatAgain(item.fullPath, work.throughLink);
      }
      // Caching needs the end size and time to equal those the item was looked up with, and the
      // byte count to equal the size; a 5-byte file reported as 4 bytes read keeps its digest but
      // is not stored.
      if (after.exists && !after.isDirectory && static_cast<int64_t>(after.size) == item.size &&
          static_cast<int64_t>(after.lastWrite) == item.mtime && result.bytes == after.size) {
        pool.cache->Store(item.path, item.size, item.mtime, item.sha256);
      }
    }
  } else if (!result.cancelled) {
    // A cancelled read leaves winError at 0, since a cancellation is not a failure of the file.
    item.winError = result.winError;
  }
  // Counted on success, failure and cancellation alike, so filesDone reaches filesTotal when
  // nothing is cancelled.
  if (pool.progress != nullptr) pool.progress->filesDone.fetch_add(1, std::memory_order_relaxed);
}

void RunWorker(Pool& pool) {
  for (;;) {
    // Checked before each new item; a file already started is left to the hasher, which receives
    // the same flag.
    if (IsSet(pool.cancel)) return;
    // Each position goes to exactly one worker; a worker that draws a position past the end
    // returns.
    const size_t position = pool.next.fetch_add(1, std::memory_order_relaxed);
    if (position >= pool.work.size()) return;
    HashOne(pool, pool.work[position]);
  }
}

}  // namespace

// Example: requested 0, 8 processors and 2 work items gives min(4, 2) = 2 threads; requested 5
// with 0 work items gives 1.
int32_t HashThreadCount(int32_t requested, uint32_t processors, size_t workItems) {
  size_t count = 0;
  if (requested >= 1) {
    count = static_cast<size_t>(requested);
  } else {
    count = std::clamp<uint32_t>(processors, 1, 4);
  }
  count = std::min(count, workItems);
  return static_cast<int32_t>(std::max<size_t>(count, 1));
}

bool StatAndHash(std::vector<ScanItem>& items, HashCache* cache, const HashOptions& options,
                 const ScanProgress* progress, const std::atomic<bool>* cancel) {
  return StatAndHash(items, cache, options, progress, cancel, HashFile);
}

bool StatAndHash(std::vector<ScanItem>& items, HashCache* cache, const HashOptions& options,
                 const ScanProgress* progress, const std::atomic<bool>* cancel, const FileHasher& hasher) {
  std::vector<WorkItem> work;
  uint64_t bytesTotal = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    ScanItem& item = items[i];
    // Earlier results are cleared first, so missing items and folders end unhashed with no error.
    item.sha256.clear();
    item.hashed = false;
    item.fromCache = false;
    item.winError = 0;
    // Without statFirst, the caller's size and mtime are used as they are.
    const bool throughLink = options.statFirst && StatItem(item);
    if (!item.exists || item.isDir) continue;
    // Repair skips the lookup, so every existing file is hashed and its cache entry is stored
    // again.
    if (!options.repair && cache != nullptr && cache->Lookup(item.path, item.size, item.mtime, item.sha256)) {
      item.hashed = true;
      item.fromCache = true;
      continue;
    }
    work.push_back({i, throughLink});
    // Only files that will be read count toward bytesTotal; cache hits do not.
    bytesTotal += static_cast<uint64_t>(item.size);
  }

  if (progress != nullptr) {
    progress->bytesDone.store(0);
    progress->filesDone.store(0);
    progress->bytesTotal.store(bytesTotal);
    progress->filesTotal.store(static_cast<int32_t>(work.size()));
  }
  // With nothing to hash, no thread starts, and the result is true even when cancel is set.
  if (work.empty()) return true;

  // Largest first, so the last files handed out are small and the pool ends evenly.
  std::stable_sort(work.begin(), work.end(),
                   [&items](const WorkItem& a, const WorkItem& b) { return items[a.item].size > items[b.item].size; });

  // onChunk stays empty when no progress is reported.
  Pool pool{items, work, cache, progress, cancel, hasher, {}};
  if (progress != nullptr) {
    std::atomic<uint64_t>* done = &progress->bytesDone;
    pool.onChunk = [done](uint64_t length) { done->fetch_add(length, std::memory_order_relaxed); };
  }

  const int32_t threadCount = HashThreadCount(options.threads, std::thread::hardware_concurrency(), work.size());
  // The calling thread only waits, unless it is the only one; threads the
  // system refuses leave the list to the ones already running.
  ThreadsRun run = RunOnThreads(threadCount, threadCount == 1, [&pool] { RunWorker(pool); });
  // If no thread could be started at all, the list is run once more on the calling thread alone.
  if (run.started == 0) run = RunOnThreads(1, true, [&pool] { RunWorker(pool); });
  if (run.failure) std::rethrow_exception(run.failure);
  // Read after all work, so a flag set during the last file still gives false even when every
  // digest is in place.
  return !IsSet(cancel);
}

}  // namespace dl
