/*
 * Answers the window's screen questions through user32 and GDI. The screen factor comes from the
 * screen's device context. The window factor comes from GetDpiForWindow, found at run time. Work
 * areas come from the monitor picked by window, rectangle or point, and are all read through
 * WorkAreaOf. Failures give 1 from ScreenDpiFactor, 0 from WindowDpiFactor, and the empty area
 * from the work-area functions.
 */
#include "ui/display_metrics.h"

#include <windows.h>

namespace dl {
namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

GetDpiForWindowFunction LookUpGetDpiForWindow() {
  // A function-local static, so the lookup runs on the first call only, and C++11 makes that
  // initialisation thread-safe; a null result is kept as well, so a missing export is never looked
  // up again.
  static const GetDpiForWindowFunction function = [] {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 == nullptr ? nullptr
                             : reinterpret_cast<GetDpiForWindowFunction>(
                                   reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  }();
  return function;
}

WorkArea WorkAreaOf(HMONITOR monitor) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  // cbSize has to be set before GetMonitorInfoW reads the struct; a null monitor or a failed call
  // gives the empty area.
  if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return {};
  // The right and bottom edges of rcWork lie just past the area, so a work area from 0 to 1920
  // across and 0 to 1040 down gives 1920 x 1040 at (0, 0).
  return {true, info.rcWork.right - info.rcWork.left, info.rcWork.bottom - info.rcWork.top, info.rcWork.left,
          info.rcWork.top};
}

}  // namespace

float ScreenDpiFactor() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 1.0f;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  // For example, 144 DPI gives 1.5; a zero or negative answer falls back to 1.
  return dpi > 0 ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

float WindowDpiFactor(intptr_t window) {
  const GetDpiForWindowFunction getDpi = LookUpGetDpiForWindow();
  if (getDpi == nullptr || window == 0) return 0.0f;
  const UINT dpi = getDpi(reinterpret_cast<HWND>(window));
  return dpi != 0 ? static_cast<float>(dpi) / 96.0f : 0.0f;
}

WorkArea WorkAreaNearWindow(intptr_t window) {
  if (window == 0) return {};
  return WorkAreaOf(MonitorFromWindow(reinterpret_cast<HWND>(window), MONITOR_DEFAULTTONEAREST));
}

WorkArea WorkAreaNearRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // RECT holds edges, not sizes: (0, 0, 10, 10) becomes left 0, top 0, right 10, bottom 10.
  const RECT rect = {x, y, x + width, y + height};
  return WorkAreaOf(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST));
}

WorkArea WorkAreaAtPoint(int32_t x, int32_t y) {
  // Unlike the nearest-monitor lookups, a point that lies on no screen gets the primary monitor.
  return WorkAreaOf(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace dl
