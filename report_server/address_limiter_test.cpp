#include "report_server/address_limiter.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(AddressLimiterTest, AFullQueuePassesAFloodIsHeldAndTheBucketRefills) {
  AddressLimiter limiter(60);  // one a second, 60 at once
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(limiter.Allow("10.0.0.1", 1000)) << i;
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 1000));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", 1000));  // another address has its own bucket
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 1500));
  EXPECT_TRUE(limiter.Allow("10.0.0.1", 2000));  // one second later: one more
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 2000));
  // Refilled completely, a bucket is forgotten at the next sweep.
  EXPECT_TRUE(limiter.Allow("10.0.0.3", 200000));
  EXPECT_EQ(limiter.tracked(), 1u);

  AddressLimiter unlimited(0);
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(unlimited.Allow("10.0.0.1", 0));
  EXPECT_EQ(unlimited.tracked(), 0u);
}

}  // namespace
}  // namespace dl
