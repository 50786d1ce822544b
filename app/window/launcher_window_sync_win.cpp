// The controller's synchronisation runs: the worker, the progress tick, the
// outcome shown when a run ends, repair and the relaunch after a self-update.
#include <windows.h>

#include "app/finished_view.h"
#include "app/window/launcher_window_names_win.h"
#include "app/window/launcher_window_win.h"
#include "app/play_and_watch.h"
#include "app/progress_view.h"
#include "app/relaunch.h"
#include "app/repair_result.h"
#include "app/sync_options.h"
#include "base/format.h"
#include "base/text.h"
#include "game/launch_game.h"
#include "game/running_clients.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

// A visible launcher window of another process: the relaunched launcher is up.
BOOL CALLBACK FindOtherLauncher(HWND window, LPARAM found) {
  // The name buffer holds 64 characters, enough to compare against the class name.
  wchar_t name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Windows of this process are skipped, so the closing window does not count as the relaunched
  // one.
  if (pid != GetCurrentProcessId() && IsWindowVisible(window) && GetClassNameW(window, name, 64) > 0 &&
      lstrcmpW(name, kLauncherWindowClass) == 0) {
    *reinterpret_cast<bool*>(found) = true;
    // FALSE stops the enumeration at the first match, with found set.
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void LauncherWindow::StartSync(bool repair) {
  // A request while a run is busy is dropped, not queued.
  if (sync_.Busy()) return;
  view_.state = WindowState::Busy;
  view_.startEnabled = false;
  view_.repairEnabled = false;
  view_.progress = 0;
  view_.status = L"Sunucuya bağlanılıyor…";
  view_.detail.clear();
  speed_ = StartSpeedMeter(GetTickCount64());

  const SyncOptions sync = LauncherSyncOptions(options_, settings_, repair, log_);
  repairRun_ = repair;
  log_.Write(repair ? L"Onarım başladı (tam tarama)." : L"Eşleme başladı.");
  sync_.Start(window_, sync);
}

void LauncherWindow::ProgressTick() {
  SyncProgress* progress = sync_.progress();
  // Does nothing outside a busy run or when the worker has no progress object.
  if (view_.state != WindowState::Busy || progress == nullptr) return;
  const ProgressCounters counters = ReadProgressCounters(*progress);
  MeasureProgress(speed_, counters, GetTickCount64());
  const ProgressView next = ViewOfProgress(counters, progress->GetStatus(), repairRun_, ShownSpeed(speed_));
  // Repaints only when TakeProgressView reports a change in the view.
  if (TakeProgressView(view_, next)) PresentWindow();
}

void LauncherWindow::OnSyncFinished() {
  // Kept as lastResult_ because StartGame launches with its exe, args and folder.
  lastResult_ = sync_.Finish();
  const SyncResult& result = lastResult_;
  log_.Write(FinishedLogLine(result));
  // A cancelled run ends the window.
  if (result.outcome == SyncOutcome::Cancelled) {
    DestroyWindow(window_);
    return;
  }
  // A Restart outcome hands over to the updated launcher instead of showing a result.
  if (result.outcome == SyncOutcome::Restart) {
    RelaunchUpdated();
    return;
  }
  // The theme is reloaded only when files were downloaded, since the theme files may be among
  // them.
  if (result.downloadedCount > 0) ReloadTheme();
  RefreshButtonAvailability(theme_, settings_.root);
  const FinishedView finished = ViewAfterRun(result, settings_.allowOfflineStart);
  view_.state = finished.state;
  view_.startEnabled = finished.startEnabled;
  view_.repairEnabled = true;
  if (finished.progress >= 0) view_.progress = finished.progress;
  view_.status = finished.status;
  view_.detail = finished.detail;
  exitCode_ = finished.exitCode;
  WriteFirstInstallSize(settings_.root, result.outcome, optionIniExisted_, log_);
  // After the first Ok run the option file counts as existing for later runs.
  if (result.outcome == SyncOutcome::Ok) optionIniExisted_ = true;
  PresentWindow();
  // The repair summary is skipped when the blocked-game warning follows instead.
  if (repairRun_ && !result.gameExeBlocked) ShowRepairResult(result);
  repairRun_ = false;
  if (result.gameExeBlocked) Warn(BlockedGameMessage(result.launchExe));
}

void LauncherWindow::RelaunchUpdated() {
  view_.status = L"Launcher güncellendi; yeniden başlatılıyor…";
  PresentWindow();
  RECT rect{};
  GetWindowRect(window_, &rect);
  // The log and instance lock are released before the new launcher starts, so it can take both.
  log_.Close();
  instanceLock_.Release();
  uint32_t unused = 0;
  // Passes this window's corner with --konum so the new window opens in the same place.
  if (Relaunch(options_, false, unused, FormatText(L"--konum %ld,%ld", rect.left, rect.top))) {
    bool found = false;
    // Waits up to 80 × 100 ms, about 8 s, for the new launcher's visible window before this one is
    // destroyed.
    for (int i = 0; i < 80 && !found; ++i) {
      EnumWindows(FindOtherLauncher, reinterpret_cast<LPARAM>(&found));
      if (!found) Sleep(100);
    }
  } else {
    Warn(L"Yeni launcher başlatılamadı. Lütfen launcher'ı yeniden açın.");
  }
  DestroyWindow(window_);
}

void LauncherWindow::RequestRepair() {
  const std::vector<std::wstring> running = FindRunningClients(settings_.root, LauncherExePath());
  // Repair runs only when no client is watched and none runs from the game folder; otherwise it is
  // refused with a box.
  if (watchedClients_ == 0 && running.empty()) {
    StartSync(true);
    return;
  }
  log_.Write(
      FormatText(L"Onarım reddedildi: oyun açık (izlenen %d, klasörde çalışan %zu).", watchedClients_, running.size()));
  const std::wstring text =
      L"Oyun açıkken onarım yapılamaz. Önce bütün oyun pencerelerini kapatın, sonra ONAR / REPAIR'e yeniden "
      L"basın.\n\nRepair cannot run while the game is open. Close every game window first, then press ONAR / "
      L"REPAIR again.";
  MessageBoxW(window_, text.c_str(), theme_.title.c_str(), MB_OK | MB_ICONINFORMATION);
}

void LauncherWindow::ShowRepairResult(const SyncResult& result) {
  const RepairResultText text = DescribeRepairResult(result);
  log_.Write(L"Onarım sonucu: " + text.turkish);
  const std::wstring box = text.turkish + L"\n\n" + text.english;
  MessageBoxW(window_, box.c_str(), theme_.title.c_str(),
              MB_OK | (text.succeeded ? MB_ICONINFORMATION : MB_ICONWARNING));
}

}  // namespace dl
