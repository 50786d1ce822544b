// The controller's game side: starting clients, watching each until it ends,
// and the crash jobs that look at how a run ended.
#include <windows.h>

#include <memory>
#include <string>

#include "app/window/launcher_window_names_win.h"
#include "app/window/launcher_window_win.h"
#include "app/play_and_watch.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "crash/crash_job.h"
#include "update/default_game_exe.h"

namespace dl {

void LauncherWindow::StartGame(int32_t buttonIndex) {
  // Reached from a START button or the Enter key; a start while START is disabled or the state is
  // not Ready is ignored.
  if (!(view_.startEnabled && view_.state == WindowState::Ready)) {
    if (testScreen()) log_.Write(L"Deneme: START basıldı ama PASİF (güncelleme bitmedi) — bir şey yapılmadı.");
    return;
  }
  if (testScreen()) {
    log_.Write(L"Deneme: START basıldı (etkin) — deneme kipi, oyun açılmadı.");
    return;
  }
  PlayRequest request{settings_.root, settings_.dataDir, settings_.manifestUrl,
                      LaunchDescription{lastResult_.launchExe, lastResult_.launchArgs, lastResult_.launchDir}, true};
  // Index -1 (the Enter key) keeps the sync result's launch; a theme button with its own exe
  // replaces exe and args, but the launch directory stays the sync result's.
  if (buttonIndex >= 0) {
    const ThemeButton& button = theme_.buttons[static_cast<size_t>(buttonIndex)];
    if (!button.exe.empty()) {
      request.launch.launchExe = ToUtf8(button.exe);
      request.launch.launchArgs = ToUtf8(button.args);
    }
  }
  const PlayStart play = StartPlay(request, log_);
  if (play.kind != GameLaunchKind::Started) {
    view_.status = play.error;
    PresentWindow();
    if (play.kind == GameLaunchKind::Blocked) Warn(play.error);
    return;
  }
  // A pid of 0 leaves nothing to watch; with closeOnStart and no watched client the window then
  // goes away at once.
  if (play.started.pid != 0) {
    games_.Watch(window_, play);
    ++watchedClients_;
    view_.status = watchedClients_ > 1
                       ? FormatText(L"%d istemci açık — yenisi için yine START.", watchedClients_)
                       : L"Oyun açık — yeni istemci için yine START (kapandığında hata kaydı denetlenir).";
    PresentWindow();
  } else if (settings_.closeOnStart && watchedClients_ == 0) {
    // Nothing to wait for: the launcher's work is done.
    DestroyWindow(window_);
    return;
  }
  // With closeOnStart the window is hidden and its progress timer stopped; OnGameExited destroys
  // it once the last watched client ends.
  if (settings_.closeOnStart) {
    KillTimer(window_, kProgressTimer);
    ShowWindow(window_, SW_HIDE);
  } else {
    ShowWindow(window_, SW_MINIMIZE);
  }
}

void LauncherWindow::OnGameExited() {
  // Posted by any other program, the message finds nothing queued and means nothing.
  std::wstring message;
  if (!games_.TakeEnded(message)) return;
  std::wstring suffix;
  // The guard keeps the count from going below zero.
  if (watchedClients_ > 0) {
    --watchedClients_;
    if (watchedClients_ > 0) suffix = FormatText(L" (izlenen açık istemci: %d)", watchedClients_);
  }
  // Joins watchers that are already done; one still finishing its callback is left for a later
  // call.
  games_.WaitEnded(0);
  log_.Write(L"Oyun kapandı." + (message.empty() ? std::wstring() : L" " + message) + suffix);
  if (IsWindowVisible(window_)) {
    view_.startEnabled = view_.state == WindowState::Ready;
    if (!message.empty()) view_.status = message;
    PresentWindow();
  } else if (watchedClients_ == 0) {
    DestroyWindow(window_);
  }
}

void LauncherWindow::StartCrashJobAtStart() {
  const CrashJobOptions job =
      MakeCrashJobOptions(settings_.root, settings_.dataDir, settings_.manifestUrl,
                          DefaultGameExeName(settings_.root, settings_.dataDir), LauncherExePath());
  games_.JudgeRunBefore(job);
}

}  // namespace dl
