#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "net/download_file.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

uint64_t AllocatedBytes(const std::wstring& path) {
  struct stat info {};
  return stat(ToUtf8(path).c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_blocks) * 512 : 0;
}

bool FileSystemTakesSpaceAhead(const std::wstring& probe) {
  const int fd = open(ToUtf8(probe).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool taken = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
  close(fd);
  return taken;
}

// The space is owned before the data comes, so the file system has nothing
// left to place (and write out) when the finished file is renamed.
TEST(DownloadFilePosixTest, ReserveOwnsTheWholeSizeAhead) {
  TempFolder folder;
  const std::wstring path = folder.Join("arsiv.pak.part");
  if (!FileSystemTakesSpaceAhead(folder.Join("deneme"))) GTEST_SKIP() << "this file system takes no space ahead";
  DownloadFile file;
  uint32_t error = 0;
  ASSERT_TRUE(file.Create(path, error)) << error;
  const uint64_t reserved = 16u << 20;
  file.Reserve(reserved);
  const uint8_t byte = 1;
  ASSERT_TRUE(file.Write(&byte, 1, error)) << error;
  ASSERT_TRUE(file.Close(error)) << error;
  EXPECT_GE(AllocatedBytes(path), reserved);
}

}  // namespace
}  // namespace dl
