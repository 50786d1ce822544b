#include "app/window_mode.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "app/finished_view.h"
#include "app/relaunch.h"
#include "app/single_instance.h"
#include "app/sync_options.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "game/launch_game.h"
#include "game/view_port.h"
#include "net/url.h"
#include "ui/display_metrics.h"
#include "ui/gdiplus_session.h"
#include "ui/layered_surface.h"
#include "ui/theme_loader.h"
#include "ui/window_scale.h"
#include "update/sync_run.h"

namespace dl {
namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressPeriodMs = 50;
constexpr UINT kMsgSyncFinished = WM_APP + 1;
constexpr UINT kMsgActivate = WM_APP + 4;
constexpr wchar_t kClassName[] = L"DmLauncherPencere";
constexpr wchar_t kRootProperty[] = L"DmLauncherKok";
constexpr int kExitNoWindow = 4;
constexpr int kExitAbandoned = 3;
constexpr wchar_t kBlockedGameText[] =
    L"Oyun dosyası (Ironvale.exe) Windows Defender tarafından engellendi. Defender'da izin verin ya da yeniden "
    L"deneyin.";

WorkArea WorkAreaOf(HMONITOR monitor, RECT* rect) {
  WorkArea area;
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return area;
  area.known = true;
  area.width = info.rcWork.right - info.rcWork.left;
  area.height = info.rcWork.bottom - info.rcWork.top;
  if (rect != nullptr) *rect = info.rcWork;
  return area;
}

// A visible launcher window of another process: the relaunched launcher is up.
BOOL CALLBACK FindOtherLauncher(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != GetCurrentProcessId() && IsWindowVisible(window) && GetClassNameW(window, name, 64) > 0 &&
      lstrcmpW(name, kClassName) == 0) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

class LauncherWindow {
 public:
  LauncherWindow(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock)
      : instance_(GetModuleHandleW(nullptr)), options_(options), settings_(settings), instanceLock_(instanceLock) {}
  LauncherWindow(const LauncherWindow&) = delete;
  LauncherWindow& operator=(const LauncherWindow&) = delete;
  ~LauncherWindow() {
    if (worker_.joinable()) worker_.join();
  }

  int Run();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Attach(HWND window) { window_ = window; }

 private:
  void PresentWindow();
  void ApplyWindowDpi();
  bool CreateLauncherWindow();
  void StartSync(bool repair);
  void ProgressTick();
  void OnSyncFinished();
  void Relaunch();
  void ReloadTheme();
  void RequestClose();
  int Shutdown();
  void ClickButton(int32_t index);
  void StartGame(int32_t button);
  void OpenLink(const std::wstring& address);
  void RunThemeProgram(const ThemeButton& button);
  void Activate();
  int32_t HitTestButton(int32_t x, int32_t y) const;
  int32_t HitTestNews(int32_t x, int32_t y) const;
  POINT DesignPoint(int32_t clientX, int32_t clientY) const;
  void StartTimer() { SetTimer(window_, kProgressTimer, kProgressPeriodMs, nullptr); }
  int Warn(const std::wstring& text) {
    return MessageBoxW(window_, text.c_str(), theme_.title.c_str(), MB_OK | MB_ICONWARNING);
  }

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
  std::thread worker_;
  std::unique_ptr<SyncProgress> progress_;
  std::atomic<bool> cancel_{false};
  SyncResult lastResult_;
  uint64_t speedBytes_ = 0;
  uint64_t speedTick_ = 0;
  double speed_ = 0;
  int exitCode_ = 0;
  int32_t watchedClients_ = 0;
  std::atomic<bool> syncDone_{true};
  bool closing_ = false;
  bool repairRun_ = false;
  bool optionIniExisted_ = false;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* controller = static_cast<LauncherWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    controller->Attach(window);
  }
  auto* controller = reinterpret_cast<LauncherWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (controller == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return controller->Handle(message, wParam, lParam);
}

int LauncherWindow::Run() {
  log_.Open(settings_.dataDir + kNativeSeparator + L"Launcher.log");
  log_.Write(options_.updated ? L"DM Launcher — güncelleme sonrası" : L"DM Launcher");
  theme_ = LoadTheme(settings_.themePath, settings_.root);
  RefreshButtonAvailability(theme_, settings_.root);
  if (!theme_.warnings.empty()) log_.Write(L"Tema uyarıları:\n" + theme_.warnings);
  if (!CreateLauncherWindow()) {
    log_.Write(FormatText(L"HATA: pencere açılamadı (hata %lu).", GetLastError()));
    log_.Close();
    return kExitNoWindow;
  }
  optionIniExisted_ = StatFile(OptionIniPath(settings_.root)).exists;
  StartSync(options_.repair);
  PresentWindow();
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  StartTimer();
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return Shutdown();
}

bool LauncherWindow::CreateLauncherWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = windowClass.hIcon;
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  dpiFactor_ = ScreenDpiFactor();
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  RECT work{0, 0, 0, 0};
  const WorkArea area = WorkAreaOf(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &work);
  scale_ = EffectiveScale(dpiFactor_, theme_, area);
  const PixelSize size = WindowPixelSize(theme_, scale_);
  int x = work.left + (area.width - size.width) / 2;
  int y = work.top + (area.height - size.height) / 2;
  if (options_.hasPosition) {
    // A position from the launcher that relaunched us, kept only when it is still on a screen.
    const POINT probe{options_.positionX + 20, options_.positionY + 20};
    if (MonitorFromPoint(probe, MONITOR_DEFAULTTONULL) != nullptr) {
      x = options_.positionX;
      y = options_.positionY;
    }
  }
  CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, kClassName, theme_.title.c_str(),
                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, size.width, size.height, nullptr, nullptr,
                  instance_, this);
  if (window_ == nullptr) return false;
  SetPropW(window_, kRootProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(RootTag(settings_.root))));
  ApplyWindowDpi();
  return true;
}

