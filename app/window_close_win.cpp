// Closing the window: cancelling the run, waiting briefly for the workers, and
// ending the process outright when a run does not stop in time.
#include <windows.h>

#include "app/exit_code.h"
#include "app/launcher_window_win.h"

namespace dl {
namespace {

constexpr int kStopWaitMs = 100;

}  // namespace

void LauncherWindow::RequestClose() {
  if (closing_) return;
  closing_ = true;
  cancel_ = true;
  ShowWindow(window_, SW_HIDE);
  if (view_.state == WindowState::Busy) log_.Write(L"Kapat: eşleme sürerken kapatıldı (iptal).");
  DestroyWindow(window_);
}

int LauncherWindow::Shutdown() {
  // Crash jobs and game watchers are not waited for; they hold nothing of ours.
  if (crashJobThread_.joinable()) crashJobThread_.detach();
  if (gameWatcher_.joinable()) gameWatcher_.detach();
  cancel_ = true;
  for (int waited = 0; waited < kStopWaitMs && !(syncDone_ && newsDone_); waited += 5) Sleep(5);
  if (syncDone_ && newsDone_) {
    if (syncWorker_.joinable()) syncWorker_.join();
    if (newsThread_.joinable()) newsThread_.join();
    surface_.Release();
    log_.Close();
    return exitCode_;
  }
  // A worker did not stop in time. Never cut a self-update's executable swap in half.
  if (progress_) progress_->exitLock.lock();
  const bool syncStopped = syncDone_;
  log_.Write(syncStopped ? L"Kapatıldı."
                         : L"Kapatıldı: süren eşleme yarıda bırakıldı (yarım indirme .part olarak kalır, sonraki "
                           L"açılışta yeniden iner).");
  log_.Close();
  instanceLock_.Release();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(syncStopped ? exitCode_ : kExitCancelled));
  return kExitCancelled;
}

}  // namespace dl
