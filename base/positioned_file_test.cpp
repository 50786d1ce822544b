#include "base/positioned_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(PositionedFileTest, PiecesWrittenOutOfOrderMakeOneFileAndGapsReadAsZeros) {
  TempFolder folder;
  const std::wstring path = folder.Join("parca.bin");
  PositionedFile file;
  ASSERT_TRUE(file.Open(path, PositionedFile::Mode::ReadWrite));
  ASSERT_TRUE(file.WriteAt(6, "world", 5));
  ASSERT_TRUE(file.WriteAt(0, "hello", 5));
  uint64_t size = 0;
  ASSERT_TRUE(file.Size(size));
  EXPECT_EQ(size, 11u);

  char buffer[32] = {};
  size_t got = 0;
  ASSERT_TRUE(file.ReadAt(0, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), std::string("hello\0world", 11)) << "a read past the end stops at the end";
  ASSERT_TRUE(file.ReadAt(20, buffer, 4, got));
  EXPECT_EQ(got, 0u);

  // Reopening never truncates: a resumed build keeps what it had.
  file.Close();
  ASSERT_TRUE(file.Open(path, PositionedFile::Mode::ReadWrite));
  ASSERT_TRUE(file.Resize(8));
  ASSERT_TRUE(file.Resize(10));
  ASSERT_TRUE(file.ReadAt(0, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), std::string("hello\0wo\0\0", 10));
  // Taking the space at once sets the length as Resize does.
  ASSERT_TRUE(file.Allocate(13));
  ASSERT_TRUE(file.ReadAt(0, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), std::string("hello\0wo\0\0\0\0\0", 13));
  ASSERT_TRUE(file.Allocate(3));
  file.ForgetCached(0, 3);  // written bytes stay, whatever the cache lets go
  ASSERT_TRUE(file.ReadAt(0, buffer, sizeof buffer, got));
  EXPECT_EQ(std::string(buffer, got), "hel");
}

TEST(PositionedFileTest, ReadingNeedsAnExistingFileAndAnOpenHandle) {
  TempFolder folder;
  PositionedFile file;
  uint32_t error = 0;
  EXPECT_FALSE(file.Open(folder.Join("yok.bin"), PositionedFile::Mode::Read, &error));
  EXPECT_EQ(error, kErrorFileNotFound);
  EXPECT_FALSE(file.Open(folder.path(), PositionedFile::Mode::Read, &error)) << "a folder is no file";
  char byte;
  size_t got = 1;
  EXPECT_FALSE(file.ReadAt(0, &byte, 1, got, &error));
  EXPECT_EQ(error, kErrorInvalidHandle);
  EXPECT_EQ(got, 0u);

  ASSERT_TRUE(WriteFileAtomic(folder.Join("var.bin"), "abc", 3));
  ASSERT_TRUE(file.Open(folder.Join("var.bin"), PositionedFile::Mode::Read));
  EXPECT_FALSE(file.WriteAt(0, "x", 1)) << "opened for reading only";
  PositionedFile moved = std::move(file);
  EXPECT_FALSE(file.IsOpen());
  ASSERT_TRUE(moved.ReadAt(1, &byte, 1, got));
  EXPECT_EQ(byte, 'b');
}

}  // namespace
}  // namespace dl
