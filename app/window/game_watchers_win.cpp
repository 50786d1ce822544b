/*
 * Runs each watched client and the start-up crash job on its own thread, each wrapped in a Worker
 * whose done flag the thread sets as its last step. Watch threads push one message per end into
 * ended_ under endedLock_ and then post kMsgGameExited, and the window thread drains that queue
 * with TakeEnded. Add reaps finished workers before storing a new one. WaitEnded joins only
 * workers marked done, polling every 5 ms.
 */
#include "app/window/game_watchers_win.h"

#include <string>

#include "app/window/launcher_window_names_win.h"

namespace dl {

WindowGameWatchers::~WindowGameWatchers() {
  cancel_ = true;
  for (const std::unique_ptr<Worker>& worker : workers_)
    if (worker->thread.joinable()) worker->thread.join();
}

void WindowGameWatchers::Watch(HWND window, const PlayStart& play) {
  auto worker = std::make_unique<Worker>();
  Worker* self = worker.get();
  // self points into the Worker that workers_ owns; it stays valid because a worker is erased only
  // after its thread has set done and been joined.
  worker->thread = std::thread([this, self, window, play] {
    WatchUntilEnded(play, &cancel_, [this, window](const GameEnded& ended) {
      // The window hears of every end; without the crash job's findings the text is empty.
      try {
        std::lock_guard<std::mutex> lock(endedLock_);
        ended_.push_back(ended.judged ? ended.crash.message : std::wstring());
      } catch (...) {
        // If queueing throws, nothing is posted, so the window never gets a post without a queued
        // entry.
        return;
      }
      PostMessageW(window, kMsgGameExited, 0, 0);
    });
    self->done = true;
  });
  Add(std::move(worker));
}

bool WindowGameWatchers::TakeEnded(std::wstring& message) {
  std::lock_guard<std::mutex> lock(endedLock_);
  if (ended_.empty()) return false;
  message = std::move(ended_.front());
  ended_.pop_front();
  return true;
}

void WindowGameWatchers::JudgeRunBefore(const CrashJobOptions& job) {
  auto worker = std::make_unique<Worker>();
  Worker* self = worker.get();
  worker->thread = std::thread([self, job] {
    try {
      RunCrashJob(job, nullptr);
    } catch (...) {
      // The next start judges the game run again.
    }
    self->done = true;
  });
  Add(std::move(worker));
}

void WindowGameWatchers::Add(std::unique_ptr<Worker> worker) {
  WaitEnded(0);  // the ended ones go, so a long session does not collect threads
  workers_.push_back(std::move(worker));
}

bool WindowGameWatchers::WaitEnded(int32_t waitMs) {
  for (int32_t waited = 0;; waited += 5) {
    // Walks backward so that erasing index i leaves the indices still to visit unchanged.
    for (size_t i = workers_.size(); i-- > 0;) {
      if (!workers_[i]->done) continue;
      workers_[i]->thread.join();
      workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (workers_.empty()) return true;
    // With waitMs 0 this returns after one pass; with 500 it passes up to about 101 times,
    // sleeping 5 ms between passes.
    if (waited >= waitMs) return false;
    Sleep(5);
  }
}

}  // namespace dl
