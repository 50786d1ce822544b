/*
 * Checks PathKeySet against PathKey itself. It uses pairs that differ by case, slash, length,
 * non-ASCII letters and neighbouring ASCII symbols, and it also uses many members that force the
 * table to grow.
 */
#include "release/path_key_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"

namespace dl {
namespace {

// Two paths are the same member exactly when their PathKey is equal.
TEST(PathKeySetTest, EqualExactlyWhenThePathKeysAreEqual) {
  const std::vector<std::string> paths = {
      "a",        "A",        "b",        "data/x.pak", "DATA\\X.PAK", "Data/X.pak", "data/x.pa", "data/x.pakk",
      "ör/ş.txt", "ÖR/Ş.TXT", "Ör/ş.TXT", "or/s.txt",   "ı",           "I",          "i",         "İ",
      "",         "a/b/c",    "a\\b\\C",  "[x]",        "{x}",         "@",          "`",         "Z",
  };
  for (const std::string& first : paths) {
    for (const std::string& second : paths) {
      SCOPED_TRACE(first + " | " + second);
      PathKeySet set;
      ASSERT_TRUE(set.Insert(first));
      // PathKey is the oracle, and a path paired with itself is always "same".
      const bool same = PathKey(first) == PathKey(second);
      EXPECT_EQ(set.Contains(second), same);
      // A second insert must be refused exactly when the two keys match.
      EXPECT_EQ(set.Insert(second), !same);
    }
  }
}

// Many members, growing past the first table: nothing is lost or found twice.
TEST(PathKeySetTest, KeepsEveryMemberWhileGrowing) {
  std::vector<std::string> paths;
  // These are 5000 distinct names in 37 folders. At half load the table must reach 16384 slots,
  // growing many times from 16.
  for (int i = 0; i < 5000; ++i) paths.push_back("klasor" + std::to_string(i % 37) + "/Dosya" + std::to_string(i));
  PathKeySet set;
  for (const std::string& path : paths) ASSERT_TRUE(set.Insert(path)) << path;
  EXPECT_EQ(set.size(), paths.size());
  for (const std::string& path : paths) {
    // The fully folded key must still find each member that was inserted in mixed case.
    std::string upper = PathKey(path);
    EXPECT_TRUE(set.Contains(upper)) << upper;
    EXPECT_FALSE(set.Insert(upper)) << upper;
  }
  // The index 5000 was never generated.
  EXPECT_FALSE(set.Contains("klasor0/Dosya5000"));
}

}  // namespace
}  // namespace dl
