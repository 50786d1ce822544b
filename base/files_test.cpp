/*
 * Runs the same file-helper tests on every platform, through the FilesTest fixture, which gives
 * each test a fresh TempFolder. At turns a relative path into a path inside it, Put writes through
 * WriteFileAtomic, and Contents reads back through ReadWholeFile. The tests cover StatFile on
 * files, folders and missing paths, folder creation, whole-file reads and their errors, atomic
 * replacement, and FullPath against the current folder.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <string>

#include "base/clock.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class FilesTest : public testing::Test {
 protected:
  // A failed ASSERT in SetUp stops the test before its body runs, so no test works in an empty
  // folder path.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  std::wstring At(std::string_view relative) const { return temp_.Join(relative); }

  // The ASSERT here returns only from Put, not from the test, so a failed write shows as a failure
  // here and the test goes on.
  void Put(std::string_view relative, const std::string& content) {
    ASSERT_TRUE(WriteFileAtomic(At(relative), content.data(), content.size()));
  }

  std::string Contents(std::string_view relative) const {
    std::string out;
    EXPECT_TRUE(ReadWholeFile(At(relative), out)) << relative;
    return out;
  }

  TempFolder temp_;
};

// Every byte value and a length that is not a multiple of anything.
std::string Pattern(size_t length) {
  std::string text(length, '\0');
  // Each byte mixes the index with the index divided by seven, masked to one byte, so the content
  // does not repeat with a short period.
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return text;
}

TEST_F(FilesTest, StatFileTellsFilesFromFoldersAndMissingPaths) {
  Put("a.txt", "abc");
  ASSERT_TRUE(CreateDirectories(At("folder")));

  // A missing path leaves every field at zero, and an empty path counts as missing.
  const FileStat missing = StatFile(At("missing.txt"));
  EXPECT_FALSE(missing.exists);
  EXPECT_FALSE(missing.isDirectory);
  EXPECT_EQ(missing.size, 0u);
  EXPECT_EQ(missing.lastWrite, 0u);
  EXPECT_EQ(missing.attributes, 0u);
  EXPECT_FALSE(StatFile(L"").exists);

  const FileStat file = StatFile(At("a.txt"));
  EXPECT_TRUE(file.exists);
  EXPECT_FALSE(file.isDirectory);
  EXPECT_EQ(file.size, 3u);
  EXPECT_EQ(file.attributes & kAttributeDirectory, 0u);
  EXPECT_NE(file.attributes & kAttributeArchive, 0u);
  // A FILETIME of about now, not a Unix time or a local time.
  const uint64_t now = NowFileTime();
  // The one-hour window allows for clock drift and slow machines but still rules out a Unix time,
  // which is far smaller than a FILETIME of now.
  const uint64_t hour = 3600 * kFileTimeTicksPerSecond;
  EXPECT_GT(file.lastWrite, now - hour);
  EXPECT_LT(file.lastWrite, now + hour);

  const FileStat folder = StatFile(At("folder"));
  EXPECT_TRUE(folder.exists);
  EXPECT_TRUE(folder.isDirectory);
  EXPECT_EQ(folder.size, 0u);
  EXPECT_NE(folder.attributes & kAttributeDirectory, 0u);
  EXPECT_GT(folder.lastWrite, now - hour);
}

// The second round runs over folders that already exist and must still succeed with error 0.
TEST_F(FilesTest, CreateDirectoriesCreatesEveryMissingLevelAndAcceptsExistingFolders) {
  const std::wstring deepest = At("A/B/C");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    uint32_t error = 99;
    EXPECT_TRUE(CreateDirectories(deepest, &error));
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(StatFile(At("A")).isDirectory);
    EXPECT_TRUE(StatFile(At("A/B")).isDirectory);
    EXPECT_TRUE(StatFile(deepest).isDirectory);
  }
  // A trailing separator and an empty path are both accepted as nothing left to create.
  EXPECT_TRUE(CreateDirectories(deepest + kNativeSeparator));
  EXPECT_TRUE(CreateDirectories(L""));
}

// The file at D/B blocks every level below it, and each attempt reports kErrorAlreadyExists
// without replacing the file.
TEST_F(FilesTest, CreateDirectoriesRefusesAFileInTheWay) {
  Put("D/B", "a file named B");
  for (const char* path : {"D/B", "D/B/C", "D/B/C/E"}) {
    SCOPED_TRACE(path);
    uint32_t error = 0;
    EXPECT_FALSE(CreateDirectories(At(path), &error));
    EXPECT_EQ(error, kErrorAlreadyExists);
  }
  EXPECT_FALSE(StatFile(At("D/B")).isDirectory);
  EXPECT_EQ(Contents("D/B"), "a file named B");
}

TEST_F(FilesTest, EnsureParentDirectoryCreatesOnlyTheFolders) {
  uint32_t error = 99;
  EXPECT_TRUE(EnsureParentDirectory(At("x/y/z.txt"), &error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(StatFile(At("x/y")).isDirectory);
  EXPECT_FALSE(StatFile(At("x/y/z.txt")).exists);
  // A bare file name has no folder to create.
  EXPECT_TRUE(EnsureParentDirectory(L"z.txt"));
}

// An existing but empty file is a success, and the old content of `out` is cleared.
TEST_F(FilesTest, ReadWholeFileOfAnEmptyFileGivesEmptyContent) {
  Put("empty.bin", "");
  std::string out = "left from before";
  uint32_t error = 99;
  EXPECT_TRUE(ReadWholeFile(At("empty.bin"), out, &error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(out.empty());
}

TEST_F(FilesTest, ReadWholeFileReportsWhatCannotBeRead) {
  ASSERT_TRUE(CreateDirectories(At("folder")));
  struct Row {
    const char* path;
    uint32_t error;
  };
  // Opening a folder as a file is expected to give kErrorAccessDenied on both Linux and Windows.
  const Row rows[] = {
      {"missing.txt", kErrorFileNotFound},
      {"folder", kErrorAccessDenied},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    std::string out = "left from before";
    uint32_t error = 0;
    EXPECT_FALSE(ReadWholeFile(At(row.path), out, &error));
    EXPECT_EQ(error, row.error);
    EXPECT_TRUE(out.empty());
  }
  std::string out;
  uint32_t error = 0;
  // A missing folder on the way may be reported either as file-not-found or as path-not-found, so
  // both are accepted.
  EXPECT_FALSE(ReadWholeFile(At("no/such/folder/a.txt"), out, &error));
  EXPECT_TRUE(error == kErrorFileNotFound || error == kErrorPathNotFound) << error;
}

TEST_F(FilesTest, WriteAndReadRoundTripAcrossSeveralPieces) {
  // More than two 16 MiB pieces, ending in the middle of the third.
  const std::string content = Pattern(2 * 16 * 1024 * 1024 + 12345);
  Put("big/data.bin", content);
  EXPECT_EQ(StatFile(At("big/data.bin")).size, content.size());
  // A plain == comparison keeps a failure from printing two 32 MiB strings.
  EXPECT_TRUE(Contents("big/data.bin") == content);
}

// Each write is shorter than the one before, so any bytes left over from the longer file would
// show in the content or the size.
TEST_F(FilesTest, WriteFileAtomicReplacesTheWholeFileAndLeavesNoTemporary) {
  Put("data/cache.json", Pattern(100000));
  Put("data/cache.json", "short");
  EXPECT_EQ(Contents("data/cache.json"), "short");
  Put("data/cache.json", "");
  EXPECT_EQ(Contents("data/cache.json"), "");
  EXPECT_EQ(StatFile(At("data/cache.json")).size, 0u);
  EXPECT_EQ(ListFolder(At("data")), std::vector<std::wstring>{L"cache.json"});
}

TEST_F(FilesTest, WriteFileAtomicUsesThePerProcessTemporaryName) {
  // A temporary left by an earlier run of this process id is simply replaced.
  const std::wstring target = At("cache.json");
  // WriteFileAtomic is expected to name its temporary as the target plus "." plus the process id
  // plus ".tmp".
  const std::wstring temporary = target + L"." + std::to_wstring(CurrentProcessId()) + L".tmp";
  // Writing the stale temporary through WriteFileAtomic itself uses a second temporary with the
  // same suffix added again, so the test gets no name clash.
  ASSERT_TRUE(WriteFileAtomic(temporary, "stale", 5));
  ASSERT_TRUE(WriteFileAtomic(target, "new", 3));
  EXPECT_EQ(Contents("cache.json"), "new");
  EXPECT_FALSE(StatFile(temporary).exists);
}

TEST_F(FilesTest, WriteFileAtomicFailsWithoutTouchingAFolderInTheWay) {
  ASSERT_TRUE(CreateDirectories(At("target/inner")));
  uint32_t error = 0;
  // A folder where the target should be makes the write fail without removing the folder or its
  // contents.
  EXPECT_FALSE(WriteFileAtomic(At("target"), "x", 1, &error));
  EXPECT_NE(error, 0u);
  EXPECT_TRUE(StatFile(At("target/inner")).isDirectory);
  // Only "target" is listed afterwards, so the failed write cleaned up its temporary.
  EXPECT_EQ(ListFolder(temp_.path()), std::vector<std::wstring>{L"target"});
}

TEST_F(FilesTest, WriteFileAtomicFailsWhenTheFolderIsAFile) {
  Put("notes", "a file where a folder should be");
  uint32_t error = 0;
  // A file where the parent folder should be makes the write fail with kErrorAlreadyExists, and
  // the file keeps its content.
  EXPECT_FALSE(WriteFileAtomic(At("notes/a.txt"), "x", 1, &error));
  EXPECT_EQ(error, kErrorAlreadyExists);
  EXPECT_EQ(Contents("notes"), "a file where a folder should be");
}

TEST_F(FilesTest, FullPathResolvesAgainstTheCurrentFolder) {
  const std::wstring current = FullPath(L".");
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(FullPath(L""), L"");
  const std::wstring sep(1, kNativeSeparator);
  EXPECT_EQ(FullPath(L"x"), current + sep + L"x");
  EXPECT_EQ(FullPath(L"x" + sep + L"y" + sep + L".." + sep + L"z"), current + sep + L"x" + sep + L"z");

  const std::wstring base = FullPath(temp_.path());
  EXPECT_EQ(FullPath(base + sep + sep), base);
  EXPECT_EQ(FullPath(base + sep + L"a" + sep + L".." + sep + L"b" + sep + L"."), base + sep + L"b");
  // A '/' is accepted on every platform, and the result uses the native separator.
  EXPECT_EQ(FullPath(base + L"/c/d"), base + sep + L"c" + sep + L"d");
  // FullPath of a full path returns it unchanged.
  EXPECT_EQ(FullPath(FullPath(base + sep + L"c")), base + sep + L"c");
}

}  // namespace
}  // namespace dl
