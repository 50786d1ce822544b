// How many reports one sender address may post: a bucket per address that
// holds up to `perMinute` reports and refills at that rate, so a player's
// whole queue passes at once while a flood from one address is held back.
// Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dl {

class AddressLimiter {
 public:
  // perMinute 0: no limit.
  explicit AddressLimiter(uint32_t perMinute);

  // True when `address` may post one more report at `nowMs` (a monotonic
  // millisecond clock), and counts it.
  bool Allow(const std::string& address, uint64_t nowMs);

  // Addresses currently tracked (a full bucket is forgotten).
  size_t tracked() const;

 private:
  struct Bucket {
    double tokens = 0;
    uint64_t updatedMs = 0;
  };
  void ForgetFullBuckets(uint64_t nowMs);

  const double capacity_;
  const double perMs_;
  mutable std::mutex lock_;
  std::unordered_map<std::string, Bucket> buckets_;
  uint64_t nextSweepMs_ = 0;
};

}  // namespace dl
