// The end of every synchronisation run: the final Turkish message and the
// finished result. Sync thread only.
#pragma once

#include <string>

#include "update/run/sync_state.h"

namespace dl {

struct FinalMessage {
  SyncOutcome outcome = SyncOutcome::Ok;
  std::wstring message;
};

// Ok with the summary of what the run did when no file failed; else Error
// naming the number of failed files and the first of them.
FinalMessage ComposeFinalMessage(const SyncResult& result);

// Stores the outcome and message, stamps the duration, shows the message as the
// last status line, sets the phase to finished, logs the "SONUÇ" line and
// returns a copy of the result. Every end of a run goes through here.
SyncResult FinishSyncResult(SyncRun& run, SyncOutcome outcome, const std::wstring& message);

}  // namespace dl
