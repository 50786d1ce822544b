/*
 * Checks the Linux side of the file helpers against the real file system: lexical path folding,
 * how symbolic links and file times show up in StatFile, the size limit of ReadWholeFile, and
 * WriteFileAtomic replacing a file that is still open. Each test needing files works in its own
 * TempFolder and builds paths with Join, and Native turns them into UTF-8 for the raw POSIX calls.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/error.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

std::string Native(const std::wstring& path) { return ToUtf8(path); }

TEST(FilesPosixTest, FullPathIsLexical) {
  struct Row {
    const wchar_t* path;
    const wchar_t* expected;
  };
  // Only characters decide the result, so ".." at the root stays at the root, and runs of '/'
  // collapse to one.
  const Row rows[] = {
      {L"/", L"/"},
      {L"/oyun/", L"/oyun"},
      {L"//oyun//data///a.txt", L"/oyun/data/a.txt"},
      {L"/oyun/./data/../a.txt", L"/oyun/a.txt"},
      {L"/..", L"/"},
      {L"/../oyun/..", L"/"},
      {L"/a/b/../../..", L"/"},
      // A backslash is an ordinary character of a Linux name.
      {L"/oyun/a\\b", L"/oyun/a\\b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.path));
    EXPECT_EQ(FullPath(row.path), row.expected);
  }
}

// If links were followed, "link/.." would land on "real", the parent of the link's target; the
// lexical rule instead drops "link" and gives the temp folder itself.
TEST(FilesPosixTest, FullPathDoesNotFollowLinks) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(CreateDirectories(temp.Join("real/deep")));
  ASSERT_EQ(symlink(Native(temp.Join("real/deep")).c_str(), Native(temp.Join("link")).c_str()), 0);
  EXPECT_EQ(FullPath(temp.Join("link/..")), FullPath(temp.path()));
}

// StatFile does not follow a final link, so all three links exist, even the broken one, and each
// reports size 0 and its own time.
TEST(FilesPosixTest, StatFileReportsLinksThemselvesAsReparsePoints) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(WriteFileAtomic(temp.Join("file.txt"), "12345", 5));
  ASSERT_TRUE(CreateDirectories(temp.Join("folder")));
  const auto link = [&](const char* target, const char* name) {
    ASSERT_EQ(symlink(Native(temp.Join(target)).c_str(), Native(temp.Join(name)).c_str()), 0) << name;
  };
  link("file.txt", "file-link");
  link("folder", "folder-link");
  link("missing", "broken-link");

  struct Row {
    const char* name;
    bool isDirectory;
    uint32_t attributes;
  };
  // The directory bit follows the target: a link to a folder carries the directory bit, while
  // links to a file or to nothing carry the archive bit.
  const Row rows[] = {
      {"file-link", false, kAttributeReparsePoint | kAttributeArchive},
      {"folder-link", true, kAttributeReparsePoint | kAttributeDirectory},
      {"broken-link", false, kAttributeReparsePoint | kAttributeArchive},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FileStat stat = StatFile(temp.Join(row.name));
    EXPECT_TRUE(stat.exists);
    EXPECT_EQ(stat.isDirectory, row.isDirectory);
    EXPECT_EQ(stat.attributes, row.attributes);
    EXPECT_EQ(stat.size, 0u);
    EXPECT_NE(stat.lastWrite, 0u);
  }
  // What lies behind a link is reported as usual.
  EXPECT_EQ(StatFile(temp.Join("folder-link/..")).attributes, kAttributeDirectory);
}

// The times given are 1,000,000,000 s plus 123,456,789 ns; in 100 ns ticks the nanoseconds become
// 1,234,567, so the trailing 89 ns are dropped, not rounded.
TEST(FilesPosixTest, StatFileGivesWindowsTimesAndTheReadOnlyBit) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("a.txt");
  ASSERT_TRUE(WriteFileAtomic(path, "x", 1));
  // 2001-09-09T01:46:40.1234567Z
  const struct timespec times[2] = {{1'000'000'000, 123'456'789}, {1'000'000'000, 123'456'789}};
  ASSERT_EQ(utimensat(AT_FDCWD, Native(path).c_str(), times, 0), 0);
  // Mode 0444 takes every write permission away, which StatFile shows as the read-only bit.
  ASSERT_EQ(chmod(Native(path).c_str(), 0444), 0);

  const FileStat stat = StatFile(path);
  EXPECT_EQ(stat.lastWrite, kUnixEpochAsFileTime + 1'000'000'000ull * kFileTimeTicksPerSecond + 1'234'567);
  EXPECT_EQ(stat.attributes, kAttributeArchive | kAttributeReadOnly);
  EXPECT_EQ(StatFile(temp.path()).attributes, kAttributeDirectory);
}

// The file is one byte longer than two gibibytes; the read must fail on the size alone and still
// leave `out` empty.
TEST(FilesPosixTest, ReadWholeFileRefusesFilesAboveTwoGibibytes) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("huge.bin");
  const int fd = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  const int truncated = ftruncate(fd, 2'147'483'648ll + 1);  // sparse: costs no disk space
  close(fd);
  ASSERT_EQ(truncated, 0);
  std::string out = "left from before";
  uint32_t error = 0;
  EXPECT_FALSE(ReadWholeFile(path, out, &error));
  EXPECT_EQ(error, kErrorFileTooLarge);
  EXPECT_TRUE(out.empty());
}

TEST(FilesPosixTest, WriteFileAtomicReplacesAFileThatIsHeldOpen) {
  // Unlike Windows, an open file does not stop the rename: the holder keeps
  // reading the old content, and the name gets the new one.
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring target = temp.Join("cache.json");
  ASSERT_TRUE(WriteFileAtomic(target, "old", 3));
  const int holder = open(Native(target).c_str(), O_RDONLY);
  ASSERT_GE(holder, 0);
  uint32_t error = 99;
  EXPECT_TRUE(WriteFileAtomic(target, "new content", 11, &error));
  EXPECT_EQ(error, 0u);
  char buffer[16] = {};
  // The holder still sees the three old bytes, while the name already points at the new file.
  EXPECT_EQ(pread(holder, buffer, sizeof buffer, 0), 3);
  EXPECT_STREQ(buffer, "old");
  close(holder);
  std::string content;
  EXPECT_TRUE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "new content");
  // Only the target remains, so the temporary was renamed into place, not left behind.
  EXPECT_EQ(ListFolder(temp.path()), std::vector<std::wstring>{L"cache.json"});
}

}  // namespace
}  // namespace dl
