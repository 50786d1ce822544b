// Closing the window: cancelling the workers, waiting briefly for them, and
// ending the process outright when one does not stop in time.
#include <windows.h>

#include "app/exit_code.h"
#include "app/window/launcher_window_win.h"

namespace dl {
namespace {

constexpr int kStopWaitMs = 100;
// A cancelled game watcher notices within a tenth of a second and one process
// snapshot; a crash job at work is not waited for longer than this.
constexpr int32_t kGameStopWaitMs = 500;

}  // namespace

void LauncherWindow::RequestClose() {
  if (closing_) return;
  closing_ = true;
  sync_.Cancel();
  news_.Cancel();
  ShowWindow(window_, SW_HIDE);
  if (view_.state == WindowState::Busy) log_.Write(L"Kapat: eşleme sürerken kapatıldı (iptal).");
  DestroyWindow(window_);
}

int LauncherWindow::Shutdown() {
  sync_.Cancel();
  news_.Cancel();
  games_.Cancel();
  for (int waited = 0; waited < kStopWaitMs && !(sync_.Done() && news_.Done()); waited += 5) Sleep(5);
  if (sync_.Done() && news_.Done()) {
    sync_.Finish();
    const bool gamesEnded = games_.WaitEnded(kGameStopWaitMs);
    surface_.Release();
    log_.Close();
    if (gamesEnded) return exitCode_;
    // A crash job is still at work: it is ended with the process, as a
    // closing launcher always ended it; the next start judges that run again.
    instanceLock_.Release();
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode_));
    return exitCode_;
  }
  // A worker did not stop in time. Never cut a self-update's executable swap in half.
  sync_.HoldExitLock();
  const bool syncStopped = sync_.Done();
  log_.Write(syncStopped ? L"Kapatıldı."
                         : L"Kapatıldı: süren eşleme yarıda bırakıldı (yarım indirme .part olarak kalır, sonraki "
                           L"açılışta yeniden iner).");
  log_.Close();
  instanceLock_.Release();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(syncStopped ? exitCode_ : kExitCancelled));
  return kExitCancelled;
}

}  // namespace dl
