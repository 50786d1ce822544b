#include "app/window/window_mode.h"

#include "app/exit_code.h"
#include "app/window/launcher_window_win.h"
#include "ui/gdiplus_session.h"

namespace dl {

int RunWindow(const CommandLineOptions& options, const LauncherSettings& settings, NamedLock& instanceLock) {
  const GdiplusSession gdiplus;
  if (!gdiplus.ok()) return kExitStartFailed;
  int exitCode = kExitStartFailed;
  {
    LauncherWindow controller(options, settings, instanceLock);
    exitCode = controller.Run();
  }
  return exitCode;
}

}  // namespace dl
