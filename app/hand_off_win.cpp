#include "app/hand_off.h"

#include <windows.h>

#include <cstdint>

#include "app/window/launcher_window_names_win.h"
#include "app/single_instance.h"

namespace dl {
namespace {

struct Search {
  uintptr_t tag = 0;
  HWND found = nullptr;
};

BOOL CALLBACK MatchLauncherWindow(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t name[64] = {};
  if (GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, kLauncherWindowClass) != 0) return TRUE;
  if (reinterpret_cast<uintptr_t>(GetPropW(window, kLauncherRootProperty)) != search->tag) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindLauncherWindow(const std::wstring& root) {
  Search search;
  search.tag = RootTag(root);
  EnumWindows(MatchLauncherWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool HandOffToLauncherWindow(const std::wstring& root) {
  const HWND window = FindLauncherWindow(root);
  if (window == nullptr) return false;
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  PostMessageW(window, kMsgActivate, 0, 0);
  return true;
}

}  // namespace dl
