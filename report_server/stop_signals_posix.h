// SIGINT and SIGTERM turned into a call on a thread of their own, so the
// server stops between requests and finishes what it has taken. Construct
// before any other thread starts (the signals are blocked in every thread
// made after). Owned by main; the destructor joins the thread.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace dl {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Calls `onStop` once, on the signal thread, when a stop signal comes.
  void OnStop(std::function<void()> onStop);

  // Ends the signal thread: after it returns `onStop` has either run to its
  // end or will never run. Called by the destructor too.
  void Finish();

 private:
  std::thread waiter_;
  std::atomic<bool> finishing_{false};
};

}  // namespace dl
