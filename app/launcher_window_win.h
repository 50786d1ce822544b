// The window mode's controller: owns the layered window, the theme, the view
// and the worker threads, and turns window messages into actions.
//
// Everything here runs on the window thread. Workers (the sync run, the news
// download, the start-up crash job, game watchers) reach the controller only by
// posting the private messages of launcher_window_names_win.h and through the
// atomics and locks below; detached workers hold no pointer to the controller.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "app/play_and_watch.h"
#include "app/progress_view.h"
#include "app/settings.h"
#include "base/launcher_log.h"
#include "base/named_lock.h"
#include "game/launch_game.h"
#include "ui/layered_surface.h"
#include "ui/theme.h"
#include "ui/view_state.h"
#include "ui/window_scale.h"
#include "update/sync_types.h"

namespace dl {

class LauncherWindow {
 public:
  LauncherWindow(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock);
  ~LauncherWindow();
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;

  // Opens the log and the window and runs the message loop; the exit code.
  int Run();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Attach(HWND window) { window_ = window; }

 private:
  // Window and drawing.
  bool CreateLauncherWindow();
  void ApplyWindowDpi();
  void PresentWindow();
  void ReloadTheme();
  void StartTimer();
  int Warn(const std::wstring& text);

  // Input.
  POINT DesignPoint(int32_t clientX, int32_t clientY) const;
  int32_t HitTestButton(int32_t x, int32_t y) const;
  int32_t HitTestNews(int32_t x, int32_t y) const;
  LRESULT OnMouse(UINT message, LPARAM lParam);
  void ClickButton(int32_t index);
  void OpenLink(const std::wstring& address);
  void RunThemeProgram(const ThemeButton& button);
  void Activate();

  // Synchronisation.
  void StartSync(bool repair);
  void ProgressTick();
  void OnSyncFinished();
  void RelaunchUpdated();
  void RequestRepair();
  void ShowRepairResult(const SyncResult& result);

  // Game and crash jobs.
  void StartGame(int32_t button);
  void WatchGame(const PlayStart& play);
  void OnGameExited(std::unique_ptr<std::wstring> text);
  void StartCrashJobAtStart();

  // News.
  void StartNews();
  void OnNewsReady();

  // Closing.
  void RequestClose();
  int Shutdown();

  // Test-screen mode.
  bool testScreen() const { return !options_.testScreen.empty(); }
  void ShowTestScreen();
  void DumpSurface(int32_t number);
  void SetTestProgress(int32_t percent, int32_t kind);

  HINSTANCE instance_;
  const CommandLineOptions& options_;
  const LauncherSettings& settings_;
  NamedLock& instanceLock_;
  HWND window_ = nullptr;
  Theme theme_;
  ViewState view_;
  float scale_ = 1.0f;
  LauncherLog log_;
  LayeredSurface surface_;
  float dpiFactor_ = 1.0f;
  std::thread syncWorker_;
  std::unique_ptr<SyncProgress> progress_;
  std::atomic<bool> cancel_{false};  // the sync run and the news download
  SyncResult lastResult_;
  SpeedMeter speed_;
  int exitCode_ = kExitSuccess;
  std::thread newsThread_;
  std::mutex newsLock_;
  std::vector<NewsItem> pendingNews_;
  std::thread crashJobThread_;
  std::thread gameWatcher_;
  int32_t watchedClients_ = 0;
  std::atomic<bool> syncDone_{true};
  std::atomic<bool> newsDone_{true};
  bool closing_ = false;
  bool repairRun_ = false;
  bool optionIniExisted_ = false;
};

}  // namespace dl
