#include "crypto/root_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(RootHashTest, OneNamePerFolderAndPrefix) {
  TempFolder folder;
  const std::wstring root = folder.Join("Oyun Klasörü");
  const std::string hash = RootHash(root);
  ASSERT_TRUE(IsSha256Hex(hash)) << hash;

  const std::wstring sep(1, kNativeSeparator);
  const struct {
    const wchar_t* prefix;
    std::wstring root;
    bool sameFolder;
  } rows[] = {
      {L"Local\\DmLauncher_", root, true},
      {L"Local\\DmLauncherHata_", root, true},
      {L"Local\\DmLauncher_", root + sep, true},
      {L"Local\\DmLauncherHata_", root + sep + sep, true},
      {L"Local\\DmLauncher_", ToUpperWide(root), true},
      {L"Local\\DmLauncherHata_", folder.path() + sep + L"." + sep + L"oyun KLASÖRÜ", true},
      {L"Local\\DmLauncher_", root + sep + L"alt" + sep + L"..", true},
      {L"Local\\DmLauncher_", root + L"2", false},
      {L"Local\\DmLauncherHata_", folder.path(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(std::wstring(row.prefix) + L" " + row.root));
    const std::wstring name = RootLockName(row.prefix, row.root);
    EXPECT_EQ(name.size(), std::wstring(row.prefix).size() + 24);
    EXPECT_EQ(name.rfind(row.prefix, 0), 0u);
    EXPECT_EQ(RootHash(row.root) == hash, row.sameFolder);
    EXPECT_EQ(name == std::wstring(row.prefix) + ToUtf16(hash.substr(0, 24)), row.sameFolder);
  }
}

}  // namespace
}  // namespace dl
