#include "app/progress_printer.h"

#include <chrono>
#include <system_error>

#include "app/progress_view.h"
#include "base/console.h"

namespace dl {
namespace {

constexpr auto kPass = std::chrono::milliseconds(100);
constexpr int kPassesPerLine = 20;

}  // namespace

bool ProgressPrinter::Start() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = false;
  }
  try {
    thread_ = std::thread(&ProgressPrinter::Loop, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void ProgressPrinter::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ProgressPrinter::Loop() {
  auto next = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> hold(lock_);
  for (int pass = 1;; ++pass) {
    next += kPass;
    if (wake_.wait_until(hold, next, [this] { return stop_; })) return;
    if (pass % kPassesPerLine != 0) continue;
    try {
      const std::wstring line = ViewOfProgress(ReadProgressCounters(progress_), {}, false, 0).line;
      if (!line.empty()) WriteStdout(line);
    } catch (...) {
      return;  // out of memory: the run goes on without progress lines
    }
  }
}

}  // namespace dl
