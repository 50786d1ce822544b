#include "delta/rolling_sum.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

// Sliding must give exactly the sum computed afresh at every offset, for
// window lengths around the four-way split.
TEST(RollingSumTest, SlidingAgreesWithSummingAfreshAtEveryOffset) {
  std::string bytes(300, '\0');
  uint32_t seed = 3;
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const size_t length :
       {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7}, size_t{64}, size_t{129}}) {
    RollingSum sliding(length);
    sliding.Reset(data);
    for (size_t at = 1; at + length <= bytes.size(); ++at) {
      sliding.Roll(data[at - 1], data[at + length - 1]);
      RollingSum fresh(length);
      fresh.Reset(data + at);
      ASSERT_EQ(sliding.value(), fresh.value()) << "length " << length << " offset " << at;
    }
  }
}

TEST(RollingSumTest, WindowsThatDifferGiveDifferentSums) {
  const std::string zeros(64, '\0');
  std::string one = zeros;
  one[63] = 1;
  std::string swapped = zeros;
  swapped[0] = 1;
  RollingSum a(64), b(64), c(64);
  a.Reset(reinterpret_cast<const uint8_t*>(zeros.data()));
  b.Reset(reinterpret_cast<const uint8_t*>(one.data()));
  c.Reset(reinterpret_cast<const uint8_t*>(swapped.data()));
  EXPECT_NE(a.value(), b.value());
  EXPECT_NE(b.value(), c.value()) << "the position of a byte counts";
}

}  // namespace
}  // namespace dl
