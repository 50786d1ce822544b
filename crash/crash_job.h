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

#include "crash/crash_job_options.h"
#include "crash/crash_job_result.h"
#include "game/wait_for_exit.h"

namespace dl {

// The lock name of the crash job of `root`.
std::wstring CrashJobLockName(const std::wstring& root);

// `gameExit` is the run the launcher watched, or null for the run before
// (start-up and stand-alone jobs).
CrashJobResult RunCrashJob(const CrashJobOptions& options, const GameExit* gameExit);

}  // namespace dl
