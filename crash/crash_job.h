// The crash job: after a game run, decide whether it ended badly; if so write
// a Turkish crash report into the game's Hata folder and send or queue it;
// forward the reports the game wrote itself, once each; retry the queue.
//
// Blocking (event log wait, uploads); safe to call from any thread. Jobs of
// all launcher processes on one installation exclude each other through a
// named lock; a job that cannot get it within a minute gives up. Failures are
// never errors of the job: evidence that cannot be read counts as missing,
// uploads that fail are queued.
#pragma once

#include <cstdint>
#include <string>

#include "crash/crash_job_result.h"
#include "game/wait_for_exit.h"

namespace dl {

struct CrashJobOptions {
  std::wstring root;
  std::wstring dataDir;
  std::string reportUrl;  // "hata" beside the manifest; empty: reports are only queued
  std::wstring gameExe;   // file name searched in the event log
  std::wstring launcherPath;
  int32_t eventWaitSeconds = 10;
};

// The options from the installation's settings. `gameExe` is the game's
// executable file name, taken as given: the caller knows which game it
// started or was told about.
CrashJobOptions MakeCrashJobOptions(const std::wstring& root, const std::wstring& dataDir,
                                    const std::string& manifestUrl, const std::wstring& gameExe,
                                    const std::wstring& launcherPath);

// DM_OLAY_BEKLE_SN read as a decimal integer (leading blanks and a sign
// accepted, digits up to the first other character, none gives 0); 10 when
// the variable is absent, empty or 16 characters or longer.
int32_t EventWaitSecondsFromEnvironment();

// The lock name of the crash job of `root`.
std::wstring CrashJobLockName(const std::wstring& root);

// `gameExit` is the run the launcher watched, or null for the run before
// (start-up and stand-alone jobs).
CrashJobResult RunCrashJob(const CrashJobOptions& options, const GameExit* gameExit);

}  // namespace dl
