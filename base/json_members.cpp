#include "base/json_members.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace dl {
namespace {

// Small objects (every object of the manifest and the cache) are cheaper to
// check pairwise than to sort.
constexpr size_t kPairwiseLimit = 16;

using Members = std::vector<std::pair<std::string, JsonValue>>;

// keep[i] is false for a member whose value went to an earlier one.
void Compact(Members& members, const std::vector<bool>& keep) {
  size_t out = 0;
  for (size_t i = 0; i < members.size(); ++i) {
    if (!keep[i]) continue;
    if (out != i) members[out] = std::move(members[i]);
    ++out;
  }
  members.erase(members.begin() + static_cast<ptrdiff_t>(out), members.end());
}

void MergePairwise(Members& members) {
  std::vector<bool> keep(members.size(), true);
  bool merged = false;
  for (size_t i = 1; i < members.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (keep[j] && members[j].first == members[i].first) {
        members[j].second = std::move(members[i].second);
        keep[i] = false;
        merged = true;
        break;
      }
    }
  }
  if (merged) Compact(members, keep);
}

void MergeSorted(Members& members) {
  std::vector<size_t> order(members.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Stable: within one key the indices stay ascending, first place first.
  std::stable_sort(order.begin(), order.end(), [&members](size_t a, size_t b) {
    return std::string_view(members[a].first) < std::string_view(members[b].first);
  });
  std::vector<bool> keep(members.size(), true);
  bool merged = false;
  for (size_t g = 0; g < order.size();) {
    size_t h = g + 1;
    while (h < order.size() && members[order[h]].first == members[order[g]].first) ++h;
    if (h - g > 1) {
      members[order[g]].second = std::move(members[order[h - 1]].second);
      for (size_t k = g + 1; k < h; ++k) keep[order[k]] = false;
      merged = true;
    }
    g = h;
  }
  if (merged) Compact(members, keep);
}

}  // namespace

void MergeRepeatedKeys(Members& members) {
  if (members.size() < 2) return;
  if (members.size() <= kPairwiseLimit) {
    MergePairwise(members);
  } else {
    MergeSorted(members);
  }
}

}  // namespace dl
