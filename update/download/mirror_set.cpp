/*
 * Keeps one atomic failure streak per base URL and ranks the mirrors by it. A mirror whose streak
 * is below `kFailuresToAvoid` counts as healthy. `Order` rotates the healthy mirrors by the turn
 * and puts the failing ones after them in list order. `MarkFailed` adds one to the streak,
 * `MarkServed` resets it to zero, and `MarkDown` jumps it straight to the limit.
 */
#include "update/download/mirror_set.h"

#include "base/text.h"

namespace dl {

MirrorSet::MirrorSet(std::vector<std::string> baseUrls)
    : urls_(std::move(baseUrls)), failures_(std::make_unique<std::atomic<unsigned>[]>(urls_.size())) {
  for (size_t i = 0; i < urls_.size(); ++i) failures_[i].store(0);
}

std::vector<size_t> MirrorSet::Order(size_t turn) const {
  std::vector<size_t> healthy;
  std::vector<size_t> failing;
  for (size_t i = 0; i < urls_.size(); ++i) (Healthy(i) ? healthy : failing).push_back(i);
  std::vector<size_t> order;
  order.reserve(urls_.size());
  // Example: with mirror 1 failing, healthy is {0,2}; turn 1 gives healthy[1]=2 and then
  // healthy[0]=0, followed by 1, so the order is "201". When no mirror is healthy this loop never
  // runs, so the modulo never divides by zero.
  for (size_t k = 0; k < healthy.size(); ++k) order.push_back(healthy[(turn + k) % healthy.size()]);
  order.insert(order.end(), failing.begin(), failing.end());
  return order;
}

void MirrorSet::MarkFailed(size_t mirror) { failures_[mirror].fetch_add(1); }

void MirrorSet::MarkServed(size_t mirror) { failures_[mirror].store(0); }

void MirrorSet::MarkDown(size_t mirror) { failures_[mirror].store(kFailuresToAvoid); }

bool MirrorSet::Healthy(size_t mirror) const { return failures_[mirror].load() < kFailuresToAvoid; }

}  // namespace dl
