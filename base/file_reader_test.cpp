/*
 * Tests FileReader against files written in a temporary folder: piecewise reads ending in a
 * zero-byte read, size and time matching StatFile, error codes for a missing file and a folder,
 * sharing with writers, renamers and deleters, and handing the file over by move. ReadRest drives
 * Read until the end and records each piece size, so a test can check how the reads were split.
 */
#include "base/file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// The path is built from UTF-8 bytes through u8string, so the standard library opens the same
// non-ASCII name the reader opened.
std::filesystem::path FsPath(const std::wstring& path) {
  const std::string utf8 = ToUtf8(path);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Everything left in the file, read in pieces of `capacity` bytes, with the
// size of each piece; stops at the end (a 0-byte read) or the first failure.
std::string ReadRest(FileReader& reader, size_t capacity, std::string* pieces = nullptr) {
  std::string out;
  std::string buffer(capacity, '\0');
  for (;;) {
    // got and error start at 99 so the test shows that Read sets both on every call.
    size_t got = 99;
    uint32_t error = 99;
    if (!reader.Read(buffer.data(), capacity, got, &error)) {
      ADD_FAILURE() << "read failed with " << error;
      return out;
    }
    EXPECT_EQ(error, 0u);
    if (pieces != nullptr) *pieces += std::to_string(got) + " ";
    // A zero-byte read marks the end, and its 0 is still recorded in pieces.
    if (got == 0) return out;
    out.append(buffer.data(), got);
  }
}

class FileReaderTest : public ::testing::Test {
 protected:
  // Every test needs the temporary folder, and an empty path stops the test before it writes
  // anywhere.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
  std::wstring Write(const char* name, const std::string& bytes) {
    const std::wstring path = temp_.Join(name);
    EXPECT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
    return path;
  }
  TempFolder temp_;
};

TEST_F(FileReaderTest, ReadsInPiecesUntilAnEmptyRead) {
  FileReader reader;
  uint32_t error = 99;
  ASSERT_TRUE(reader.Open(Write("şehir.pak", "0123456789"), &error));
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(reader.IsOpen());
  std::string pieces;
  EXPECT_EQ(ReadRest(reader, 4, &pieces), "0123456789");
  // Ten bytes read in pieces of four come back as 4, 4 and 2, then the 0 that marks the end.
  EXPECT_EQ(pieces, "4 4 2 0 ");
  // A further read after the end still yields 0, so ReadRest appends only "0 ".
  EXPECT_EQ(ReadRest(reader, 4, &pieces), "") << "the end stays the end";

  // Opening again on the same reader closes the first file; an empty file yields only the ending
  // 0.
  ASSERT_TRUE(reader.Open(Write("bos", "")));
  pieces.clear();
  EXPECT_EQ(ReadRest(reader, 4, &pieces), "");
  EXPECT_EQ(pieces, "0 ");
}

TEST_F(FileReaderTest, TheOpenFileReportsItsSizeAndTimeAsThePathDoes) {
  const std::wstring path = Write("boyut.pak", "0123456789");
  FileReader reader;
  uint64_t size = 0, lastWrite = 0;
  uint32_t error = 0;
  EXPECT_FALSE(reader.QuerySizeAndTime(size, lastWrite, &error));
  // Querying before any Open fails with the not-open code.
  EXPECT_EQ(error, 6u) << "nothing open";
  ASSERT_TRUE(reader.Open(path));
  ASSERT_TRUE(reader.QuerySizeAndTime(size, lastWrite, &error));
  const FileStat stat = StatFile(path);
  EXPECT_EQ(size, 10u);
  // The reader's time must equal the path's, which holds only if both conversions produce the same
  // FILETIME.
  EXPECT_EQ(lastWrite, stat.lastWrite);
  EXPECT_NE(lastWrite, 0u);
}

TEST_F(FileReaderTest, FailuresAreWindowsCodes) {
  ASSERT_TRUE(CreateDirectories(temp_.Join("klasor")));
  const struct {
    const char* name;
    std::wstring path;
    uint32_t error;
  } cases[] = {
      {"missing file", temp_.Join("yok.pak"), 2},
      {"folder", temp_.Join("klasor"), 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileReader reader;
    uint32_t error = 0;
    EXPECT_FALSE(reader.Open(c.path, &error));
    EXPECT_EQ(error, c.error);
    // A failed Open leaves the reader closed, so the next Read fails with the not-open code and
    // reports 0 bytes.
    EXPECT_FALSE(reader.IsOpen());
    char byte = 0;
    size_t got = 99;
    EXPECT_FALSE(reader.Read(&byte, 1, got, &error));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(error, 6u) << "reading with nothing open";
  }
}

// The game client may rewrite, rename or delete a file while it is hashed.
TEST_F(FileReaderTest, OthersMayWriteRenameAndDeleteMeanwhile) {
  const std::wstring path = Write("oyun.dat", "ilk");
  FileReader reader;
  ASSERT_TRUE(reader.Open(path));
  {
    std::ofstream writer(FsPath(path), std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer.is_open()) << "writing was not shared";
    writer << "+son";
  }
  std::error_code error;
  std::filesystem::rename(FsPath(path), FsPath(temp_.Join("oyun.dat.old")), error);
  EXPECT_FALSE(error) << "renaming was not shared: " << error.message();
  std::filesystem::remove(FsPath(temp_.Join("oyun.dat.old")), error);
  EXPECT_FALSE(error) << "deleting was not shared: " << error.message();
  // The reader still sees the appended bytes after the rename and the delete, because it reads
  // through the descriptor it already holds.
  EXPECT_EQ(ReadRest(reader, 64), "ilk+son");
}

TEST_F(FileReaderTest, MovingHandsOverTheOpenFile) {
  FileReader first;
  ASSERT_TRUE(first.Open(Write("a", "abcdef")));
  std::string buffer(2, '\0');
  size_t got = 0;
  ASSERT_TRUE(first.Read(buffer.data(), 2, got));
  ASSERT_EQ(got, 2u);

  FileReader second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  // Two bytes were already read through first, so second continues from the third byte.
  EXPECT_EQ(ReadRest(second, 3), "cdef") << "the position moves with the file";

  FileReader third;
  ASSERT_TRUE(third.Open(Write("b", "xyz")));
  ASSERT_TRUE(first.Open(Write("c", "123")));
  // Move assignment closes third's own file "xyz" before taking over first's, so the rest read
  // through third is "123".
  third = std::move(first);
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(ReadRest(third, 8), "123");
  third.Close();
  EXPECT_FALSE(third.IsOpen());
}

}  // namespace
}  // namespace dl
