// The state one synchronisation run lends to its stages: the caller's options,
// progress and cancel flag, the result being filled, the hash cache and the
// start time. Owned by RunSync on the sync thread; the stages run there too.
#pragma once

#include <atomic>
#include <chrono>
#include <string>

#include "net/rate_limit.h"
#include "update/local/hash_cache.h"
#include "update/local/sweep_reach.h"
#include "update/sync_types.h"

namespace dl {

struct SyncRun {
  SyncRun(const SyncOptions& options, SyncProgress& progress, const std::atomic<bool>& cancel)
      : options(options), progress(progress), cancel(cancel), start(std::chrono::steady_clock::now()) {}
  SyncRun(const SyncRun&) = delete;
  SyncRun& operator=(const SyncRun&) = delete;

  const SyncOptions& options;
  SyncProgress& progress;
  const std::atomic<bool>& cancel;
  const std::chrono::steady_clock::time_point start;
  SyncResult result;
  HashCache cache;
  // What the extraneous-file sweep may delete, judged before the run wrote anything.
  SweepReach sweep;
  // The speed cap every transfer of the run shares (RunPace).
  RateLimit cap{options.maxBytesPerSec};

  // One line to the options' log, when there is one.
  void Log(const std::wstring& text) const;
  // Saves the hash cache to the data folder when it changed; a failed save only
  // costs hashing next time.
  void SaveCache();
  bool Cancelled() const { return cancel.load(); }
};

}  // namespace dl
