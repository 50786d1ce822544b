#include "delta/rolling_sum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

// Sliding must give exactly the sum computed afresh at every offset, for
// window lengths around the ways a fresh sum splits a window.
TEST(RollingSumTest, SlidingAgreesWithSummingAfreshAtEveryOffset) {
  std::string bytes(300, '\0');
  uint32_t seed = 3;
  for (char& c : bytes) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (const size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{7}, size_t{8},
                              size_t{9}, size_t{16}, size_t{17}, size_t{64}, size_t{129}}) {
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

// Block indexes already published hold these sums: a faster way to compute
// them must give the same values.
TEST(RollingSumTest, SumsStayAsPublished) {
  std::vector<uint8_t> bytes(40000);
  uint32_t seed = 7;
  for (uint8_t& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>(seed >> 16);
  }
  const struct {
    size_t length;
    uint64_t sum;
  } kRows[] = {
      {1, 0xcc9a0d1ddf431e5dull},   {7, 0x0ed03bb698937c61ull},    {8, 0x27788d8714b78987ull},
      {15, 0xeca01ffcda6f531full},  {16, 0x8cf613d074851a6cull},   {17, 0x7c8ca20200b57d47ull},
      {31, 0x050fbafbd65caeb1ull},  {1000, 0x43fdbd5409cdfcd2ull}, {32768, 0xf0f64ae3a9a1aaebull},
  };
  for (const auto& row : kRows) {
    RollingSum sum(row.length);
    sum.Reset(bytes.data() + 3);
    EXPECT_EQ(sum.value(), row.sum) << "length " << row.length;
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
