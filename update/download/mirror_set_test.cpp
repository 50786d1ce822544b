// How files spread over mirrors and move away from failing ones.
#include "update/download/mirror_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

std::string Text(const std::vector<size_t>& order) {
  std::string out;
  for (size_t i : order) out += std::to_string(i);
  return out;
}

TEST(MirrorSetTest, FilesStartRoundTheHealthyMirrorsAndEndAtTheFailingOnes) {
  MirrorSet set({"http://a/", "http://b/", "http://c/"});
  EXPECT_EQ(Text(set.Order(0)), "012");
  EXPECT_EQ(Text(set.Order(1)), "120");
  EXPECT_EQ(Text(set.Order(2)), "201");
  EXPECT_EQ(Text(set.Order(3)), "012");

  // One failure is chance; a second in a row sends new files elsewhere.
  set.MarkFailed(1);
  EXPECT_TRUE(set.Healthy(1));
  EXPECT_EQ(Text(set.Order(1)), "120");
  set.MarkFailed(1);
  EXPECT_FALSE(set.Healthy(1));
  EXPECT_EQ(Text(set.Order(0)), "021");
  EXPECT_EQ(Text(set.Order(1)), "201");

  // A served file makes it healthy again; a failure streak starts over.
  set.MarkServed(1);
  EXPECT_EQ(Text(set.Order(1)), "120");
  set.MarkFailed(1);
  EXPECT_TRUE(set.Healthy(1));

  set.MarkDown(0);
  set.MarkDown(2);
  EXPECT_EQ(Text(set.Order(0)), "102");
  EXPECT_EQ(Text(set.Order(5)), "102");
  set.MarkDown(1);
  // All failing: still every one, in list order.
  EXPECT_EQ(Text(set.Order(4)), "012");
}

TEST(MirrorSetTest, OneMirrorIsAlwaysFirst) {
  MirrorSet set({"http://a/"});
  set.MarkDown(0);
  for (size_t turn = 0; turn < 3; ++turn) EXPECT_EQ(Text(set.Order(turn)), "0") << turn;
}

}  // namespace
}  // namespace dl
