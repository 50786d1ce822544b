#include "app/hand_off.h"

namespace dl {

bool HandOffToLauncherWindow(const std::wstring&) { return false; }

}  // namespace dl
