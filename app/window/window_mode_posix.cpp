#include "app/window/window_mode.h"

#include "app/exit_code.h"
#include "base/console.h"

namespace dl {

int RunWindow(const CommandLineOptions&, const LauncherSettings&, NamedLock&) {
  WriteStderr(L"HATA: pencere kipi yalnızca Windows'ta var; --sessiz kullanın.");
  return kExitStartFailed;
}

}  // namespace dl
