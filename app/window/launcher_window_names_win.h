// Names and private messages of the launcher window, shared by the window and
// by a second launcher looking for it.
#pragma once

#include <windows.h>

#include <string>

namespace dl {

inline constexpr wchar_t kLauncherWindowClass[] = L"DmLauncherPencere";
inline constexpr wchar_t kLauncherRootProperty[] = L"DmLauncherKok";  // the root tag

inline constexpr UINT_PTR kProgressTimer = 1;  // the 50 ms progress tick

inline constexpr UINT kMsgSyncFinished = WM_APP + 1;
inline constexpr UINT kMsgNewsReady = WM_APP + 2;
inline constexpr UINT kMsgGameExited = WM_APP + 3;  // no parameters: WindowGameWatchers::TakeEnded
inline constexpr UINT kMsgActivate = WM_APP + 4;
inline constexpr UINT kMsgTestDump = WM_APP + 20;      // wParam: dump number
inline constexpr UINT kMsgTestProgress = WM_APP + 21;  // wParam: percentage, lParam: kind
// wParam: a DPI, lParam: MAKELPARAM(left, top); the test screen takes it as a
// WM_DPICHANGED whose suggested rectangle starts there.
inline constexpr UINT kMsgTestDpi = WM_APP + 22;

// The launcher window of `root` (class and root tag), or null.
HWND FindLauncherWindow(const std::wstring& root);

}  // namespace dl
