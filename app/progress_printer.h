// The silent mode's progress lines on standard output while a run works: every
// two seconds one "  [tarama] " or "  [indirme] " line from the run's counters.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "update/sync_types.h"

namespace dl {

// The line for the progress as it stands; empty in phases without counters
// (and while the scan has nothing to hash).
std::wstring ProgressLine(const SyncProgress& progress);

// Owns the printer thread: Start launches it, Stop (or the destructor) ends it
// within 100 ms and joins it. The thread only reads atomics of `progress`,
// which must outlive the printer, and writes without the log's lock: each line
// goes out in one write call.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(const SyncProgress& progress) : progress_(progress) {}
  ~ProgressPrinter() { Stop(); }
  ProgressPrinter(const ProgressPrinter&) = delete;
  ProgressPrinter& operator=(const ProgressPrinter&) = delete;

  // False when the thread could not be started; the run goes on without it.
  bool Start();
  void Stop();

 private:
  void Loop();

  const SyncProgress& progress_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace dl
