// A set of relative paths that treats two paths as equal exactly when their
// PathKey is equal (letter case and '\' against '/' folded), without building
// a key string for every ASCII path: a release's twenty thousand names cost one
// table, not twenty thousand allocations. It keeps views of the inserted
// paths, which must outlive it. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// The same hash for two paths whose PathKey is equal.
uint64_t PathKeyHash(std::string_view path);
// PathKey(a) == PathKey(b), without building either key for ASCII paths.
bool SamePathKey(std::string_view a, std::string_view b);

class PathKeySet {
 public:
  explicit PathKeySet(size_t expected = 0);

  // False when an equal path is already in the set.
  bool Insert(std::string_view path);
  bool Contains(std::string_view path) const;
  size_t size() const { return count_; }

 private:
  size_t Find(std::string_view folded, uint64_t hash) const;
  void Grow();

  // Each member as an ASCII path (folded while hashing and comparing) or, for
  // any other path, its PathKey kept in `keys_`.
  std::vector<std::string_view> paths_;
  std::vector<uint32_t> slots_;  // index into paths_ + 1; 0 = free
  std::deque<std::string> keys_;
  size_t count_ = 0;
};

}  // namespace dl
