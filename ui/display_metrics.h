// What the window needs from the screen: the DPI factor (DPI / 96) and the
// work area of a monitor. Windows only (the window is); window thread.
#pragma once

#include <cstdint>

#include "ui/window_scale.h"

namespace dl {

// The screen's logical pixels per inch horizontally / 96, for before the
// window exists; 1 when the system cannot tell.
float ScreenDpiFactor();

// The window's DPI / 96 through GetDpiForWindow, looked up in user32 by name
// once per process (older systems lack it); 0 when it is missing or says 0.
float WindowDpiFactor(intptr_t window);

// Work area of the monitor nearest to the window (an HWND) or to a screen
// rectangle, or of the monitor holding a point (the primary one when none
// does); `known` false when the system cannot tell.
WorkArea WorkAreaNearWindow(intptr_t window);
WorkArea WorkAreaNearRect(int32_t x, int32_t y, int32_t width, int32_t height);
WorkArea WorkAreaAtPoint(int32_t x, int32_t y);

}  // namespace dl
