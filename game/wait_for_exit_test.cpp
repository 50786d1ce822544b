/*
 * Tests the one-look decision on a fixed snapshot, the real snapshot with a started helper, and
 * the full wait on a thread while a game copy runs and is then killed.
 */
#include "game/wait_for_exit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(StillRunsInTest, DecidesByTheIdAndTheExecutableName) {
  // Id 900 has an empty name, the case the system gives no name for.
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
  // An id missing from an empty snapshot counts as ended.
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
// (A game on a path over 1024 characters cannot be started under wine: its
// process creation faults.)
TEST(WaitForGameExitTest, WaitsWhileTheGameRunsAndEndsWhenItIsGone) {
  TempFolder root;
  // Copied under a name of its own, so the name check compares against something specific.
  const std::wstring exe = root.Join("oyun/" + ToUtf8(ProgramFileName("Oyun")));
  ASSERT_TRUE(CopyProgram(HelperProgramPath("test_game"), exe));
  ChildProcess game;
  ASSERT_TRUE(game.Start(exe, {L"uyu=60000"}));

  StartedGame started;
  started.pid = game.id();
  started.exeName = ProgramFileName("Oyun");
  started.startTime = NowFileTime();
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  GameExit exit;
  bool result = false;
  // WaitForGameExit blocks, so it runs on its own thread while the test watches `done`.
  std::thread watcher([&] {
    result = WaitForGameExit(started, exit, &cancel);
    done = true;
  });
  // Whether the wait ends within `ms`.
  const auto endsWithin = [&](int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done.load();
  };

  // 2600 ms covers the look at 0 and the one near 2 s, plus 600 ms of slack, all while the game
  // still runs.
  const bool endedEarly = endsWithin(2600);
  EXPECT_FALSE(endedEarly) << "the wait ended while the game was running";
  game.Kill();
  // Leaves room for the next look, at most about 2 s away, plus time for the killed process to
  // leave the list.
  const bool endedAfter = endsWithin(8000);
  EXPECT_TRUE(endedAfter) << "the wait did not notice the end";
  // Set before join, so a wait that never noticed the end still returns and join cannot hang.
  cancel = true;
  watcher.join();
  // Only checked when the wait ended at the right time; otherwise the result could come from the
  // cancel.
  if (!endedEarly && endedAfter) {
    EXPECT_TRUE(result);
    EXPECT_EQ(exit.pid, started.pid);
    EXPECT_EQ(exit.exeName, started.exeName);
    EXPECT_GE(exit.endTime, started.startTime);
  }
}

}  // namespace
}  // namespace dl
