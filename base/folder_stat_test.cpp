#include "base/folder_stat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

void ExpectSameStat(const FileStat& got, const FileStat& want) {
  EXPECT_EQ(got.exists, want.exists);
  EXPECT_EQ(got.isDirectory, want.isDirectory);
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.lastWrite, want.lastWrite);
  EXPECT_EQ(got.attributes, want.attributes);
}

// One FolderStat over a run of paths in the order a scan meets them: the
// folder it keeps from the path before must never change an answer.
TEST(FolderStatTest, EveryPathGetsStatFilesAnswer) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(WriteFileAtomic(temp.Join("top.txt"), "1", 1));
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/a.bin"), "12", 2));
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/b.bin"), "123", 3));
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/deep/c.bin"), "1234", 4));
  ASSERT_TRUE(WriteFileAtomic(temp.Join("other/d.bin"), "12345", 5));
  ASSERT_TRUE(CreateDirectories(temp.Join("data/empty")));

  const char* const paths[] = {
      "top.txt",
      "data/a.bin",
      "data/b.bin",          // same folder as the path before
      "data/missing.bin",    // same folder, no such file
      "data/deep/c.bin",     // one level down
      "data/a.bin",          // back up
      "data/empty",          // a folder where a file is expected
      "other/d.bin",
      "gone/x.bin",          // the folder does not exist
      "gone/y.bin",          // nor the second time
      "top.txt/x.bin",       // a file where a folder is expected
      "data/deep/../b.bin",  // the folder part leads back up
      "data/",               // a name ending in a separator
      "",                    // the root folder itself
  };
  FolderStat folders;
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const std::wstring full = temp.Join(path);
    ExpectSameStat(folders.Stat(full), StatFile(full));
  }
  EXPECT_TRUE(folders.Stat(temp.Join("data/b.bin")).exists);
  EXPECT_EQ(folders.Stat(temp.Join("data/deep/c.bin")).size, 4u);
}

// The folder stays open between paths: what changes in it meanwhile is seen.
TEST(FolderStatTest, SeesChangesInTheFolderItKeeps) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/a.bin"), "12", 2));
  FolderStat folders;
  EXPECT_FALSE(folders.Stat(temp.Join("data/new.bin")).exists);
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/new.bin"), "123", 3));
  EXPECT_EQ(folders.Stat(temp.Join("data/new.bin")).size, 3u);
  ASSERT_TRUE(WriteFileAtomic(temp.Join("data/a.bin"), "12345", 5));
  EXPECT_EQ(folders.Stat(temp.Join("data/a.bin")).size, 5u);
  ASSERT_TRUE(RemovePath(temp.Join("data/a.bin")));
  EXPECT_FALSE(folders.Stat(temp.Join("data/a.bin")).exists);
}

}  // namespace
}  // namespace dl
