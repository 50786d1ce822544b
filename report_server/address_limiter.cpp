#include "report_server/address_limiter.h"

#include <algorithm>

namespace dl {
namespace {

constexpr uint64_t kSweepEveryMs = 60000;

}  // namespace

AddressLimiter::AddressLimiter(uint32_t perMinute) : capacity_(perMinute), perMs_(perMinute / 60000.0) {}

bool AddressLimiter::Allow(const std::string& address, uint64_t nowMs) {
  if (capacity_ <= 0) return true;
  std::lock_guard<std::mutex> guard(lock_);
  if (nowMs >= nextSweepMs_) ForgetFullBuckets(nowMs);
  auto [it, added] = buckets_.try_emplace(address, Bucket{capacity_, nowMs});
  Bucket& bucket = it->second;
  if (!added && nowMs > bucket.updatedMs) {
    bucket.tokens = std::min(capacity_, bucket.tokens + (nowMs - bucket.updatedMs) * perMs_);
    bucket.updatedMs = nowMs;
  }
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

size_t AddressLimiter::tracked() const {
  std::lock_guard<std::mutex> guard(lock_);
  return buckets_.size();
}

// A bucket that has refilled completely says nothing a new one would not,
// so the table holds only addresses that posted in the last minute or so.
void AddressLimiter::ForgetFullBuckets(uint64_t nowMs) {
  nextSweepMs_ = nowMs + kSweepEveryMs;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const double tokens = it->second.tokens + (nowMs - it->second.updatedMs) * perMs_;
    it = tokens >= capacity_ ? buckets_.erase(it) : std::next(it);
  }
}

}  // namespace dl
