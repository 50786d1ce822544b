// Reserved names made with the "\\?\" form; systems that cannot make them skip.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.h"
#include "publisher/release_builder.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Creates a device name and two names ending in a dot or a space, then expects one problem line
// for each and no manifest.
TEST(ContentListWinTest, ReservedNamesAreNamedWithTheirReason) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(CreateDirectories(temp.Join("files")));
  const std::string ok = "iyi.txt";
  ASSERT_TRUE(WriteFileAtomic(temp.Join("files/" + ok), "x", 1));
  const char* names[] = {"CON.txt", "a.", "b "};
  for (const char* name : names) {
    // Only the "\\?\" form reaches such names; without it the system rewrites them.
    const std::wstring path = L"\\\\?\\" + temp.Join(std::string("files/") + name);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
      GTEST_SKIP() << "this system cannot create the file " << name << " (error " << GetLastError() << ")";
    CloseHandle(file);
  }

  ReleaseOptions options;
  options.launchExe.clear();
  const ReleaseBuild build = BuildRelease(temp.Join("files"), temp.Join("manifest.json"), options);
  EXPECT_FALSE(build.ok);
  const std::string device = "Windows aygıt adı (CON, NUL, COM1 ...)";
  const std::string trailing = "parça nokta ya da boşlukla bitiyor";
  std::vector<std::string> expected = {
      "launcher'ın kabul etmeyeceği ad (" + device + "): CON.txt",
      "launcher'ın kabul etmeyeceği ad (" + trailing + "): a.",
      "launcher'ın kabul etmeyeceği ad (" + trailing + "): b ",
  };
  std::vector<std::string> problems = build.problems;
  std::sort(problems.begin(), problems.end());
  // Both lists are sorted because the walk's order is not fixed.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(problems, expected);
  EXPECT_FALSE(StatFile(temp.Join("manifest.json")).exists);

  // Deletion needs the prefix too; the plain path would be rewritten and would miss the file.
  for (const char* name : names) DeleteFileW((L"\\\\?\\" + temp.Join(std::string("files/") + name)).c_str());
}

}  // namespace
}  // namespace dl
