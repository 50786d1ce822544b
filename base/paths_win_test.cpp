/*
 * Windows drive-letter cases for RelativeToRoot. Drive letters and folders match in any case, and
 * a '/' in the path or a trailing '\' on the root is accepted. A drive root is not below itself,
 * and another drive never matches.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include "base/unicode.h"

namespace dl {
namespace {

TEST(PathsWinTest, RelativeToRootComparesDrivePathsWithoutRegardToCase) {
  struct Row {
    const wchar_t* root;
    const wchar_t* path;
    bool below;
    const char* expected;
  };
  const Row rows[] = {
      {L"d:\\oyun", L"D:\\Oyun\\Data\\a.txt", true, "Data/a.txt"},
      {L"D:\\Oyun\\", L"d:/oyun/Data/a.txt", true, "Data/a.txt"},
      {L"D:\\Oyun", L"D:\\Oyun2\\a.txt", false, ""},
      {L"C:\\", L"c:\\Data\\a.txt", true, "Data/a.txt"},
      {L"C:\\", L"C:\\", false, ""},
      {L"C:\\Oyun", L"D:\\Oyun\\a.txt", false, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.root) + std::string(" : ") + ToUtf8(row.path));
    std::string out;
    EXPECT_EQ(RelativeToRoot(row.root, row.path, out), row.below);
    EXPECT_EQ(out, row.expected);
  }
}

}  // namespace
}  // namespace dl
