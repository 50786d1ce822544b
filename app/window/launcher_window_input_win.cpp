// The window procedure's side of the controller: pointer, buttons, keys and
// the private messages of workers, a second launcher and a test driver.
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "app/window/launcher_window_names_win.h"
#include "app/window/launcher_window_win.h"
#include "app/theme_program.h"
#include "base/files.h"
#include "base/format.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "net/url.h"
#include "ui/display_metrics.h"
#include "ui/window_scale.h"

namespace dl {

// Divides client pixels by scale_ to get theme design coordinates, truncating toward zero; with
// scale 1.5, client (150, 300) maps to (100, 200).
POINT LauncherWindow::DesignPoint(int32_t clientX, int32_t clientY) const {
  return POINT{static_cast<LONG>(static_cast<float>(clientX) / scale_),
               static_cast<LONG>(static_cast<float>(clientY) / scale_)};
}

int32_t LauncherWindow::HitTestButton(int32_t x, int32_t y) const {
  // Scans from last to first, so the button listed last wins where two overlap; hidden buttons
  // never match, and -1 means no button.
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
    // hitRect holds x, y, width and height in design units; items without a url never match, so
    // their rows still drag the window.
    const float* r = item.hitRect;
    if (!item.url.empty() && r[0] <= x && x < r[0] + r[2] && r[1] <= y && y < r[1] + r[3])
      return static_cast<int32_t>(i);
  }
  return -1;
}

void LauncherWindow::ClickButton(int32_t index) {
  const ThemeButton& button = theme_.buttons[static_cast<size_t>(index)];
  const std::wstring section = ToUtf16(button.section);
  if (!IsButtonEnabled(theme_, static_cast<size_t>(index), view_)) {
    if (testScreen()) log_.Write(L"Deneme: " + section + L" basıldı ama PASİF — bir şey yapılmadı.");
    return;
  }
  // In the test screen, actions that would start a sync or a program are only logged; Start and
  // Link make their own test-screen checks.
  if (testScreen() && (button.action == ButtonAction::Repair || button.action == ButtonAction::Run ||
                       button.action == ButtonAction::Retry)) {
    log_.Write(L"Deneme: " + section + L" basıldı — deneme kipi, eşleme / program başlatılmadı.");
    return;
  }
  switch (button.action) {
    // Start passes the index so the button's own exe and args can replace the launch.
    case ButtonAction::Start: StartGame(index); break;
    case ButtonAction::Exit: RequestClose(); break;
    case ButtonAction::Minimize: ShowWindow(window_, SW_MINIMIZE); break;
    case ButtonAction::Repair: RequestRepair(); break;
    case ButtonAction::Link: OpenLink(button.link); break;
    case ButtonAction::Run: RunThemeProgram(button); break;
    case ButtonAction::Retry: StartSync(false); break;
    case ButtonAction::None: break;
  }
}

void LauncherWindow::OpenLink(const std::wstring& address) {
  // An address that is not openable only sets the status; the repaint comes from the caller, as in
  // OnMouse after a click.
  if (!IsOpenableUrl(ToUtf8(address))) {
    view_.status = L"Bu düğmenin adresi tanımlı değil (Theme.ini LINK=).";
    return;
  }
  if (testScreen()) {
    log_.Write(L"Bağlantı: ShellExecute(open, \"" + address + L"\") — deneme kipi, tarayıcı açılmadı.");
    return;
  }
  // ShellExecuteW returns a code in an HINSTANCE; a value of 32 or below means failure and is
  // logged as an error.
  const auto result =
      reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  log_.Write(FormatText(L"Bağlantı: ShellExecute(open, \"%s\") = %d%s", address.c_str(), static_cast<int>(result),
                        result <= 32 ? L" (HATA)" : L""));
}

void LauncherWindow::RunThemeProgram(const ThemeButton& button) {
  std::wstring path;
  // The program starts only when ThemeProgramPath resolves button.run, with the root as its
  // working folder; the launch result is not checked.
  if (ThemeProgramPath(settings_.root, button.run, path)) {
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, settings_.root.c_str(), SW_SHOWNORMAL);
    return;
  }
  view_.status = L"Program bulunamadı: " + button.run;
}

// Handles kMsgActivate: it restores a minimised window, restarts the timer and checks the files
// again unless a sync is already running.
void LauncherWindow::Activate() {
  ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window_);
  StartTimer();
  if (view_.state != WindowState::Busy) {
    log_.Write(
        FormatText(L"Launcher yeniden açıldı (açık istemci: %d) — dosyalar yeniden denetleniyor.", watchedClients_));
    StartSync(false);
  }
  PresentWindow();
}

void LauncherWindow::SetPointerCursor() const {
  // The hand shows over an enabled button or over any news line with a link, because HitTestNews
  // only returns items with a url.
  const bool hand =
      (view_.hoverButton >= 0 && IsButtonEnabled(theme_, static_cast<size_t>(view_.hoverButton), view_)) ||
      view_.hoverNews >= 0;
  SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW));
}

