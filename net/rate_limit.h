// A download speed cap shared by every transfer that holds it: each received
// piece is paid for in time, so all workers together stay at the cap however
// many of them run. A short burst (a tenth of a second's worth) is allowed.
// Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace dl {

class RateLimit {
 public:
  // 0 bytes per second: no cap (Take never waits).
  explicit RateLimit(uint64_t bytesPerSecond) : rate_(bytesPerSecond) {}
  RateLimit(const RateLimit&) = delete;
  RateLimit& operator=(const RateLimit&) = delete;

  uint64_t bytesPerSecond() const { return rate_; }

  // Counts `bytes` as received and waits until they fit under the cap; returns
  // how long it waited. Waits in short slices and returns early once `cancel`
  // (when given) is set.
  std::chrono::milliseconds Take(uint64_t bytes, const std::atomic<bool>* cancel);

 private:
  using Clock = std::chrono::steady_clock;
  const uint64_t rate_;
  std::mutex lock_;
  Clock::time_point free_{};  // when everything taken so far has been paid for
};

}  // namespace dl