void LauncherWindow::ApplyWindowDpi() {
  const float factor = WindowDpiFactor(reinterpret_cast<intptr_t>(window_));
  if (factor > 0) dpiFactor_ = factor;
  scale_ = EffectiveScale(dpiFactor_, theme_, WorkAreaNearWindow(reinterpret_cast<intptr_t>(window_)));
  const PixelSize size = WindowPixelSize(theme_, scale_);
  SetWindowPos(window_, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LauncherWindow::PresentWindow() {
  if (window_ == nullptr || closing_) return;
  if (surface_.Render(theme_, view_, scale_)) surface_.Present(reinterpret_cast<intptr_t>(window_));
}

void LauncherWindow::StartSync(bool repair) {
  if (worker_.joinable()) return;
  view_.state = WindowState::Busy;
  view_.startEnabled = false;
  view_.repairEnabled = false;
  view_.progress = 0;
  view_.status = L"Sunucuya bağlanılıyor…";
  view_.detail.clear();
  progress_ = std::make_unique<SyncProgress>();
  cancel_ = false;
  speedBytes_ = 0;
  speed_ = 0;
  speedTick_ = GetTickCount64();

  const SyncOptions sync = LauncherSyncOptions(options_, settings_, repair, log_);

  repairRun_ = repair;
  log_.Write(repair ? L"Onarım başladı (tam tarama)." : L"Eşleme başladı.");
  syncDone_ = false;
  SyncProgress* progress = progress_.get();
  const HWND window = window_;
  worker_ = std::thread([this, sync, progress, window] {
    SyncResult result = RunSync(sync, *progress, cancel_);
    lastResult_ = std::move(result);
    PostMessageW(window, kMsgSyncFinished, 0, 0);
    syncDone_ = true;
  });
}

void LauncherWindow::ProgressTick() {
  if (view_.state != WindowState::Busy || !progress_) return;
  SyncProgress& progress = *progress_;
  std::wstring status = progress.GetStatus();
  double fraction = view_.progress;
  std::wstring detail;
  const int32_t phase = progress.phase;
  if (phase == SyncProgress::Checking) {
    const uint64_t total = progress.scanBytesTotal;
    fraction = total == 0 ? 0 : static_cast<double>(progress.scanBytesDone) / static_cast<double>(total);
    detail = FormatText(L"%d / %d dosya denetlendi", static_cast<int>(progress.scanFilesDone),
                        static_cast<int>(progress.scanFilesTotal));
  } else if (phase == SyncProgress::UpdatingLauncher || phase == SyncProgress::Downloading) {
    const uint64_t received = progress.downloadBytesDone;
    const uint64_t total = progress.downloadBytesTotal;
    fraction = total == 0 ? 0 : static_cast<double>(received) / static_cast<double>(total);
    status = repairRun_ ? L"Onarım: bozuk / eksik dosyalar indiriliyor…" : L"Güncelleme indiriliyor…";
    const uint64_t now = GetTickCount64();
    if (now - speedTick_ >= 500) {
      // A failed attempt is rolled back, so the count can go down: no speed from that.
      const double rate = received < speedBytes_ ? 0
                                                 : static_cast<double>(received - speedBytes_) * 1000.0 /
                                                       static_cast<double>(now - speedTick_);
      speed_ = speed_ == 0 ? rate : speed_ * 0.7 + rate * 0.3;
      speedBytes_ = received;
      speedTick_ = now;
    }
    detail = FormatText(L"%d / %d dosya · ", static_cast<int>(progress.downloadFilesDone),
                        static_cast<int>(progress.downloadFilesTotal)) +
             FormatBytes(received) + L" / " + FormatBytes(total);
    if (speed_ > 0) detail += L" · " + FormatBytes(static_cast<uint64_t>(speed_)) + L"/sn";
  }
  const double moved = fraction > view_.progress ? fraction - view_.progress : view_.progress - fraction;
  if (status != view_.status || detail != view_.detail || moved > 0.001) {
    view_.status = std::move(status);
    view_.detail = std::move(detail);
    view_.progress = fraction;
    PresentWindow();
  }
}

void LauncherWindow::OnSyncFinished() {
  if (worker_.joinable()) worker_.join();
  const SyncResult& result = lastResult_;
  log_.Write(FormatText(L"OZET sonuc=%d indirilen=%d basarisiz=%d hashlenen=%d sure=%.3f",
                        static_cast<int>(result.outcome), result.downloadedCount, result.failedCount,
                        result.rehashedCount, result.seconds));
  if (result.outcome == SyncOutcome::Cancelled) {
    DestroyWindow(window_);
    return;
  }
  if (result.outcome == SyncOutcome::Restart) {
    Relaunch();
    return;
  }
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
  int32_t width = 0, height = 0;
  if (result.outcome == SyncOutcome::Ok && WriteFirstInstallViewPort(settings_.root, optionIniExisted_, width, height))
    log_.Write(FormatText(L"İlk kurulum: Option.ini [ViewPort] %d × %d (ekran çözünürlüğü) yazıldı.", width, height));
  if (result.outcome == SyncOutcome::Ok) optionIniExisted_ = true;
  PresentWindow();
  repairRun_ = false;
  if (result.gameExeBlocked) Warn(kBlockedGameText);
}

void LauncherWindow::Relaunch() {
  view_.status = L"Launcher güncellendi; yeniden başlatılıyor…";
  PresentWindow();
  RECT rect{};
  GetWindowRect(window_, &rect);
  log_.Close();
  instanceLock_.Release();
  uint32_t unused = 0;
  if (dl::Relaunch(options_, false, unused, FormatText(L"--konum %ld,%ld", rect.left, rect.top))) {
    bool found = false;
    for (int i = 0; i < 80 && !found; ++i) {
      EnumWindows(FindOtherLauncher, reinterpret_cast<LPARAM>(&found));
      if (!found) Sleep(100);
    }
  } else {
    Warn(L"Yeni launcher başlatılamadı. Lütfen launcher'ı yeniden açın.");
  }
  DestroyWindow(window_);
}

void LauncherWindow::ReloadTheme() {
  Theme theme = LoadTheme(settings_.themePath, settings_.root);
  const bool resized = theme.width != theme_.width || theme.height != theme_.height || theme.scale != theme_.scale;
  theme_ = std::move(theme);
  surface_.DropCachedBackground();
  view_.hoverButton = -1;
  view_.pressedButton = -1;
  if (!resized) return;
  RECT old{};
  GetWindowRect(window_, &old);
  ApplyWindowDpi();
  const PixelSize size = WindowPixelSize(theme_, scale_);
  int x = (old.left + old.right) / 2 - size.width / 2;
  int y = (old.top + old.bottom) / 2 - size.height / 2;
  RECT work{};
  if (WorkAreaOf(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &work).known) {
    x = std::min(std::max<int>(x, work.left), std::max<int>(work.left, work.right - size.width));
    y = std::min(std::max<int>(y, work.top), std::max<int>(work.top, work.bottom - size.height));
  }
  SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LauncherWindow::RequestClose() {
  if (closing_) return;
  closing_ = true;
  cancel_ = true;
  ShowWindow(window_, SW_HIDE);
  if (view_.state == WindowState::Busy) log_.Write(L"Kapat: eşleme sürerken kapatıldı (iptal).");
  DestroyWindow(window_);
}

int LauncherWindow::Shutdown() {
  cancel_ = true;
  for (int waited = 0; waited < 100 && !syncDone_; waited += 5) Sleep(5);
  if (syncDone_) {
    if (worker_.joinable()) worker_.join();
    surface_.Release();
    log_.Close();
    return exitCode_;
  }
  // The worker did not stop in time. Never cut a self-update's executable swap in half.
  if (progress_) progress_->exitLock.lock();
  log_.Write(syncDone_ ? L"Kapatıldı."
                       : L"Kapatıldı: süren eşleme yarıda bırakıldı (yarım indirme .part olarak kalır, sonraki "
                         L"açılışta yeniden iner).");
  log_.Close();
  instanceLock_.Release();
  TerminateProcess(GetCurrentProcess(), syncDone_ ? static_cast<UINT>(exitCode_) : kExitAbandoned);
  return kExitAbandoned;
}

POINT LauncherWindow::DesignPoint(int32_t clientX, int32_t clientY) const {
  return POINT{static_cast<LONG>(static_cast<float>(clientX) / scale_),
               static_cast<LONG>(static_cast<float>(clientY) / scale_)};
}

int32_t LauncherWindow::HitTestButton(int32_t x, int32_t y) const {
  for (size_t i = theme_.buttons.size(); i-- > 0;) {
    const ThemeButton& b = theme_.buttons[i];
    if (IsButtonVisible(theme_, i, view_) && b.x <= x && x < b.x + b.cx && b.y <= y && y < b.y + b.cy)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t LauncherWindow::HitTestNews(int32_t x, int32_t y) const {
  for (size_t i = 0; i < view_.news.size(); ++i) {
    const NewsItem& item = view_.news[i];
    const float* r = item.hitRect;
    if (!item.url.empty() && r[0] <= x && x < r[0] + r[2] && r[1] <= y && y < r[1] + r[3])
      return static_cast<int32_t>(i);
  }
  return -1;
}

void LauncherWindow::ClickButton(int32_t index) {
  if (!IsButtonEnabled(theme_, static_cast<size_t>(index), view_)) return;
  const ThemeButton& button = theme_.buttons[static_cast<size_t>(index)];
  switch (button.action) {
    case ButtonAction::Start: StartGame(index); break;
    case ButtonAction::Exit: RequestClose(); break;
    case ButtonAction::Minimize: ShowWindow(window_, SW_MINIMIZE); break;
    case ButtonAction::Repair: if (view_.state != WindowState::Busy) StartSync(true); break;
    case ButtonAction::Link: OpenLink(button.link); break;
    case ButtonAction::Run: RunThemeProgram(button); break;
    case ButtonAction::Retry: StartSync(false); break;
    case ButtonAction::None: break;
  }
}

void LauncherWindow::OpenLink(const std::wstring& address) {
  if (!IsAbsoluteUrl(ToUtf8(address))) {
    view_.status = L"Bu düğmenin adresi tanımlı değil (Theme.ini LINK=).";
    return;
  }
  const auto result = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr,
                                                               SW_SHOWNORMAL));
  log_.Write(FormatText(L"Bağlantı: ShellExecute(open, \"%s\") = %d%s", address.c_str(), static_cast<int>(result),
                        result <= 32 ? L" (HATA)" : L""));
}

void LauncherWindow::RunThemeProgram(const ThemeButton& button) {
  std::string normalized;
  if (ValidateRelativePath(ToUtf8(button.run), normalized)) {
    const std::wstring path = JoinPath(settings_.root, normalized);
    if (StatFile(path).exists) {
      ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, settings_.root.c_str(), SW_SHOWNORMAL);
      return;
    }
  }
  view_.status = L"Program bulunamadı: " + button.run;
}

void LauncherWindow::StartGame(int32_t buttonIndex) {
  if (!(view_.startEnabled && view_.state == WindowState::Ready)) return;
  LaunchDescription launch{lastResult_.launchExe, lastResult_.launchArgs, lastResult_.launchDir};
  if (buttonIndex >= 0) {
    const ThemeButton& button = theme_.buttons[static_cast<size_t>(buttonIndex)];
    if (!button.exe.empty()) {
      launch.launchExe = ToUtf8(button.exe);
      launch.launchArgs = ToUtf8(button.args);
    }
  }
  std::wstring error;
  StartedGame started;
  if (!LaunchGame(settings_.root, launch, error, &started)) {
    view_.status = error;
    log_.Write(L"HATA: " + error);
    PresentWindow();
    if (error == kBlockedGameText) Warn(error);
    return;
  }
  log_.Write(L"Oyun başlatıldı: " + ToUtf16(launch.launchExe));
  // Game clients are not watched yet, so a hidden window would never come back: with
  // CloseOnStart the launcher ends once the game runs.
  if (settings_.closeOnStart) {
    DestroyWindow(window_);
    return;
  }
  if (started.pid != 0) {
    ++watchedClients_;
    view_.status = watchedClients_ > 1
                       ? FormatText(L"%d istemci açık — yenisi için yine START.", watchedClients_)
                       : L"Oyun açık — yeni istemci için yine START (kapandığında hata kaydı denetlenir).";
    PresentWindow();
  }
  ShowWindow(window_, SW_MINIMIZE);
}

void LauncherWindow::Activate() {
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
  StartTimer();
  if (view_.state != WindowState::Busy) {
    log_.Write(FormatText(L"Launcher yeniden açıldı (açık istemci: %d) — dosyalar yeniden denetleniyor.",
                          watchedClients_));
    StartSync(false);
  }
  PresentWindow();
}

LRESULT LauncherWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      KillTimer(window_, kProgressTimer);
      RemovePropW(window_, kRootProperty);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      const HWND window = window_;
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CLOSE:
      RequestClose();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam) StartTimer();
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        const bool hand = (view_.hoverButton >= 0 &&
                           IsButtonEnabled(theme_, static_cast<size_t>(view_.hoverButton), view_)) ||
                          view_.hoverNews >= 0;
        SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NCHITTEST: {
      POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window_, &point);
      const POINT design = DesignPoint(point.x, point.y);
      return HitTestButton(design.x, design.y) < 0 && HitTestNews(design.x, design.y) < 0 ? HTCAPTION : HTCLIENT;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && view_.startEnabled) StartGame(-1);
      if (wParam == VK_ESCAPE && theme_.escMinimizes) ShowWindow(window_, SW_MINIMIZE);
      return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) ProgressTick();
      return 0;
    case WM_MOUSEMOVE: {
      const POINT design = DesignPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      const int32_t button = HitTestButton(design.x, design.y);
      const int32_t news = HitTestNews(design.x, design.y);
      if (button != view_.hoverButton || news != view_.hoverNews) {
        view_.hoverButton = button;
        view_.hoverNews = news;
        PresentWindow();
      }
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
      TrackMouseEvent(&track);
      return 0;
    }
    case WM_LBUTTONDOWN:
      view_.pressedButton = view_.hoverButton;
      SetCapture(window_);
      PresentWindow();
      return 0;
    case WM_LBUTTONUP: {
      ReleaseCapture();
      const int32_t pressed = view_.pressedButton;
      view_.pressedButton = -1;
      const POINT design = DesignPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      if (pressed >= 0 && HitTestButton(design.x, design.y) == pressed) {
        ClickButton(pressed);
      } else {
        const int32_t news = HitTestNews(design.x, design.y);
        if (news >= 0) OpenLink(view_.news[static_cast<size_t>(news)].url);
      }
      PresentWindow();
      return 0;
    }
    case WM_MOUSELEAVE:
      if (view_.hoverButton >= 0 || view_.hoverNews >= 0) {
        view_.hoverButton = -1;
        view_.hoverNews = -1;
        PresentWindow();
      }
      return 0;
    case WM_DPICHANGED: {
      dpiFactor_ = static_cast<float>(HIWORD(wParam)) / 96.0f;
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      scale_ = EffectiveScale(dpiFactor_, theme_, WorkAreaOf(MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST), nullptr));
      const PixelSize size = WindowPixelSize(theme_, scale_);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, size.width, size.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      PresentWindow();
      return 0;
    }
    case kMsgSyncFinished:
      OnSyncFinished();
      return 0;
    case kMsgActivate:
      Activate();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

int RunWindow(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock) {
  const GdiplusSession gdiplus;
  if (!gdiplus.ok()) return kExitNoWindow;
  int exitCode = kExitNoWindow;
  {
    LauncherWindow controller(options, settings, instanceLock);
    exitCode = controller.Run();
  }
  return exitCode;
}

}  // namespace dl
