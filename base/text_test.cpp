#include "base/text.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(TextTest, FormatBytes) {
  EXPECT_EQ(FormatBytes(0), L"0 B");
  EXPECT_EQ(FormatBytes(1536), L"1,5 KB");
}

}  // namespace
}  // namespace dl
