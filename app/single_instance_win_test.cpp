#include "app/single_instance.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Expected digests from sha256sum of the upper-cased UTF-8 text.
TEST(RootHashWinTest, DigestOfTheUpperCasedAbsoluteRoot) {
  EXPECT_EQ(RootHash(L"C:\\Oyun"), "525e096d1bf460f70e9c1683951313cb5fee10b616b73d94bb2d3fbb812da742");
  EXPECT_EQ(RootHash(L"c:\\OYUN\\"), RootHash(L"C:\\Oyun"));
  EXPECT_EQ(RootHash(L"C:/Oyun"), RootHash(L"C:\\Oyun"));
  EXPECT_EQ(InstanceMutexName(L"c:\\OYUN\\"), L"Local\\DmLauncher_525e096d1bf460f70e9c1683");
  EXPECT_EQ(RootTag(L"C:\\Oyun"), 0x525e096du);
  EXPECT_EQ(RootTag(L"c:\\OYUN\\"), 0x525e096du);
  EXPECT_EQ(RootHash(L"C:\\Oyun Klasörü"), "a3c6551657cf7e1082db453373240056384f0af8b8b9349909b249f5c25a7197");
}

}  // namespace
}  // namespace dl
