#include "delta/rolling_sum.h"

#include <array>

namespace dl {
namespace {

constexpr uint64_t Power(uint64_t base, unsigned exponent) {
  uint64_t result = 1;
  while (exponent-- != 0) result *= base;
  return result;
}

// kGroup[place][x] = x * kBase^(7 - place): what byte x adds at that place of
// eight bytes in a row. Eight lookups and one multiply take a group where
// eight multiplies took it before, which counts most where a multiply of 64
// bits is three of 32 (the 32-bit program). 16 KiB: it stays in the cache.
using GroupTable = std::array<std::array<uint64_t, 256>, 8>;

constexpr GroupTable MakeGroupTable() {
  GroupTable table{};
  for (unsigned place = 0; place < 8; ++place) {
    const uint64_t weight = Power(RollingSum::kBase, 7 - place);
    for (unsigned x = 0; x < 256; ++x) table[place][x] = x * weight;
  }
  return table;
}

constexpr GroupTable kGroup = MakeGroupTable();

inline uint64_t Group(const uint8_t* bytes) {
  return kGroup[0][bytes[0]] + kGroup[1][bytes[1]] + kGroup[2][bytes[2]] + kGroup[3][bytes[3]] +
         kGroup[4][bytes[4]] + kGroup[5][bytes[5]] + kGroup[6][bytes[6]] + kGroup[7][bytes[7]];
}

}  // namespace

void RollingSum::Reset(const uint8_t* window) {
  constexpr uint64_t kBase8 = Power(kBase, 8);
  constexpr uint64_t kBase16 = kBase8 * kBase8;
  // Two chains of groups, the even ones and the odd ones, so that one
  // multiply need not wait for the other.
  uint64_t even = 0;
  uint64_t odd = 0;
  size_t i = 0;
  for (; i + 16 <= length_; i += 16) {
    even = even * kBase16 + Group(window + i);
    odd = odd * kBase16 + Group(window + i + 8);
  }
  uint64_t value = even * kBase8 + odd;
  if (i + 8 <= length_) {
    value = value * kBase8 + Group(window + i);
    i += 8;
  }
  for (; i < length_; ++i) value = value * kBase + window[i];
  value_ = kMix * value + ones_;
}

}  // namespace dl
