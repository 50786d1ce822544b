#include "net/download_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

std::string Pattern(size_t count, char seed) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 9));
  return bytes;
}

bool WriteAll(DownloadFile& file, const std::string& bytes, uint32_t& error) {
  return file.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
}

// A continued download starts from the file's length, so space taken ahead
// must never show in it: the length is always the bytes written.
TEST(DownloadFileTest, ReservedSpaceLeavesTheLengthToTheBytesWritten) {
  TempFolder folder;
  const std::wstring path = folder.Join("arsiv.pak.part");
  const std::string first = Pattern(300000, 'a');
  const std::string second = Pattern(200000, 'k');
  DownloadFile file;
  uint32_t error = 0;
  ASSERT_TRUE(file.Create(path, error)) << error;
  file.Reserve(32u << 20);
  ASSERT_TRUE(WriteAll(file, first, error)) << error;
  ASSERT_TRUE(file.Close(error)) << error;
  EXPECT_EQ(StatFile(path).size, first.size());

  // Continued part-way, as after an answer cut short that kept too much.
  ASSERT_TRUE(file.OpenAt(path, 100000, error)) << error;
  EXPECT_EQ(StatFile(path).size, 100000u);
  file.Reserve(32u << 20);
  ASSERT_TRUE(WriteAll(file, second, error)) << error;
  ASSERT_TRUE(file.Close(error)) << error;
  std::string contents;
  ASSERT_TRUE(ReadWholeFile(path, contents));
  EXPECT_TRUE(contents == first.substr(0, 100000) + second) << "length " << contents.size();
}

}  // namespace
}  // namespace dl
