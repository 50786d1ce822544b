#include "game/launch_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "game/wait_for_exit.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

std::vector<std::string> LinesOf(const std::wstring& path) {
  std::string text;
  std::vector<std::string> lines;
  if (!ReadWholeFile(path, text)) return lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class LaunchGameTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyProgram(HelperProgramPath("test_game"), root_.Join(ToUtf8(ProgramFileName("Oyun")))));
    ASSERT_TRUE(CopyProgram(HelperProgramPath("test_game"), root_.Join("bin/" + ToUtf8(ProgramFileName("Oyun")))));
  }
  std::string Exe(const std::string& folder = "") const { return folder + ToUtf8(ProgramFileName("Oyun")); }

  // Starts, waits for the end and returns what the game wrote about its start.
  std::vector<std::string> LaunchAndWait(const LaunchDescription& launch, const std::string& argsFileFolder) {
    std::wstring error;
    StartedGame started;
    EXPECT_EQ(LaunchGame(root_.path(), launch, error, &started), GameLaunchKind::Started) << ToUtf8(error);
    EXPECT_NE(started.pid, 0u);
    EXPECT_EQ(started.exeName, ProgramFileName("Oyun"));
    GameExit exit;
    EXPECT_TRUE(WaitForGameExit(started, exit, nullptr));
    EXPECT_EQ(exit.pid, started.pid);
    EXPECT_GE(exit.endTime, started.startTime);
    return LinesOf(root_.Join(argsFileFolder + "oyun_argumanlar.txt"));
  }

  TempFolder root_;
};

TEST_F(LaunchGameTest, StartsInTheNamedFolderWithTheArgumentsAsWritten) {
  // The argument text reaches the game unchanged: quoted parts stay together, others split.
  const std::vector<std::string> inRoot = LaunchAndWait({Exe(), "argumanlar \"iki kelime\" --bayrak", "."}, "");
  ASSERT_EQ(inRoot.size(), 5u);
  EXPECT_EQ(ToUpperWide(ToUtf16(inRoot[0])), ToUpperWide(FullPath(root_.path())));
  EXPECT_EQ(inRoot[2], "argumanlar");
  EXPECT_EQ(inRoot[3], "iki kelime");
  EXPECT_EQ(inRoot[4], "--bayrak");

  const std::vector<std::string> inBin = LaunchAndWait({Exe("bin/"), "argumanlar", "bin"}, "bin/");
  ASSERT_EQ(inBin.size(), 3u);
  EXPECT_EQ(ToUpperWide(ToUtf16(inBin[0])), ToUpperWide(FullPath(root_.Join("bin"))));
}

TEST_F(LaunchGameTest, FailuresSayWhatIsWrong) {
  struct Row {
    const char* name;
    LaunchDescription launch;
    GameLaunchKind kind;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"no game", {"", "", "."}, GameLaunchKind::Failed, "manifestte başlatılacak oyun tanımlı değil"},
      {"missing",
       {"yok/Kayip.exe", "", "."},
       GameLaunchKind::Blocked,
       "Oyun dosyası (Kayip.exe) Windows Defender tarafından engellendi. Defender'da izin verin ya da yeniden "
       "deneyin."},
      {"no working folder", {Exe(), "", "olmayan"}, GameLaunchKind::Failed, "oyun başlatılamadı — "},
  };
  for (const Row& row : rows) {
    std::wstring error;
    EXPECT_EQ(LaunchGame(root_.path(), row.launch, error, nullptr), row.kind) << row.name;
    EXPECT_TRUE(StartsWith(ToUtf8(error), row.error)) << row.name << ": " << ToUtf8(error);
  }
}

TEST_F(LaunchGameTest, TheWatcherSeesAnEndAndAReusedId) {
  ChildProcess other;
  ASSERT_TRUE(other.Start(HelperProgramPath("test_game"), {L"uyu=20000"}));
  // The id of a program with another name counts as the game's end.
  EXPECT_FALSE(GameStillRuns(other.id(), L"Baska.exe"));
  EXPECT_TRUE(GameStillRuns(other.id(), ProgramFileName("test_game")));
  EXPECT_TRUE(GameStillRuns(other.id(), L""));
  other.Kill();
  EXPECT_FALSE(GameStillRuns(other.id(), ProgramFileName("test_game")));

  StartedGame none;
  GameExit exit;
  EXPECT_FALSE(WaitForGameExit(none, exit, nullptr)) << "nothing to watch";
}

TEST(IsMissingOrBlockedTest, OnlyAbsenceCounts) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Join("var.exe"), "x", 1));
  EXPECT_FALSE(IsMissingOrBlocked(folder.Join("var.exe")));
  EXPECT_TRUE(IsMissingOrBlocked(folder.Join("yok.exe")));
  EXPECT_TRUE(IsMissingOrBlocked(folder.Join("yok/yok.exe")));
}

}  // namespace
}  // namespace dl
