#include "game/wait_for_exit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(StillRunsInTest, DecidesByTheIdAndTheExecutableName) {
  const std::vector<ProcessEntry> snapshot = {
      {4, L"System"}, {700, L"Duskmere.exe"}, {812, L"notepad.exe"}, {900, L""}};
  struct Row {
    const char* name;
    uint32_t pid;
    std::wstring exeName;
    bool runs;
  };
  const std::vector<Row> rows = {
      {"listed with its name", 700, L"Duskmere.exe", true},
      {"name in another letter case", 700, L"DUSKMERE.EXE", true},
      {"no name to compare", 700, L"", true},
      {"id not listed", 701, L"Duskmere.exe", false},
      {"id reused by another program", 812, L"Duskmere.exe", false},
      {"name the system does not tell", 900, L"Duskmere.exe", true},
  };
  for (const Row& row : rows) EXPECT_EQ(StillRunsIn(snapshot, row.pid, row.exeName), row.runs) << row.name;
  EXPECT_FALSE(StillRunsIn({}, 700, L"Duskmere.exe")) << "empty snapshot";
}

TEST(SnapshotProcessesTest, ListsAStartedProgramByItsExecutableName) {
  ChildProcess child;
  ASSERT_TRUE(child.Start(HelperProgramPath("test_game"), {L"uyu=20000"}));
  std::vector<ProcessEntry> snapshot;
  ASSERT_TRUE(SnapshotProcesses(snapshot));
  bool found = false;
  for (const ProcessEntry& entry : snapshot) {
    EXPECT_NE(entry.id, 0u);
    if (entry.id != child.id()) continue;
    found = true;
    EXPECT_EQ(ToUpperWide(entry.exeName), ToUpperWide(ProgramFileName("test_game")));
  }
  EXPECT_TRUE(found);
  child.Kill();
  ASSERT_TRUE(SnapshotProcesses(snapshot));
  for (const ProcessEntry& entry : snapshot) EXPECT_NE(entry.id, child.id()) << "an ended process is not listed";
}

// The wait looks at once and then every 2 seconds: while the game runs, the
// first two looks must not end it; after the game is gone the next look must.
TEST(WaitForGameExitTest, WaitsWhileTheGameRunsAndEndsWhenItIsGone) {
  struct Row {
    const char* name;
    std::string folder;
  };
  // A path longer than the 1024 characters a full image-path query takes: the
  // game there must still be seen running.
  std::string deep = "derin";
  for (int i = 0; i < 6; ++i) deep += "/" + std::string(200, static_cast<char>('a' + i));
  const std::vector<Row> rows = {{"short path", "oyun"}, {"path over 1024 characters", deep}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder root;
    const std::wstring exe = root.Join(row.folder + "/" + ToUtf8(ProgramFileName("Oyun")));
    ASSERT_TRUE(CopyProgram(HelperProgramPath("test_game"), exe));
    ChildProcess game;
    ASSERT_TRUE(game.Start(exe, {L"uyu=60000"}));

    StartedGame started;
    started.pid = game.id();
    started.exeName = ProgramFileName("Oyun");
    started.startTime = NowFileTime();
    std::atomic<bool> cancel{false};
    GameExit exit;
    std::future<bool> waited =
        std::async(std::launch::async, [&] { return WaitForGameExit(started, exit, &cancel); });

    const bool endedEarly = waited.wait_for(std::chrono::milliseconds(2600)) == std::future_status::ready;
    EXPECT_FALSE(endedEarly) << "the wait ended while the game was running";
    game.Kill();
    const bool endedAfter = waited.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    cancel = true;
    EXPECT_TRUE(endedAfter) << "the wait did not notice the end";
    const bool result = waited.get();
    if (!endedEarly && endedAfter) {
      EXPECT_TRUE(result);
      EXPECT_EQ(exit.pid, started.pid);
      EXPECT_EQ(exit.exeName, started.exeName);
      EXPECT_GE(exit.endTime, started.startTime);
    }
  }
}

}  // namespace
}  // namespace dl
