// The window's synchronisation worker: one run at a time on its own thread,
// which posts kMsgSyncFinished to the window when the run has ended. The
// window then takes the result with Finish, which joins the thread.
//
// Start, Finish and the destructor belong to the window thread. Cancel asks
// the run to stop; it stops between reads and files, and a run that does not
// stop in time is left to the window's close, which ends the process (holding
// the exit lock, so a self-update's swap is never cut in half).
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>

#include "update/sync_types.h"

namespace dl {

class WindowSyncDriver {
 public:
  WindowSyncDriver() = default;
  ~WindowSyncDriver();  // cancels and joins
  WindowSyncDriver(const WindowSyncDriver&) = delete;
  WindowSyncDriver& operator=(const WindowSyncDriver&) = delete;

  // Starts a run that reports to `window`; false while the last run's thread
  // has not been finished.
  bool Start(HWND window, const SyncOptions& options);
  // Whether a run's thread is there: working, or ended and not yet finished.
  bool Busy() const { return thread_.joinable(); }
  // The counters of the latest run, null before the first; kept until the next Start.
  SyncProgress* progress() { return progress_.get(); }
  // After kMsgSyncFinished: joins the thread and gives the run's result.
  SyncResult Finish();

  void Cancel() { cancel_ = true; }
  // No run is working (its thread may still wait for Finish).
  bool Done() const { return done_; }
  // Takes the self-update's exit lock for good, before the process is ended
  // outright while a run still works.
  void HoldExitLock();

 private:
  std::thread thread_;
  std::unique_ptr<SyncProgress> progress_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{true};
  SyncResult result_;  // written by the thread, read after the join
};

}  // namespace dl
