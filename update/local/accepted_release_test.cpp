/*
 * Checks that a written time reads back and that the file holds it plus CRLF at the expected path.
 * Hand-written contents read as the rows expect, and a missing, oversized or unreadable file gives
 * the empty string.
 */
#include "update/local/accepted_release.h"

#include <gtest/gtest.h>

#include "base/file_ops.h"
#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(AcceptedReleaseTest, WrittenTimeReadsBackAndAnythingElseMeansNoGuard) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  const std::wstring dataDir = temp.Join("LauncherData");
  EXPECT_EQ(ReadAcceptedRelease(dataDir), "") << "first run: no file, no folder";

  // The write succeeds even though the data folder did not exist yet.
  ASSERT_TRUE(WriteAcceptedRelease(dataDir, "2026-12-01T10:00:00Z"));
  EXPECT_EQ(ReadAcceptedRelease(dataDir), "2026-12-01T10:00:00Z");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(AcceptedReleasePath(dataDir), bytes));
  EXPECT_EQ(bytes, "2026-12-01T10:00:00Z\r\n");
  EXPECT_EQ(AcceptedReleasePath(dataDir), dataDir + kNativeSeparator + L"son_uretim.txt");

  struct Row {
    const char* name;
    std::string content;
    const char* read;
  } const rows[] = {
      {"edited by hand with blanks and LF", "  2026-12-01T10:00:00Z \n", "2026-12-01T10:00:00Z"},
      {"a second line is not read", "2026-12-01T10:00:00Z\r\nbaşka\r\n", "2026-12-01T10:00:00Z"},
      {"empty", "", ""},
      {"too long to be ours", std::string(300, '2'), ""},
  };
  // Each row overwrites the file directly instead of using WriteAcceptedRelease, so only the
  // reading is tested.
  for (const Row& row : rows) {
    ASSERT_TRUE(WriteFileAtomic(AcceptedReleasePath(dataDir), row.content.data(), row.content.size()));
    EXPECT_EQ(ReadAcceptedRelease(dataDir), row.read) << row.name;
  }

  // A folder where the file should be cannot be read: no guard, no failure.
  ASSERT_TRUE(DeleteFileAt(AcceptedReleasePath(dataDir)));
  // A directory at the file's own path makes ReadWholeFile fail.
  ASSERT_TRUE(CreateDirectories(AcceptedReleasePath(dataDir)));
  EXPECT_EQ(ReadAcceptedRelease(dataDir), "");
}

}  // namespace
}  // namespace dl
