#include "update/release_key.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace dl {
namespace {

TEST(ReleaseKeyTest, HexAndBytesAgree) {
  const std::string hex = ReleasePublicKeyHex();
  EXPECT_TRUE(IsSha256Hex(hex)) << hex;  // 64 lower-case hex digits
  EXPECT_EQ(LowerHex(ReleasePublicKey().data(), ReleasePublicKey().size()), hex);
}

}  // namespace
}  // namespace dl
