/*
 * Creates and runs the launcher's layered popup window: Run opens the log, loads the theme and
 * creates the window, then starts the sync, the crash job, the timer and the news, or the test
 * screen. It pumps messages until WM_QUIT and then calls Shutdown. WindowProcedure routes every
 * message to the LauncherWindow passed through CreateWindowExW. The scale comes from the DPI
 * factor, the theme and the work area, and is computed again once the window's DPI is known, on a
 * DPI change and when a reloaded theme changes size. PresentWindow renders view_ into surface_ and
 * presents it; it does nothing once closing starts.
 */
#include "app/window/launcher_window_win.h"

#include <algorithm>

#include "app/window/launcher_window_names_win.h"
#include "app/exit_code.h"
#include "app/single_instance.h"
#include "base/data_files.h"
#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "dl_version.h"
#include "game/view_port.h"
#include "ui/display_metrics.h"
#include "ui/gdiplus_session.h"
#include "ui/theme_loader.h"
#include "ui/window_scale.h"

namespace dl {
namespace {

// The progress timer period; ProgressTick reads the sync counters at this rate.
constexpr UINT kProgressPeriodMs = 50;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE comes before WM_CREATE; storing the controller here lets those messages and all
  // later ones reach Handle.
  if (message == WM_NCCREATE) {
    auto* controller = static_cast<LauncherWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
    controller->Attach(window);
  }
  auto* controller = reinterpret_cast<LauncherWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, or after WM_NCDESTROY cleared the user data, get default
  // handling.
  if (controller == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return controller->Handle(message, wParam, lParam);
}

}  // namespace

LauncherWindow::LauncherWindow(const CommandLineOptions& options, const LauncherSettings& settings,
                               NamedLock& instanceLock)
    : instance_(GetModuleHandleW(nullptr)), options_(options), settings_(settings), instanceLock_(instanceLock) {}

// The workers' owners cancel and join their threads as members.
LauncherWindow::~LauncherWindow() = default;

int LauncherWindow::Run() {
  log_.Open(DataFilePath(settings_.dataDir, kLauncherLogFile));
  log_.Write(options_.updated ? L"DM Launcher " DL_VERSION_WTEXT L" — güncelleme sonrası"
                              : L"DM Launcher " DL_VERSION_WTEXT);
  theme_ = LoadTheme(settings_.themePath, settings_.root);
  RefreshButtonAvailability(theme_, settings_.root);
  if (!theme_.warnings.empty()) log_.Write(L"Tema uyarıları:\n" + theme_.warnings);
  // On failure, logs the system error code and exits with kExitStartFailed without starting a
  // sync.
  if (!CreateLauncherWindow()) {
    log_.Write(FormatText(L"HATA: pencere açılamadı (hata %lu).", GetLastError()));
    log_.Close();
    return kExitStartFailed;
  }
  // Read before the first sync, so WriteFirstInstallSize can tell whether the option file existed
  // at start.
  optionIniExisted_ = StatFile(OptionIniPath(settings_.root)).exists;
  if (testScreen()) {
    ShowTestScreen();
  } else {
    StartSync(options_.repair);
    StartCrashJobAtStart();
    PresentWindow();
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    StartTimer();
    StartNews();
  }
  MSG message;
  // GetMessageW returns 0 on WM_QUIT (posted at WM_DESTROY) and -1 on error; both end the loop.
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
  windowClass.lpszClassName = kLauncherWindowClass;
  // A class already registered in this process is accepted.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  dpiFactor_ = ScreenDpiFactor();
  POINT cursor{0, 0};
  // The window opens centred on the work area under the pointer; a work area 1920 wide at 0 with
  // an 800-wide window gives x = 560.
  GetCursorPos(&cursor);
  const WorkArea area = WorkAreaAtPoint(cursor.x, cursor.y);
  scale_ = EffectiveScale(dpiFactor_, theme_, area, options_.testScale);
  const PixelSize size = WindowPixelSize(theme_, scale_);
  int x = area.left + (area.width - size.width) / 2;
  int y = area.top + (area.height - size.height) / 2;
  if (options_.hasPosition) {
    // A position from the launcher that relaunched us, kept only when it is still
    // on a screen; a test driver's position is taken as it is.
    const POINT probe{options_.positionX + 20, options_.positionY + 20};
    if (testScreen() || MonitorFromPoint(probe, MONITOR_DEFAULTTONULL) != nullptr) {
      x = options_.positionX;
      y = options_.positionY;
    }
  }
  // The test screen uses a tool window that is never activated, so it stays off the taskbar and
  // does not take focus.
  const DWORD extended =
      testScreen() ? WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE : WS_EX_LAYERED | WS_EX_APPWINDOW;
  CreateWindowExW(extended, kLauncherWindowClass, theme_.title.c_str(), WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
                  size.width, size.height, nullptr, nullptr, instance_, this);
  // window_ is checked instead of the return value; the handle reaches the controller through
  // Attach during WM_NCCREATE.
  if (window_ == nullptr) return false;
  // A second launcher finds this window by class and by this root tag.
  SetPropW(window_, kLauncherRootProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(RootTag(settings_.root))));
  // Resizes once the window's own DPI is known, which can differ from the screen factor used
  // above.
  ApplyWindowDpi();
  return true;
}

