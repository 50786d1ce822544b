#include "base/worker_threads.h"

#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace dl {

ThreadsRun RunOnThreads(int32_t threads, bool callerWorks, const std::function<void()>& work) {
  ThreadsRun run;
  std::mutex failureLock;
  const auto guarded = [&] {
    try {
      work();
    } catch (...) {
      std::lock_guard<std::mutex> hold(failureLock);
      if (!run.failure) run.failure = std::current_exception();
    }
  };
  std::vector<std::thread> started;
  const int32_t spawn = callerWorks ? threads - 1 : threads;
  for (int32_t i = 0; i < spawn; ++i) {
    try {
      started.emplace_back(guarded);
    } catch (const std::system_error&) {
      run.allStarted = false;
      break;
    }
  }
  if (callerWorks) guarded();
  for (std::thread& thread : started) thread.join();
  run.started = static_cast<int32_t>(started.size()) + (callerWorks ? 1 : 0);
  return run;
}

}  // namespace dl
