#include "app/launcher.h"

#include "app/command_line.h"
#include "app/crash_modes.h"
#include "app/exit_code.h"
#include "app/hand_off.h"
#include "app/relaunch.h"
#include "app/settings.h"
#include "app/silent_mode.h"
#include "app/single_instance.h"
#include "app/window/window_mode.h"
#include "base/console.h"
#include "base/files.h"
#include "ui/preview.h"

namespace dl {
namespace {

bool EnsureRoot(const std::wstring& root) {
  if (StatFile(root).isDirectory) return true;
  return CreateDirectories(root) && StatFile(root).isDirectory;
}

int RunPreviewMode(const CommandLineOptions& options, const LauncherSettings& settings) {
  std::wstring error;
  // The test screen's scale serves the preview too: a render at 1.5 shows the
  // theme as a 144-DPI screen does.
  const bool written = RenderPreview(settings.themePath, settings.root, options.previewState, options.previewHover,
                                     FullPath(options.previewOutput), error, options.testScale);
  if (!error.empty()) WriteStderr(error);
  return written ? kExitSuccess : kExitError;
}

int RunInstallationMode(const CommandLineOptions& options, const LauncherSettings& settings) {
  DeleteLeftover(options.updated);
  if (!EnsureRoot(settings.root)) {
    if (options.silent) WriteStderr(L"HATA: kök klasör yok ve oluşturulamadı: " + settings.root);
    return kExitStartFailed;
  }
  NamedLock instanceLock = AcquireInstanceMutex(settings.root);
  if (!instanceLock.held()) {
    if (options.silent) {
      WriteStderr(L"Bu klasörde başka bir launcher zaten çalışıyor.");
    } else {
      HandOffToLauncherWindow(settings.root);
    }
    return kExitOtherLauncher;
  }
  if (options.silent) return RunSilent(options, settings, instanceLock);
  return RunWindow(options, settings, instanceLock);
}

}  // namespace

int RunLauncher() {
  ProtectStandardHandles();
  LauncherExePath();  // fixes the executable's path before anything can rename it
  const CommandLineOptions options = ParseCommandLine();
  const LauncherSettings settings = LoadSettings(ResolveRoot(options.root), options.serverUrl);
  if (!options.previewOutput.empty()) return RunPreviewMode(options, settings);
  if (!options.eventProbeApp.empty()) return RunEventProbe(options);
  if (options.crashJob) return RunCrashJobMode(options, settings);
  return RunInstallationMode(options, settings);
}

}  // namespace dl
