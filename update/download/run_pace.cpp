/*
 * Builds the transfer pace for a run from its options: the rate floor, the shared cap, and for
 * manifest fetches a deadline.
 */
#include "update/download/run_pace.h"

#include <chrono>

namespace dl {

TransferPace RunPace(const SyncOptions& options, RateLimit* cap) {
  TransferPace pace;
  pace.minBytesPerSecond = options.minRateBytesPerSec;
  pace.minRateWindowMs = options.minRateWindowSec * 1000;
  pace.cap = cap;
  return pace;
}

TransferPace ManifestPace(const SyncOptions& options, RateLimit* cap) {
  TransferPace pace = RunPace(options, cap);
  // The deadline is fixed when this is called, so the pace should be built just before the
  // manifest fetch starts.
  pace.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.manifestDeadlineSec);
  return pace;
}

}  // namespace dl
