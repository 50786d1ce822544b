#include "app/theme_program.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(ThemeProgramTest, OnlyAProgramInsideTheGameFolderRuns) {
  TempFolder temp;
  const std::wstring root = temp.Join("oyun");
  for (const char* path : {"oyun/Araclar/ayar.exe", "oyun/Araclar/AYAR2.EXE", "oyun/belge.txt", "oyun/kisayol.lnk",
                           "oyun/betik.bat", "disari/kotu.exe"}) {
    ASSERT_TRUE(EnsureParentDirectory(temp.Join(path)));
    ASSERT_TRUE(WriteFileAtomic(temp.Join(path), "x", 1));
  }
  ASSERT_TRUE(CreateDirectories(temp.Join("oyun/klasor.exe")));
  const bool linked = MakeFolderLink(temp.Join("oyun/Baglanti"), temp.Join("disari"));
  struct Row {
    const wchar_t* run;
    const char* path;  // below the temp folder, or null for refused
  } const rows[] = {
      {L"Araclar\\ayar.exe", "oyun/Araclar/ayar.exe"},
      {L"Araclar/AYAR2.EXE", "oyun/Araclar/AYAR2.EXE"},
      {L"belge.txt", nullptr},
      {L"kisayol.lnk", nullptr},
      {L"betik.bat", nullptr},
      {L"yok.exe", nullptr},
      {L"klasor.exe", nullptr},
      {L"..\\disari\\kotu.exe", nullptr},
      {L"Baglanti\\kotu.exe", nullptr},
      {L"", nullptr},
  };
  for (const Row& row : rows) {
    if (!linked && std::wstring(row.run).rfind(L"Baglanti", 0) == 0) continue;
    std::wstring path = L"önceki";
    const bool ok = ThemeProgramPath(root, row.run, path);
    EXPECT_EQ(ok, row.path != nullptr) << ToUtf8(row.run);
    EXPECT_EQ(path, row.path ? temp.Join(row.path) : L"önceki") << ToUtf8(row.run);
  }
  if (linked) RemoveFolderLink(temp.Join("oyun/Baglanti"));
}

}  // namespace
}  // namespace dl
