/*
 * Checks that FolderStat, which looks names up from an open folder, gives exactly StatFile's
 * answer for each path, whether a symbolic link is the name asked for or a folder on the way. One
 * FolderStat is reused across the list, so consecutive paths in "real" share its open folder, and
 * the later moves to "folder-link" and "locked" replace that folder.
 */
#include "base/folder_stat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Links are reported themselves, as StatFile reports them, whether the link is
// the file asked for or a folder on the way to it.
TEST(FolderStatPosixTest, LinksGetStatFilesAnswer) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(WriteFileAtomic(temp.Join("real/file.txt"), "12345", 5));
  const auto link = [&](const char* target, const char* name) {
    ASSERT_EQ(symlink(ToUtf8(temp.Join(target)).c_str(), ToUtf8(temp.Join(name)).c_str()), 0) << name;
  };
  link("real/file.txt", "real/file-link");
  link("real", "real/folder-link");
  link("real/missing", "real/broken-link");
  link("real", "folder-link");
  ASSERT_TRUE(WriteFileAtomic(temp.Join("locked/file.txt"), "1", 1));
  // A read-only file, to check that the read-only attribute also comes through the folder lookup.
  ASSERT_EQ(chmod(ToUtf8(temp.Join("locked/file.txt")).c_str(), 0444), 0);

  const char* const paths[] = {
      "real/file.txt",   "real/file-link",         "real/folder-link", "real/broken-link",
      "folder-link/file.txt", "folder-link/file-link", "locked/file.txt",
  };
  FolderStat folders;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const std::wstring full = temp.Join(path);
    const FileStat want = StatFile(full);
    const FileStat got = folders.Stat(full);
    EXPECT_EQ(got.exists, want.exists);
    EXPECT_EQ(got.isDirectory, want.isDirectory);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.lastWrite, want.lastWrite);
    EXPECT_EQ(got.attributes, want.attributes);
  }
  // The link is reported as a link, with the reparse-point bit, not as the file it points to.
  EXPECT_NE(folders.Stat(temp.Join("real/file-link")).attributes & kAttributeReparsePoint, 0u);
  // A link used as a folder on the way is followed, so the file behind it gives its real size of
  // 5.
  EXPECT_EQ(folders.Stat(temp.Join("folder-link/file.txt")).size, 5u);
}

}  // namespace
}  // namespace dl
