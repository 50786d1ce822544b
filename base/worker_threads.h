// Runs one piece of work on several threads and waits for all of them. An
// exception that escapes the work on any thread ends only that thread's share:
// it is handed back to the caller, so a worker can never end the process.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace dl {

struct ThreadsRun {
  int32_t started = 0;         // threads that ran `work`, the caller included
  bool allStarted = true;      // false when the system refused a thread
  std::exception_ptr failure;  // the first exception any thread let out
};

// Starts `threads` threads that each call `work`, or `threads` - 1 of them when
// `callerWorks` (the calling thread then calls `work` too), and returns once
// every call has returned. Threads the system refuses are left out; the others
// must share the work among themselves (work taken from a shared counter).
ThreadsRun RunOnThreads(int32_t threads, bool callerWorks, const std::function<void()>& work);

}  // namespace dl
