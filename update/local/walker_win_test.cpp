// Links and reserved names made with the Windows calls directly. Some systems
// (and wine) cannot make them; those cases then skip with the reason.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"
#include "update/local/walker.h"

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

namespace dl {
namespace {

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool MakeSymbolicLink(const std::wstring& path, const std::wstring& target, bool folder) {
  const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
  // Some systems report success without making anything: believe the attributes.
  return CreateSymbolicLinkW(path.c_str(), target.c_str(), flags) && IsReparsePoint(path);
}

class WalkerWinTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  void Put(std::string_view relative, const std::string& content = "x") {
    const std::wstring path = temp_.Join(relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const ScanItem& item : files_) paths.push_back(item.path);
    return paths;
  }

  TempFolder temp_;
  std::vector<ScanItem> files_;
  std::vector<std::string> warnings_;
};

TEST_F(WalkerWinTest, AJunctionIsReportedAsAFolderLinkAndNotEntered) {
  Put("real/f");
  if (!MakeFolderLink(temp_.Join("junction"), temp_.Join("real")))
    GTEST_SKIP() << "this system cannot make junctions (FSCTL_SET_REPARSE_POINT failed)";

  ASSERT_TRUE(WalkTree(temp_.path(), {}, files_, warnings_));
  const std::vector<std::string> expectedFiles = {"real/f"};
  EXPECT_EQ(Paths(), expectedFiles);
  const std::vector<std::string> expectedWarnings = {"klasör bağlantısı atlandı: junction"};
  EXPECT_EQ(warnings_, expectedWarnings);
  RemoveDirectoryW(temp_.Join("junction").c_str());
}

TEST_F(WalkerWinTest, SymbolicLinksAreReportedAndNeitherEnteredNorReturned) {
  Put("real/f");
  if (!MakeSymbolicLink(temp_.Join("dirlink"), temp_.Join("real"), true) ||
      !MakeSymbolicLink(temp_.Join("filelink"), temp_.Join("real/f"), false))
    GTEST_SKIP() << "this system cannot make symbolic links (needs developer mode or the "
                    "create-symbolic-link privilege; wine only pretends to)";

  ASSERT_TRUE(WalkTree(temp_.path(), {}, files_, warnings_));
  const std::vector<std::string> expectedFiles = {"real/f"};
  EXPECT_EQ(Paths(), expectedFiles);
  std::vector<std::string> sorted = warnings_;
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::string> expectedWarnings = {"dosya bağlantısı atlandı: filelink",
                                                     "klasör bağlantısı atlandı: dirlink"};
  EXPECT_EQ(sorted, expectedWarnings);

  // Followed, the file link gives its target's data and the folder is walked once.
  files_.clear();
  warnings_.clear();
  WalkOptions follow;
  follow.followLinks = true;
  ASSERT_TRUE(WalkTree(temp_.path(), follow, files_, warnings_));
  EXPECT_EQ(files_.size(), 2u);
  EXPECT_EQ(warnings_.size(), 1u);
  RemoveDirectoryW(temp_.Join("dirlink").c_str());
  DeleteFileW(temp_.Join("filelink").c_str());
}

TEST_F(WalkerWinTest, ReservedNamesAreReportedWithTheirReason) {
  Put("ok.txt");
  const char* names[] = {"CON.txt", "a.", "b "};
  for (const char* name : names) {
    // Only the "\\?\" form reaches such names; without it the system rewrites them.
    const std::wstring path = L"\\\\?\\" + temp_.Join(name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      GTEST_SKIP() << "this system cannot create the file " << name << " (error " << GetLastError() << ")";
    CloseHandle(file);
  }

  ASSERT_TRUE(WalkTree(temp_.path(), {}, files_, warnings_));
  const std::vector<std::string> expectedFiles = {"ok.txt"};
  EXPECT_EQ(Paths(), expectedFiles);
  const std::string device = "Windows aygıt adı (CON, NUL, COM1 ...)";
  const std::string trailing = "parça nokta ya da boşlukla bitiyor";
  std::vector<std::string> expectedWarnings = {
      "geçersiz ad atlandı (" + device + "): CON.txt",
      "geçersiz ad atlandı (" + trailing + "): a.",
      "geçersiz ad atlandı (" + trailing + "): b ",
  };
  std::vector<std::string> sorted = warnings_;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expectedWarnings.begin(), expectedWarnings.end());
  EXPECT_EQ(sorted, expectedWarnings);

  for (const char* name : names) DeleteFileW((L"\\\\?\\" + temp_.Join(name)).c_str());
}

}  // namespace
}  // namespace dl
