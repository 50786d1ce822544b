// The window mode's controller: owns the layered window, the theme and the
// view, turns window messages into actions, and owns the workers' owners.
//
// Everything here runs on the window thread. The workers (the sync run, the
// news download, the game watchers and crash jobs) live in their owners
// (sync_driver_win.h, news_fetch_win.h, game_watchers_win.h) and reach the
// controller only by posting the private messages of
// launcher_window_names_win.h; none outlives the window. The members are
// defined in launcher_window_win.cpp (making, showing, drawing) and one
// launcher_window_<concern>_win.cpp per concern (input, sync, game, news,
// close, test screen).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "app/play_and_watch.h"
#include "app/progress_view.h"
#include "app/settings.h"
#include "app/window/game_watchers_win.h"
#include "app/window/news_fetch_win.h"
#include "app/window/sync_driver_win.h"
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
  LRESULT HitTest(LPARAM lParam) const;
  void OnKey(WPARAM key);
  void OnMouseLeave();
  // The system's suggested rectangle for the new DPI (in wParam's high word).
  void OnDpiChanged(WPARAM wParam, const RECT& suggested);
  // The test driver's messages: a surface dump, and on the test screen
  // progress and a DPI change.
  void OnTestMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The hand over an enabled button or a news line, else the arrow.
  void SetPointerCursor() const;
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
  void OnGameExited();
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
  void SendTestDpiChange(int32_t dpi, int32_t left, int32_t top);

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
  SyncResult lastResult_;
  SpeedMeter speed_;
  int exitCode_ = kExitSuccess;
  int32_t watchedClients_ = 0;
  bool closing_ = false;
  bool repairRun_ = false;
  bool optionIniExisted_ = false;
  // Last, so they go first: each cancels and joins its threads.
  WindowSyncDriver sync_;
  WindowNewsFetch news_;
  WindowGameWatchers games_;
};

}  // namespace dl
