/*
 * Checks behaviour that exists only on Windows: how FullPath keeps drive roots, how sharing modes
 * of other handles affect WriteFileAtomic and ReadWholeFile, and the refusal of files above two
 * gibibytes. Handle is a test-only wrapper that closes a Win32 handle at scope end, and OpenShared
 * opens an existing file with a chosen access and share mode to play the part of another program.
 */
#include "base/files.h"

#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <thread>

#include "base/error.h"
#include "base/process.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

Handle OpenShared(const std::wstring& path, DWORD access, DWORD share) {
  return Handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(FilesWinTest, FullPathRemovesDotsAndTrailingSeparatorsButKeepsTheDriveRoot) {
  struct Row {
    const wchar_t* path;
    const wchar_t* expected;
  };
  // Forward slashes become backslashes, doubled or trailing separators go, and ".." at a drive
  // root stays at the root, with its backslash kept.
  const Row rows[] = {
      {L"D:\\Oyun\\", L"D:\\Oyun"},         {L"D:\\Oyun\\\\", L"D:\\Oyun"},       {L"D:\\", L"D:\\"},
      {L"D:/Oyun/Data", L"D:\\Oyun\\Data"}, {L"D:\\a\\..\\b\\.\\c", L"D:\\b\\c"}, {L"D:\\..", L"D:\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.path));
    EXPECT_EQ(FullPath(row.path), row.expected);
  }
}

TEST(FilesWinTest, WriteFileAtomicOverAFileHeldWithoutDeleteSharingFailsAtTheMove) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring target = temp.Join("cache.json");
  ASSERT_TRUE(WriteFileAtomic(target, "old", 3));
  {
    // The holder allows reading and writing but not deletion, so the replacing move keeps failing
    // through all its retries.
    Handle holder = OpenShared(target, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder.valid());
    uint32_t error = 0;
    EXPECT_FALSE(WriteFileAtomic(target, "new content", 11, &error));
    // The system may report either code for a target held this way; both are among the codes the
    // move retries.
    EXPECT_TRUE(error == kErrorAccessDenied || error == kErrorSharingViolation) << error;
    std::string content;
    EXPECT_TRUE(ReadWholeFile(target, content));
    EXPECT_EQ(content, "old");
    // The failed write left no temporary behind and did not touch the old content.
    EXPECT_EQ(ListFolder(temp.path()), std::vector<std::wstring>{L"cache.json"});
  }
  // Once the holder lets go, the same write goes through.
  EXPECT_TRUE(WriteFileAtomic(target, "new content", 11));
  std::string content;
  EXPECT_TRUE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "new content");
}

TEST(FilesWinTest, WriteFileAtomicWaitsOutABriefHolder) {
  // Like a virus scanner looking at the file for a moment.
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring target = temp.Join("cache.json");
  ASSERT_TRUE(WriteFileAtomic(target, "old", 3));
  HANDLE holder = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // The holder is released after 15 ms, inside the roughly 80 ms that the move retries cover, so
  // one of the later attempts succeeds.
  std::thread release([holder] {
    Sleep(15);
    CloseHandle(holder);
  });
  uint32_t error = 99;
  const bool written = WriteFileAtomic(target, "new content", 11, &error);
  release.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(error, 0u);
  std::string content;
  EXPECT_TRUE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "new content");
}

TEST(FilesWinTest, FilesInUseByOthersCanStillBeReadAndQueried) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring written = temp.Join("log.txt");
  const std::wstring locked = temp.Join("locked.bin");
  ASSERT_TRUE(WriteFileAtomic(written, "line 1\r\n", 8));
  ASSERT_TRUE(WriteFileAtomic(locked, "12345", 5));

  // A writer that shares everything (a log being written) does not stop a read.
  Handle writer = OpenShared(written, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(writer.valid());
  std::string content;
  // ReadWholeFile shares writing, so a handle that is open for writing does not block the read.
  EXPECT_TRUE(ReadWholeFile(written, content));
  EXPECT_EQ(content, "line 1\r\n");

  // A holder that shares nothing: no read, but the attribute query still works.
  Handle exclusive = OpenShared(locked, GENERIC_READ, 0);
  ASSERT_TRUE(exclusive.valid());
  uint32_t error = 0;
  EXPECT_FALSE(ReadWholeFile(locked, content, &error));
  // A holder with share mode 0 makes the open itself fail with a sharing violation.
  EXPECT_EQ(error, kErrorSharingViolation);
  const FileStat stat = StatFile(locked);
  EXPECT_TRUE(stat.exists);
  EXPECT_EQ(stat.size, 5u);
}

TEST(FilesWinTest, ReadWholeFileRefusesFilesAboveTwoGibibytes) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring path = temp.Join("huge.bin");
  {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    DWORD returned = 0;
    // Sparse, so the test costs no disk space where the file system allows it.
    DeviceIoControl(file.get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER size;
    size.QuadPart = 2'147'483'648ll + 1;
    ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.get()));
  }
  // StatFile combines the two size words into 2,147,483,649, one byte above two gibibytes.
  EXPECT_EQ(StatFile(path).size, 2'147'483'649ull);
  std::string out = "left from before";
  uint32_t error = 0;
  EXPECT_FALSE(ReadWholeFile(path, out, &error));
  EXPECT_EQ(error, kErrorFileTooLarge);
  // The refused read still cleared the old content of `out`.
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace dl
