#include "app/crash_modes.h"

#include "app/exit_code.h"
#include "base/clock.h"
#include "base/console.h"
#include "base/format.h"
#include "base/paths.h"
#include "crash/crash_event.h"
#include "crash/crash_job.h"
#include "update/default_game_exe.h"

namespace dl {
namespace {

constexpr uint64_t kMinute = 600000000ull;  // in FILETIME units

}  // namespace

bool EventProbeWindow(uint64_t now, int32_t minutes, uint64_t& start, uint64_t& end) {
  if (minutes < 0) return false;
  const uint64_t back = static_cast<uint64_t>(minutes) * kMinute;
  start = now > back ? now - back : 0;
  end = now + kMinute;
  return true;
}

int RunEventProbe(const CommandLineOptions& options) {
  uint64_t start = 0;
  uint64_t end = 0;
  CrashEvent event;
  if (EventProbeWindow(NowFileTime(), options.eventProbeMinutes, start, end))
    event = FindCrashEvent(options.eventProbeApp, 0, start, end, 0);
  if (!event.found) {
    WriteStdout(L"OLAY yok");
    return kExitError;
  }
  WriteStdout(L"OLAY no=" + std::to_wstring(event.eventId) + L" kaynak=" + event.provider + L" zaman=" +
              LocalTimeText(event.created) + L" uygulama=" + event.appName + L" modul=" + event.moduleName + L" kod=" +
              event.exceptionCode + L" ofset=" + event.faultingOffset + L" pid=" + event.processId + L" ad=" +
              event.eventName);
  return kExitSuccess;
}

int RunCrashJobMode(const CommandLineOptions& options, const LauncherSettings& settings) {
  const CrashJobOptions job = MakeCrashJobOptions(
      settings.root, settings.dataDir, settings.manifestUrl,
      ChosenOrDefaultGameExeName(options.gameExe, settings.root, settings.dataDir), LauncherExePath());
  WriteStdout(CrashSummaryLine(RunCrashJob(job, nullptr)));
  return kExitSuccess;
}

std::wstring CrashSummaryLine(const CrashJobResult& r) {
  const std::wstring report = r.reportPath.empty() ? L"-" : FileNamePart(r.reportPath);
  return FormatText(
      L"HATA_OZET cokme=%d gonderilen=%d kuyruga=%d kuyruk_gonderilen=%d sunucu_yok=%d oyun_acik=%d dosya=%s",
      r.crashCount, r.sentCount, r.queuedCount, r.sentFromQueueCount, r.serverUnreachable ? 1 : 0,
      r.gameRunning ? 1 : 0, report.c_str());
}

}  // namespace dl
