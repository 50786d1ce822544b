/*
 * Tests the guard file helpers. GuardFilePath joins the data folder with a fixed name, and
 * WriteGuardFile writes a three-line notice that carries the given production time and the current
 * UTC time. GuardFileExists reports any entry under that name. The tests check the exact text,
 * that no temporary file is left beside it, and that a failed write returns false with a nonzero
 * error code.
 */
#include "update/local/signature_guard.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/clock.h"
#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(SignatureGuardTest, PathIsImzaTxtInTheDataFolder) {
  EXPECT_EQ(GuardFilePath(L"kök"), std::wstring(L"kök") + kNativeSeparator + L"imza.txt");
}

TEST(SignatureGuardTest, WritesTheNoticeAndThenExists) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring dataDir = temp.Join("LauncherData");
  EXPECT_FALSE(GuardFileExists(dataDir));

  const std::string before = IsoUtcNow();
  // The error starts nonzero, so the later check proves a successful write sets it to 0.
  uint32_t error = 99;
  ASSERT_TRUE(WriteGuardFile(dataDir, "2026-11-02T08:00:00Z", &error));
  const std::string after = IsoUtcNow();
  EXPECT_EQ(error, 0u);
  EXPECT_TRUE(GuardFileExists(dataDir));

  std::string text;
  ASSERT_TRUE(ReadWholeFile(GuardFilePath(dataDir), text));
  std::smatch match;
  ASSERT_TRUE(
      std::regex_match(text, match,
                       std::regex("Bu kurulum imzali manifest gordu; imzasiz manifest artik kabul edilmez\\.\r\n"
                                  "uretim 2026-11-02T08:00:00Z\r\n"
                                  "zaman (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ)\r\n")))
      << text;
  // The same fixed-width layout sorts by time.
  EXPECT_LE(before, match[1].str());
  EXPECT_LE(match[1].str(), after);
  // The notice must end up under its final name alone, with nothing else in the folder.
  EXPECT_EQ(ListFolder(dataDir), std::vector<std::wstring>{L"imza.txt"}) << "no temporary file left";
}

TEST(SignatureGuardTest, AnyEntryCountsAsTheGuard) {
  TempFolder temp;
  // A folder under the guard name is enough for GuardFileExists to report true.
  ASSERT_TRUE(CreateDirectories(temp.Join("imza.txt")));
  EXPECT_TRUE(GuardFileExists(temp.path()));
}

TEST(SignatureGuardTest, WriteFailureIsReported) {
  TempFolder temp;
  const std::wstring notAFolder = temp.Join("dosya");
  // The data folder path names a regular file, so nothing can be written beneath it.
  ASSERT_TRUE(WriteFileAtomic(notAFolder, "x", 1));
  uint32_t error = 0;
  EXPECT_FALSE(WriteGuardFile(notAFolder, "2026-11-02T08:00:00Z", &error));
  EXPECT_NE(error, 0u);
}

}  // namespace
}  // namespace dl
