// The window's game-side workers: one watcher per started client, waiting for
// it to end, running the crash job, queueing its message and posting
// kMsgGameExited, and the start-up crash job over the run before this
// launcher. The posted message carries nothing: any program on the desktop can
// post one, so the window takes what ended from the queue (TakeEnded) and a
// message with nothing queued means nothing.
//
// Everything but the threads' own work belongs to the window thread. Cancel
// ends the watchers' waits within a tenth of a second; a crash job already at
// work does not stop, so the close waits only a bounded time (WaitEnded) and
// ends the process when a job is still busy. The destructor cancels and joins.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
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

  // The oldest end not yet taken: true with the crash job's message (empty
  // without its findings); false when none is queued. Any thread.
  bool TakeEnded(std::wstring& message);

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
  std::mutex endedLock_;
  std::deque<std::wstring> ended_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace dl
