/*
 * Checks the ledger against real file holding on Windows. A handle opened without delete sharing
 * keeps a copy from being deleted. A running helper program's executable is moved aside by
 * ReplaceFile and removed only after the program ends. Each test cleans twice, once while the file
 * is held and once after, and checks the ledger and the log after each step.
 */
#include "update/local/moved_aside.h"

#include <windows.h>
#undef ReplaceFile  // windows.h's name for ReplaceFileW

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/files.h"
#include "base/launcher_log.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "update/local/replace_file.h"

namespace dl {
namespace {

class MovedAsideWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    options_.root = temp_.path();
    options_.dataDir = temp_.Join("LauncherData");
    options_.log = &log_;
    ASSERT_TRUE(log_.Open(temp_.Join("Launcher.log")));
  }
  std::string ReadLedger() const {
    std::string text;
    if (!ReadWholeFile(MovedAsideLedgerPath(options_.dataDir), text)) return "<missing>";
    return text;
  }
  std::string LogText() {
    log_.Close();
    std::string text;
    ReadWholeFile(temp_.Join("Launcher.log"), text);
    return text;
  }

  TempFolder temp_;
  LauncherLog log_;
  SyncOptions options_;
};

TEST_F(MovedAsideWinTest, ACopyStillHeldWithoutDeleteSharingStaysListedUntilReleased) {
  std::vector<std::wstring> copies;
  for (const char* name : {"a.dll.1.old", "b.dll.2.old", "c.dll.3.old"}) {
    copies.push_back(temp_.Join(name));
    ASSERT_TRUE(WriteFileAtomic(copies.back(), "old", 3));
  }
  AppendMovedAside(options_, copies);
  // Sharing read and write but not delete makes DeleteFileAt fail while the file still exists, so
  // only copies[1] stays in the ledger.
  HANDLE holder = CreateFileW(copies[1].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(copies[0]).exists);
  EXPECT_TRUE(StatFile(copies[1]).exists);
  EXPECT_FALSE(StatFile(copies[2]).exists);
  EXPECT_EQ(ReadLedger(), ToUtf8(copies[1]) + "\r\n");

  CloseHandle(holder);
  // With the handle closed, the second clean deletes the copy and, with no line left, deletes the
  // ledger. It logs a second line with count 1, so the log holds both counts.
  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(copies[1]).exists);
  EXPECT_EQ(ReadLedger(), "<missing>");
  const std::string log = LogText();
  EXPECT_NE(log.find(" silindi: 2 ("), std::string::npos) << log;
  EXPECT_NE(log.find(" silindi: 1 ("), std::string::npos) << log;
}

// The whole life of a moved-aside copy with a real running program: its
// executable cannot be replaced but can be renamed; the renamed copy cannot be
// deleted while the program runs and goes at the first run after it ended.
TEST_F(MovedAsideWinTest, TheExecutableOfARunningClientIsMovedAsideAndDeletedAfterItExits) {
  const std::wstring game = temp_.Join("Game.exe");
  const std::wstring ready = temp_.Join("ready.txt");
  // The helper is copied under the client's name, so the running image is the very file
  // ReplaceFile must move aside.
  ASSERT_TRUE(CopyFileW(HelperProgramPath("idle_client").c_str(), game.c_str(), TRUE));
  ChildProcess client;
  ASSERT_TRUE(client.Start(game, {ready}));
  const uint64_t start = TickCountMs();
  while (!StatFile(ready).exists && TickCountMs() - start < 30000) Sleep(10);
  ASSERT_TRUE(StatFile(ready).exists);

  const std::wstring update = temp_.Join("Game.exe.part");
  ASSERT_TRUE(WriteFileAtomic(update, "MZ new", 6));
  std::wstring error;
  std::wstring aside;
  // With a place for the moved-aside name, ReplaceFile renames the running executable and puts the
  // update at Game.exe.
  ASSERT_EQ(ReplaceFile(update, game, error, &aside), ReplaceKind::Done) << ToUtf8(error);
  ASSERT_FALSE(aside.empty());
  std::string content;
  EXPECT_TRUE(ReadWholeFile(game, content));
  EXPECT_EQ(content, "MZ new");

  AppendMovedAside(options_, {aside});
  // While the client runs, the copy cannot be deleted and its line stays. With a count of zero
  // nothing is logged, which the final log check confirms.
  CleanMovedAside(options_);
  EXPECT_TRUE(StatFile(aside).exists);
  EXPECT_EQ(ReadLedger(), ToUtf8(aside) + "\r\n");

  client.Kill();
  // After Kill, the next clean deletes the copy and then the emptied ledger.
  CleanMovedAside(options_);
  EXPECT_FALSE(StatFile(aside).exists);
  EXPECT_EQ(ReadLedger(), "<missing>");
  const std::string log = LogText();
  EXPECT_EQ(log.find(" silindi: 0 ("), std::string::npos) << log;
  EXPECT_NE(log.find(" silindi: 1 ("), std::string::npos) << log;
}

}  // namespace
}  // namespace dl
