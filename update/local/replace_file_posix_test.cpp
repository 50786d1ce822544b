#include "update/local/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Linux has no sharing modes: a file a running client has open is replaced at
// once, and the client goes on reading its old copy through its descriptor.
TEST(ReplaceFilePosixTest, AnOpenTargetIsReplacedAtOnce) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring source = temp.Join("Data.pak.part");
  const std::wstring target = temp.Join("Data.pak");
  ASSERT_TRUE(WriteFileAtomic(source, "new", 3));
  ASSERT_TRUE(WriteFileAtomic(target, "old", 3));
  const int holder = ::open(ToUtf8(target).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);

  std::wstring error;
  std::wstring aside;
  std::vector<uint32_t> pauses;
  EXPECT_EQ(ReplaceFile(source, target, error, &aside, [&](uint32_t ms) { pauses.push_back(ms); }), ReplaceKind::Done);
  EXPECT_TRUE(pauses.empty());
  EXPECT_TRUE(aside.empty());
  std::string content;
  EXPECT_TRUE(ReadWholeFile(target, content));
  EXPECT_EQ(content, "new");
  char old[8] = {};
  EXPECT_EQ(::pread(holder, old, sizeof old, 0), 3);
  EXPECT_STREQ(old, "old");
  ::close(holder);
  EXPECT_EQ(ListFolder(temp.path()), std::vector<std::wstring>{L"Data.pak"});
}

}  // namespace
}  // namespace dl
