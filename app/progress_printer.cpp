#include "app/progress_printer.h"

#include <chrono>
#include <system_error>

#include "base/console.h"
#include "base/format.h"
#include "base/text.h"

namespace dl {
namespace {

constexpr auto kPass = std::chrono::milliseconds(100);
constexpr int kPassesPerLine = 20;

}  // namespace

std::wstring ProgressLine(const SyncProgress& progress) {
  switch (progress.phase.load()) {
    case SyncProgress::Checking: {
      const uint64_t total = progress.scanBytesTotal.load();
      if (total == 0) return {};
      return FormatText(L"  [tarama] %d / %d dosya, %s / %s", progress.scanFilesDone.load(),
                        progress.scanFilesTotal.load(), FormatBytes(progress.scanBytesDone.load()).c_str(),
                        FormatBytes(total).c_str());
    }
    case SyncProgress::UpdatingLauncher:
    case SyncProgress::Downloading:
      return FormatText(L"  [indirme] %d / %d dosya, %s / %s", progress.downloadFilesDone.load(),
                        progress.downloadFilesTotal.load(), FormatBytes(progress.downloadBytesDone.load()).c_str(),
                        FormatBytes(progress.downloadBytesTotal.load()).c_str());
    case SyncProgress::Connecting:
      // A stalled server shows as this line repeating.
      return L"  [manifest] sunucudan manifest alınıyor…";
    default:
      return {};
  }
}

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
      const std::wstring line = ProgressLine(progress_);
      if (!line.empty()) WriteStdout(line);
    } catch (...) {
      return;  // out of memory: the run goes on without progress lines
    }
  }
}

}  // namespace dl
