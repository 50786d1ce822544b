#include "game/wait_for_exit.h"

#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/paths.h"
#include "base/process_list.h"
#include "base/unicode.h"

namespace dl {
namespace {

constexpr int kStepsPerLook = 20;
constexpr auto kStep = std::chrono::milliseconds(100);

}  // namespace

bool GameStillRuns(uint32_t pid, const std::wstring& exeName) {
  const std::vector<RunningProcess> processes = ListRunningProcesses(0);
  // An unreadable list tells nothing: keep watching.
  if (processes.empty()) return true;
  for (const RunningProcess& process : processes) {
    if (process.id != pid) continue;
    return exeName.empty() || ToUpperWide(FileNamePart(process.imagePath)) == ToUpperWide(exeName);
  }
  return false;
}

bool WaitForGameExit(const StartedGame& started, GameExit& exit, const std::atomic<bool>* cancel) {
  if (started.pid == 0) return false;
  while (GameStillRuns(started.pid, started.exeName)) {
    for (int step = 0; step < kStepsPerLook; ++step) {
      if (cancel != nullptr && cancel->load()) return false;
      std::this_thread::sleep_for(kStep);
    }
  }
  exit.pid = started.pid;
  exit.exeName = started.exeName;
  exit.startTime = started.startTime;
  exit.endTime = NowFileTime();
  exit.exitCode = 0;
  return true;
}

}  // namespace dl
