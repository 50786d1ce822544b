#include "app/single_instance.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Expected digests from sha256sum of the upper-cased UTF-8 text.
TEST(RootHashPosixTest, DigestOfTheUpperCasedAbsoluteRoot) {
  EXPECT_EQ(RootHash(L"/srv/Oyun"), "2085126facb4c26018919335c58d37438743cbe63a51d6d573774b7e75656fbc");
  EXPECT_EQ(RootHash(L"/SRV/oyun/"), RootHash(L"/srv/Oyun"));
  EXPECT_EQ(InstanceMutexName(L"/srv/Oyun"), L"Local\\DmLauncher_2085126facb4c26018919335");
  EXPECT_EQ(RootTag(L"/srv/Oyun"), 0x2085126fu);
  EXPECT_EQ(RootHash(L"/srv/Oyun Klasörü"), "1861ed544ab017808b14ec215916c96657584e196add4017654e53f574779dbc");
}

}  // namespace
}  // namespace dl
