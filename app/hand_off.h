// The second launcher's side of the hand-off: a launcher started in window mode
// for a root another launcher holds passes the request on to that launcher's
// window instead of opening one of its own.
#pragma once

#include <string>

namespace dl {

// Finds the launcher window of `root` (its class and root tag), restores or
// shows it, brings it forward and posts it the activation message. False when
// no such window exists (the other launcher runs silently) or, on Linux, where
// launchers have no window.
bool HandOffToLauncherWindow(const std::wstring& root);

}  // namespace dl
