/*
 * Keeps paths in an open-addressing table whose size is a power of two, and probes it linearly.
 * ASCII paths are never turned into key strings, because Hash and Equal fold each byte as they
 * read it. Any other path is replaced by its PathKey, kept in keys_. slots_ holds 1-based indexes
 * into paths_, and Insert grows the table once it is more than half full.
 */
#include "release/path_key_set.h"

#include "base/text.h"

namespace dl {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// PathKey's folding of an ASCII byte; a PathKey is left as it is by it.
char Fold(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c == '\\' ? '/' : c;
}

uint64_t Hash(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;
  // Each byte is folded before it is mixed in, so "a\\B" and "A/b" give the same hash.
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(Fold(c))) * 1099511628211ull;
  return hash;
}

bool Equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The path itself when it is ASCII (folded while hashing and comparing),
// otherwise its PathKey, left in `key`.
std::string_view Folded(std::string_view path, std::string& key) {
  if (IsAscii(path)) return path;
  key = PathKey(path);
  return key;
}

}  // namespace

uint64_t PathKeyHash(std::string_view path) {
  std::string key;
  return Hash(Folded(path, key));
}

bool SamePathKey(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) return Equal(a, b);
  return PathKey(a) == PathKey(b);
}

PathKeySet::PathKeySet(size_t expected) {
  size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;
  slots_.assign(capacity, 0);
  paths_.reserve(expected);
}

size_t PathKeySet::Find(std::string_view folded, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  // Stops at the first free slot or equal member. The half-load rule in Insert means a free slot
  // always exists, so the loop ends.
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0 || Equal(paths_[slots_[i] - 1], folded)) return i;
  }
}

void PathKeySet::Grow() {
  std::vector<uint32_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (uint32_t slot : old) {
    if (slot == 0) continue;
    // Stored paths are already in the form Hash was given at insertion, so each lands where it
    // would have. Members are distinct, so the probe only needs a free slot, not Equal.
    size_t i = static_cast<size_t>(Hash(paths_[slot - 1])) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool PathKeySet::Insert(std::string_view path) {
  std::string key;
  const std::string_view folded = Folded(path, key);
  const size_t i = Find(folded, Hash(folded));
  if (slots_[i] != 0) return false;
  // A deque does not move its existing elements on emplace_back, so views into earlier keys stay
  // valid.
  paths_.push_back(key.empty() ? path : std::string_view(keys_.emplace_back(std::move(key))));
  slots_[i] = static_cast<uint32_t>(paths_.size());
  ++count_;
  // With 16 slots, the ninth insert makes 18 > 16 and doubles the table to 32.
  if (count_ * 2 > slots_.size()) Grow();
  return true;
}

bool PathKeySet::Contains(std::string_view path) const {
  std::string key;
  const std::string_view folded = Folded(path, key);
  return slots_[Find(folded, Hash(folded))] != 0;
}

}  // namespace dl
