#include "app/play_and_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/unicode.h"
#include "game/profile_file.h"
#include "game/view_port.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class PlayAndWatchTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyProgram(HelperProgramPath("test_game"), root_.Join(Exe())));
    ASSERT_TRUE(log_.Open(LogPath()));
  }

  static std::string Exe() { return ToUtf8(ProgramFileName("Oyun")); }
  std::wstring LogPath() const { return root_.Join("LauncherData/Launcher.log"); }

  PlayRequest Request(const std::string& exe, const std::string& args, bool watch = true) const {
    return PlayRequest{root_.path(), root_.Join("LauncherData"), "", LaunchDescription{exe, args, "."}, watch};
  }

  // The log so far, after closing it.
  std::string LogText() {
    log_.Close();
    std::string text;
    ReadWholeFile(LogPath(), text);
    return text;
  }

  // Lets a game left running end before the folder goes.
  static void WaitForTheGame(const PlayStart& play) {
    GameExit exit;
    if (play.started.pid != 0) WaitForGameExit(play.started, exit, nullptr);
  }

  TempFolder root_;
  LauncherLog log_;
};

TEST_F(PlayAndWatchTest, AWatchedGameIsJudgedOnceWhenItEnds) {
  struct Row {
    const char* name;
    const char* args;
    int32_t crashes;
  };
  const Row rows[] = {{"crash", "oturum cok", 1}, {"clean exit", "temiz", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PlayStart play = StartPlay(Request(Exe(), row.args), log_);
    ASSERT_EQ(play.kind, GameLaunchKind::Started) << ToUtf8(play.error);
    ASSERT_NE(play.started.pid, 0u);
    EXPECT_EQ(play.crashJob.gameExe, ProgramFileName("Oyun"));
    EXPECT_EQ(play.crashJob.root, root_.path());
    play.crashJob.eventWaitSeconds = 0;

    std::vector<GameEnded> calls;
    EXPECT_TRUE(WatchUntilEnded(play, nullptr, [&calls](const GameEnded& ended) { calls.push_back(ended); }));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].judged);
    EXPECT_EQ(calls[0].exit.pid, play.started.pid);
    EXPECT_GE(calls[0].exit.endTime, play.started.startTime);
    EXPECT_EQ(calls[0].crash.crashCount, row.crashes);
    EXPECT_EQ(calls[0].crash.reportPath.empty(), row.crashes == 0);
    ASSERT_TRUE(RemovePath(root_.Join("Hata")));
  }
  EXPECT_NE(LogText().find("Oyun başlatıldı: " + Exe()), std::string::npos);
}

TEST_F(PlayAndWatchTest, NothingToWatchOrACancelledWatchNeverCallsEnded) {
  struct Row {
    const char* name;
    std::string exe;
    const char* args;
    bool watch;
    bool cancel;
    GameLaunchKind kind;
    const char* logged;
  };
  const std::vector<Row> rows = {
      {"missing game", "yok/Kayip.exe", "", true, false, GameLaunchKind::Blocked, "HATA: Oyun dosyası (Kayip.exe)"},
      {"no game named", "", "", true, false, GameLaunchKind::Failed, "HATA: "},
      {"started unwatched", Exe(), "", false, false, GameLaunchKind::Started, "Oyun başlatıldı: "},
      {"cancelled while the game runs", Exe(), "uyu=5000", true, true, GameLaunchKind::Started, "Oyun başlatıldı: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlayStart play = StartPlay(Request(row.exe, row.args, row.watch), log_);
    EXPECT_EQ(play.kind, row.kind) << ToUtf8(play.error);
    EXPECT_EQ(play.error.empty(), row.kind == GameLaunchKind::Started);
    const std::atomic<bool> cancel{row.cancel};
    int calls = 0;
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(WatchUntilEnded(play, &cancel, [&calls](const GameEnded&) { ++calls; }));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(calls, 0);
    WaitForTheGame(play);
    const std::string log = LogText();
    EXPECT_NE(log.find(row.logged), std::string::npos) << log;
    ASSERT_TRUE(log_.Open(LogPath()));
  }
}

TEST_F(PlayAndWatchTest, OnlyAnOkRunOfAFreshInstallationGetsTheScreenSize) {
  int32_t screenWidth = 0, screenHeight = 0;
  const bool display = PrimaryScreenSize(screenWidth, screenHeight);
  struct Row {
    const char* name;
    SyncOutcome outcome;
    bool existedBefore;
    bool written;  // with a display
  };
  const Row rows[] = {
      {"ok, fresh", SyncOutcome::Ok, false, true},
      {"ok, there before", SyncOutcome::Ok, true, false},
      {"offline, fresh", SyncOutcome::Offline, false, false},
      {"error, fresh", SyncOutcome::Error, false, false},
      {"cancelled, fresh", SyncOutcome::Cancelled, false, false},
  };
  const char kUnsized[] = "[ViewPort]\r\nWidth=0\r\nHeight=0\r\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(WriteFileAtomic(OptionIniPath(root_.path()), kUnsized, strlen(kUnsized)));
    ASSERT_TRUE(log_.Open(LogPath()));
    const bool written = WriteFirstInstallSize(root_.path(), row.outcome, row.existedBefore, log_);
    EXPECT_EQ(written, row.written && display);
    const std::string line = ToUtf8(FormatText(
        L"İlk kurulum: Option.ini [ViewPort] %d × %d (ekran çözünürlüğü) yazıldı.", screenWidth, screenHeight));
    EXPECT_EQ(LogText().find(line) != std::string::npos, written);
    EXPECT_EQ(ReadProfileInt(OptionIniPath(root_.path()), L"ViewPort", L"Width", 0), written ? screenWidth : 0);
  }
}

}  // namespace
}  // namespace dl
