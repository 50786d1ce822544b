#include "app/window/sync_driver_win.h"

#include "app/window/launcher_window_names_win.h"
#include "update/sync_run.h"

namespace dl {

WindowSyncDriver::~WindowSyncDriver() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

bool WindowSyncDriver::Start(HWND window, const SyncOptions& options) {
  if (thread_.joinable()) return false;
  progress_ = std::make_unique<SyncProgress>();
  cancel_ = false;
  done_ = false;
  SyncProgress* progress = progress_.get();
  thread_ = std::thread([this, options, progress, window] {
    result_ = RunSync(options, *progress, cancel_);
    PostMessageW(window, kMsgSyncFinished, 0, 0);
    done_ = true;
  });
  return true;
}

SyncResult WindowSyncDriver::Finish() {
  if (thread_.joinable()) thread_.join();
  return std::move(result_);
}

void WindowSyncDriver::HoldExitLock() {
  if (progress_) progress_->exitLock.lock();
}

}  // namespace dl
