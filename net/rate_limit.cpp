#include "net/rate_limit.h"

#include <algorithm>
#include <thread>

namespace dl {
namespace {

constexpr auto kBurst = std::chrono::milliseconds(100);
constexpr auto kSlice = std::chrono::milliseconds(50);

}  // namespace

std::chrono::milliseconds RateLimit::Take(uint64_t bytes, const std::atomic<bool>* cancel) {
  if (rate_ == 0 || bytes == 0) return std::chrono::milliseconds(0);
  const Clock::time_point start = Clock::now();
  Clock::time_point wakeAt;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Time nobody used is not saved up beyond the burst.
    free_ = std::max(free_, start - kBurst);
    free_ += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bytes) / static_cast<double>(rate_)));
    wakeAt = free_;
  }
  for (Clock::time_point now = start; now < wakeAt; now = Clock::now()) {
    if (cancel != nullptr && cancel->load()) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(wakeAt - now, kSlice));
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

}  // namespace dl
