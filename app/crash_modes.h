// The two modes that look at game crashes without synchronising: the event-log
// probe (--hata-olay-ara) and the stand-alone crash job (--hata-isle). Neither
// takes the installation's lock, so both run beside a running launcher.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line.h"
#include "app/settings.h"
#include "crash/crash_job_result.h"

namespace dl {

// One event-log lookup: "OLAY no=… " or "OLAY yok" on standard output.
// Exit code kExitSuccess when an event was found, kExitError when not.
int RunEventProbe(const CommandLineOptions& options);

// The probe's time window (FILETIME): from `minutes` before `now` (at most
// back to time 0) to one minute after `now`. False for a negative number of
// minutes, which asks for no window: nothing is searched.
bool EventProbeWindow(uint64_t now, int32_t minutes, uint64_t& start, uint64_t& end);

// The crash job for the game run before this one; its summary line on
// standard output. Always exit code kExitSuccess.
int RunCrashJobMode(const CommandLineOptions& options, const LauncherSettings& settings);

// "HATA_OZET cokme=… dosya=<report file name or ->".
std::wstring CrashSummaryLine(const CrashJobResult& result);

}  // namespace dl
