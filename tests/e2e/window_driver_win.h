// For the end-to-end tests of the window mode: a small driver that finds a
// launcher's window by its class and root tag, reads the window's log and
// acts on it from outside as a player or a test tool would.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/theme.h"

namespace dl {

// Whether this process can make windows (under wine: an X display exists).
bool ScreenAvailable();

// The "DmLauncherPencere" window of process `pid` carrying the tag of `root`,
// waiting up to `timeoutMs`; null when none appeared.
HWND WaitForLauncherWindow(uint32_t pid, const std::wstring& root, uint32_t timeoutMs);

// How many texts of the log at `logPath` start with `prefix`.
int CountLogged(const std::wstring& logPath, std::string_view prefix);

// Waits until the log holds at least `count` texts starting with `prefix`.
bool WaitForLogged(const std::wstring& logPath, std::string_view prefix, int count, uint32_t timeoutMs);

// The theme the launcher of `root` shows when the root has no theme of its
// own: the built-in one.
Theme DefaultTheme(const std::wstring& root);

// Clicks the middle of `button` as the window procedure sees a click: pointer
// move, press and release posted together, at the window's current scale.
void ClickThemeButton(HWND window, const Theme& theme, const ThemeButton& button);

// The screen point of design point (x, y) of the window, at its current scale.
POINT ScreenPointOf(HWND window, const Theme& theme, double x, double y);

// The middle of `button` on the screen.
POINT ScreenPointOf(HWND window, const Theme& theme, const ThemeButton& button);

// Input as the system gives it, not posted to one window: the pointer moved to
// `to` in a few steps (each a system input event, then a short pause for the
// window to draw), the left button pressed or released where the pointer is,
// a key pressed and released. False when the system refused an event.
bool MovePointer(POINT to);
bool PressPointer();
bool ReleasePointer();
bool TypeKey(WORD virtualKey);

// The first button of the theme with `action`; null when it has none.
const ThemeButton* FindButton(const Theme& theme, ButtonAction action);

// A message box of process `pid` (a dialog window), waiting up to `timeoutMs`:
// its text, and the box is closed with OK. Empty when none appeared.
std::wstring AnswerMessageBox(uint32_t pid, uint32_t timeoutMs);

// Width and height from the header of the PNG file at `path`; false when it
// is not a PNG file.
bool PngSize(const std::wstring& path, int32_t& width, int32_t& height);

}  // namespace dl
