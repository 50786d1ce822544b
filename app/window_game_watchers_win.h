// The window's game-side workers: one watcher per started client, waiting for
// it to end, running the crash job and posting kMsgGameExited (lParam: the
// crash job's message, new-allocated and freed by the window, or null), and
// the start-up crash job over the run before this launcher.
//
// Everything but the threads' own work belongs to the window thread. Cancel
// ends the watchers' waits within a tenth of a second; a crash job already at
// work does not stop, so the close waits only a bounded time (WaitEnded) and
// ends the process when a job is still busy. The destructor cancels and joins.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/play_and_watch.h"
#include "crash/crash_job.h"

namespace dl {

class WindowGameWatchers {
 public:
  WindowGameWatchers() = default;
  ~WindowGameWatchers();  // cancels and joins
  WindowGameWatchers(const WindowGameWatchers&) = delete;
  WindowGameWatchers& operator=(const WindowGameWatchers&) = delete;

  // Watches the client `play` started (with a process id) for `window`.
  void Watch(HWND window, const PlayStart& play);
  // Judges the game run before this launcher.
  void JudgeRunBefore(const CrashJobOptions& job);

  void Cancel() { cancel_ = true; }
  // Joins the workers that have ended, waiting up to `waitMs` for the rest;
  // true when none is left.
  bool WaitEnded(int32_t waitMs);

 private:
  struct Worker {
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void Add(std::unique_ptr<Worker> worker);

  std::atomic<bool> cancel_{false};
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace dl
