/*
 * Polls the process snapshot until the started game's id vanishes or shows another executable
 * name. A look happens at once and then every 20 steps of 100 ms. Cancel is checked each step, so
 * it is answered within about 100 ms. A failed snapshot counts as still running, so the wait
 * continues instead of reporting an end.
 */
#include "game/wait_for_exit.h"

#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/process_list.h"
#include "base/unicode.h"

namespace dl {
namespace {

constexpr int kStepsPerLook = 20;
constexpr auto kStep = std::chrono::milliseconds(100);

}  // namespace

bool StillRunsIn(const std::vector<ProcessEntry>& snapshot, uint32_t pid, const std::wstring& exeName) {
  for (const ProcessEntry& entry : snapshot) {
    if (entry.id != pid) continue;
    // Without a name on either side a reused id cannot be told apart, so the game counts as
    // running.
    if (exeName.empty() || entry.exeName.empty()) return true;
    return ToUpperWide(entry.exeName) == ToUpperWide(exeName);
  }
  return false;
}

bool GameStillRuns(uint32_t pid, const std::wstring& exeName) {
  std::vector<ProcessEntry> snapshot;
  if (!SnapshotProcesses(snapshot)) return true;
  return StillRunsIn(snapshot, pid, exeName);
}

bool WaitForGameExit(const StartedGame& started, GameExit& exit, const std::atomic<bool>* cancel) {
  if (started.pid == 0) return false;
  // The first look happens before any sleep.
  while (GameStillRuns(started.pid, started.exeName)) {
    for (int step = 0; step < kStepsPerLook; ++step) {
      if (cancel != nullptr && cancel->load()) return false;
      std::this_thread::sleep_for(kStep);
    }
  }
  exit.pid = started.pid;
  exit.exeName = started.exeName;
  exit.startTime = started.startTime;
  // The time the end was noticed, which can trail the real end by up to about 2 seconds.
  exit.endTime = NowFileTime();
  // No process handle is held, so the real exit code is not known.
  exit.exitCode = 0;
  return true;
}

}  // namespace dl