LRESULT LauncherWindow::OnMouse(UINT message, LPARAM lParam) {
  // The casts through short keep coordinates left of or above the client area negative instead of
  // large positive values, which can happen while the mouse is captured.
  const POINT design = DesignPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
  switch (message) {
    case WM_MOUSEMOVE: {
      const int32_t button = HitTestButton(design.x, design.y);
      const int32_t news = HitTestNews(design.x, design.y);
      if (button != view_.hoverButton || news != view_.hoverNews) {
        view_.hoverButton = button;
        view_.hoverNews = news;
        // The system asks for the cursor before it reports the move, so that
        // answer came from the old hover: a pointer that jumps onto a button
        // in one step would keep the arrow. While a button is held (captured)
        // the cursor stays as it was.
        if (GetCapture() != window_) SetPointerCursor();
        PresentWindow();
      }
      // The leave request is renewed on every move, because a delivered WM_MOUSELEAVE ends the
      // tracking.
      TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
      TrackMouseEvent(&track);
      break;
    }
    case WM_LBUTTONDOWN:
      // Stores the hovered button, or -1, and captures the mouse so the button-up arrives even
      // outside the window.
      view_.pressedButton = view_.hoverButton;
      SetCapture(window_);
      PresentWindow();
      break;
    case WM_LBUTTONUP: {
      ReleaseCapture();
      const int32_t pressed = view_.pressedButton;
      view_.pressedButton = -1;
      // A click counts only when the release lands on the pressed button; otherwise a release over
      // a news link opens it.
      if (pressed >= 0 && HitTestButton(design.x, design.y) == pressed) {
        ClickButton(pressed);
      } else {
        const int32_t news = HitTestNews(design.x, design.y);
        if (news >= 0) OpenLink(view_.news[static_cast<size_t>(news)].url);
      }
      PresentWindow();
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT LauncherWindow::HitTest(LPARAM lParam) const {
  // WM_NCHITTEST gives screen coordinates, so they are turned into client and then design
  // coordinates.
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ScreenToClient(window_, &point);
  const POINT design = DesignPoint(point.x, point.y);
  // Everything but a button or a news line drags the window.
  return HitTestButton(design.x, design.y) < 0 && HitTestNews(design.x, design.y) < 0 ? HTCAPTION : HTCLIENT;
}

void LauncherWindow::OnKey(WPARAM key) {
  // Enter starts with the sync's own launch (-1); StartGame checks the Ready state again.
  if (key == VK_RETURN && view_.startEnabled) StartGame(-1);
  if (key == VK_ESCAPE && theme_.escMinimizes) ShowWindow(window_, SW_MINIMIZE);
}

void LauncherWindow::OnMouseLeave() {
  // A test driver places the pointer and then asks for a dump: keep the hover.
  if (testScreen() || (view_.hoverButton < 0 && view_.hoverNews < 0)) return;
  view_.hoverButton = -1;
  view_.hoverNews = -1;
  PresentWindow();
}

void LauncherWindow::OnDpiChanged(WPARAM wParam, const RECT& suggested) {
  // HIWORD of wParam is the new vertical DPI over the 96 base, so 144 gives a factor of 1.5.
  dpiFactor_ = static_cast<float>(HIWORD(wParam)) / 96.0f;
  scale_ = EffectiveScale(dpiFactor_, theme_,
                          WorkAreaNearRect(suggested.left, suggested.top, suggested.right - suggested.left,
                                           suggested.bottom - suggested.top),
                          options_.testScale);
  const PixelSize size = WindowPixelSize(theme_, scale_);
  // Takes the suggested corner but sizes the window from the theme and the new scale, not from the
  // suggested rectangle.
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, size.width, size.height, SWP_NOZORDER | SWP_NOACTIVATE);
  PresentWindow();
}

void LauncherWindow::OnTestMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgTestDump) {
    // Accepted outside the test screen too; DumpSurface returns when it finds no dump folder.
    DumpSurface(static_cast<int32_t>(wParam));  // only for a test: see DumpSurface
    return;
  }
  // Progress and DPI test messages are obeyed only in the test screen.
  if (!testScreen()) return;
  if (message == kMsgTestProgress) SetTestProgress(static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
  if (message == kMsgTestDpi) {
    SendTestDpiChange(static_cast<int32_t>(wParam), static_cast<int16_t>(LOWORD(lParam)),
                      static_cast<int16_t>(HIWORD(lParam)));
  }
}

LRESULT LauncherWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The quit message ends the loop in Run, which then calls Shutdown.
    case WM_DESTROY:
      KillTimer(window_, kProgressTimer);
      RemovePropW(window_, kLauncherRootProperty);
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      // window_ is cleared so later calls such as PresentWindow see no window, and the user data
      // is zeroed so WindowProcedure sends any later message to DefWindowProcW.
      const HWND window = window_;
      window_ = nullptr;
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return DefWindowProcW(window, message, wParam, lParam);
    }
    case WM_CLOSE: RequestClose(); return 0;
    case WM_SHOWWINDOW:
      if (wParam) StartTimer();
      break;
    case WM_SETCURSOR:
      // Only the client area gets the launcher's cursor; HTCAPTION areas fall through to default
      // handling.
      if (LOWORD(lParam) != HTCLIENT) break;
      SetPointerCursor();
      return TRUE;
    case WM_NCHITTEST: return HitTest(lParam);
    case WM_KEYDOWN: OnKey(wParam); return 0;
    case WM_TIMER:
      if (wParam == kProgressTimer) ProgressTick();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: return OnMouse(message, lParam);
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    // lParam points at the rectangle the system suggests for the new DPI.
    case WM_DPICHANGED: OnDpiChanged(wParam, *reinterpret_cast<const RECT*>(lParam)); return 0;
    case kMsgSyncFinished: OnSyncFinished(); return 0;
    case kMsgNewsReady: OnNewsReady(); return 0;
    case kMsgGameExited: OnGameExited(); return 0;
    case kMsgActivate: Activate(); return 0;
    case kMsgTestDump:
    case kMsgTestProgress:
    case kMsgTestDpi: OnTestMessage(message, wParam, lParam); return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace dl