void LauncherWindow::ApplyWindowDpi() {
  const float factor = WindowDpiFactor(reinterpret_cast<intptr_t>(window_));
  // A factor of 0 or below keeps the earlier one.
  if (factor > 0) dpiFactor_ = factor;
  scale_ =
      EffectiveScale(dpiFactor_, theme_, WorkAreaNearWindow(reinterpret_cast<intptr_t>(window_)), options_.testScale);
  const PixelSize size = WindowPixelSize(theme_, scale_);
  SetWindowPos(window_, nullptr, 0, 0, size.width, size.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void LauncherWindow::PresentWindow() {
  // Nothing is drawn without a window or once RequestClose has begun closing.
  if (window_ == nullptr || closing_) return;
  if (surface_.Render(theme_, view_, scale_)) surface_.Present(reinterpret_cast<intptr_t>(window_));
}

void LauncherWindow::StartTimer() { SetTimer(window_, kProgressTimer, kProgressPeriodMs, nullptr); }

int LauncherWindow::Warn(const std::wstring& text) {
  return MessageBoxW(window_, text.c_str(), theme_.title.c_str(), MB_OK | MB_ICONWARNING);
}

void LauncherWindow::ReloadTheme() {
  Theme theme = LoadTheme(settings_.themePath, settings_.root);
  const bool resized = theme.width != theme_.width || theme.height != theme_.height || theme.scale != theme_.scale;
  theme_ = std::move(theme);
  // The cached background is dropped because the new theme can have a different image.
  surface_.DropCachedBackground();
  // Hover and press are reset because the indices can name other buttons in the new theme.
  view_.hoverButton = -1;
  view_.pressedButton = -1;
  if (!resized) return;
  RECT old{};
  GetWindowRect(window_, &old);
  ApplyWindowDpi();
  const PixelSize size = WindowPixelSize(theme_, scale_);
  // Keeps the centre: an old span of 100 to 900 with a new width of 600 gives x = 500 − 300 = 200.
  int x = (old.left + old.right) / 2 - size.width / 2;
  int y = (old.top + old.bottom) / 2 - size.height / 2;
  const WorkArea work = testScreen() ? WorkArea{} : WorkAreaNearWindow(reinterpret_cast<intptr_t>(window_));
  if (work.known) {
    // Outside the test screen, the position is clamped into the work area; a window wider than the
    // area is pinned to its left edge.
    x = std::min(std::max<int>(x, work.left), std::max<int>(work.left, work.left + work.width - size.width));
    y = std::min(std::max<int>(y, work.top), std::max<int>(work.top, work.top + work.height - size.height));
  }
  SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace dl
