/*
 * Test helpers that locate a launcher process's top-level window, wait on its log, and act on it
 * from outside. Window and log waits poll every 100 ms until a match or the timeout. Design
 * coordinates from a `Theme` become pixels by scaling with the window's current width over
 * `theme.width`. Clicks are either posted as mouse messages or injected as system input through
 * `SendInput`. Small readers pull the text out of a message box and the size out of a PNG header.
 */
#include "tests/e2e/window_driver_win.h"

#include <chrono>
#include <thread>

#include "app/single_instance.h"
#include "base/files.h"
#include "tests/e2e/launcher_run.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

// The polling step; callers add 100 to their counter per pass, so time spent enumerating or
// reading the log is not counted toward the timeout.
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// A top-level window of process `pid` with the class `className`, and when
// `tag` is not 0 the root tag property.
struct WindowSearch {
  DWORD pid;
  const wchar_t* className;
  uintptr_t tag;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<WindowSearch*>(context);
  wchar_t name[64] = {};
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Returning TRUE keeps `EnumWindows` going; a window of another process or class is skipped.
  if (pid != search->pid || GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, search->className) != 0) return TRUE;
  // A `tag` of 0 accepts any window of the right class; otherwise the property's pointer-sized
  // value must equal it exactly.
  if (search->tag != 0 && reinterpret_cast<uintptr_t>(GetPropW(window, L"DmLauncherKok")) != search->tag) return TRUE;
  search->found = window;
  // FALSE stops the enumeration at the first match.
  return FALSE;
}

// `search` is taken by value so each call starts from its own copy; `found` must start null or the
// loop never runs.
HWND WaitForWindow(WindowSearch search, uint32_t timeoutMs) {
  for (uint32_t waited = 0; waited < timeoutMs && search.found == nullptr; waited += 100) {
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Pause();
  }
  return search.found;
}

}  // namespace

bool ScreenAvailable() {
  const HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  DestroyWindow(probe);
  return true;
}

HWND WaitForLauncherWindow(uint32_t pid, const std::wstring& root, uint32_t timeoutMs) {
  return WaitForWindow({pid, L"DmLauncherPencere", RootTag(root), nullptr}, timeoutMs);
}

int CountLogged(const std::wstring& logPath, std::string_view prefix) {
  int count = 0;
  for (const std::string& line : LogTexts(logPath))
    if (line.rfind(prefix, 0) == 0) ++count;
  return count;
}

bool WaitForLogged(const std::wstring& logPath, std::string_view prefix, int count, uint32_t timeoutMs) {
  for (uint32_t waited = 0; waited < timeoutMs; waited += 100) {
    if (CountLogged(logPath, prefix) >= count) return true;
    Pause();
  }
  return false;
}

Theme DefaultTheme(const std::wstring& root) { return LoadTheme(L"", root); }

const ThemeButton* FindButton(const Theme& theme, ButtonAction action) {
  for (const ThemeButton& button : theme.buttons)
    if (button.action == action) return &button;
  return nullptr;
}

void ClickThemeButton(HWND window, const Theme& theme, const ThemeButton& button) {
  RECT rect{};
  GetWindowRect(window, &rect);
  // Both axes use the width ratio. Example: a 400 px wide window with `theme.width` 800 gives 0.5,
  // so a button at x=100, cx=40 is hit at (100 + 20) × 0.5 = 60.
  const double scale = static_cast<double>(rect.right - rect.left) / theme.width;
  const int x = static_cast<int>((button.x + button.cx / 2.0) * scale);
  const int y = static_cast<int>((button.y + button.cy / 2.0) * scale);
  const LPARAM at = MAKELPARAM(x, y);
  // Posting returns at once and does not move the real cursor; the three messages are queued in
  // this order.
  PostMessageW(window, WM_MOUSEMOVE, 0, at);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(window, WM_LBUTTONUP, 0, at);
}

POINT ScreenPointOf(HWND window, const Theme& theme, double x, double y) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const double scale = static_cast<double>(rect.right - rect.left) / theme.width;
  // Unlike the posted click, this adds the window's top-left to give screen coordinates.
  return POINT{rect.left + static_cast<LONG>(x * scale), rect.top + static_cast<LONG>(y * scale)};
}

POINT ScreenPointOf(HWND window, const Theme& theme, const ThemeButton& button) {
  return ScreenPointOf(window, theme, button.x + button.cx / 2.0, button.y + button.cy / 2.0);
}

namespace {

// Absolute pointer positions are in 0..65535 over the primary screen.
LONG Normalized(LONG value, int extent) { return extent > 1 ? MulDiv(value, 65535, extent - 1) : 0; }

bool SendPointer(DWORD flags, POINT at) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Example: on a 1920 px wide screen, x=960 becomes MulDiv(960, 65535, 1919), about 32784.
  input.mi.dx = Normalized(at.x, GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = Normalized(at.y, GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return SendInput(1, &input, sizeof(input)) == 1;
}

POINT PointerNow() {
  POINT at{};
  GetCursorPos(&at);
  return at;
}

}  // namespace

bool MovePointer(POINT to) {
  const POINT from = PointerNow();
  constexpr int kSteps = 6;
  bool sent = true;
  for (int i = 1; i <= kSteps; ++i) {
    // Integer interpolation; at i == kSteps the step lands exactly on `to`.
    const POINT step{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    // The call comes before `&& sent` so every step is still sent after a refused one.
    sent = SendPointer(MOUSEEVENTF_MOVE, step) && sent;
    Sleep(30);
  }
  Sleep(150);
  return sent;
}

bool PressPointer() {
  const bool sent = SendPointer(MOUSEEVENTF_LEFTDOWN, PointerNow());
  Sleep(150);
  return sent;
}

bool ReleasePointer() {
  const bool sent = SendPointer(MOUSEEVENTF_LEFTUP, PointerNow());
  Sleep(150);
  return sent;
}

bool TypeKey(WORD virtualKey) {
  INPUT inputs[2]{};
  inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Key down and key up go in one call; both must be accepted.
  const bool sent = SendInput(2, inputs, sizeof(INPUT)) == 2;
  Sleep(200);
  return sent;
}

std::wstring AnswerMessageBox(uint32_t pid, uint32_t timeoutMs) {
  // The text wait below uses whatever time the window wait left from this shared deadline.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  const HWND box = WaitForWindow({pid, L"#32770", 0, nullptr}, timeoutMs);
  if (box == nullptr) return L"";
  // The dialog window exists a moment before its text control is filled.
  wchar_t text[2048] = {};
  while (GetDlgItemTextW(box, 0xFFFF, text, 2048) == 0 && GetTickCount64() < deadline) Sleep(20);
  // OK is posted even when no text was read in time; the empty text is then returned.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return text;
}

bool PngSize(const std::wstring& path, int32_t& width, int32_t& height) {
  std::string bytes;
  // 24 bytes is enough to reach the IHDR width at offset 16 and height at offset 20.
  if (!ReadWholeFile(path, bytes) || bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  auto big = [&](size_t at) {
    // The PNG header stores these fields as big-endian 32-bit values.
    return static_cast<int32_t>(static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
                                static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]));
  };
  width = big(16);
  height = big(20);
  return true;
}

}  // namespace dl
