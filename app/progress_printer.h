// The silent mode's progress lines on standard output while a run works: every
// two seconds one "  [tarama] " or "  [indirme] " line from the run's counters
// (the console line of app/progress_view.h).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "update/sync_types.h"

namespace dl {

// Owns the printer thread: Start launches it, Stop (or the destructor) wakes
// and joins it at once. The thread only reads atomics of `progress`,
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
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;  // under lock_
  std::thread thread_;
};

}  // namespace dl
