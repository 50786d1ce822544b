// What one crash job did, for its caller's summary line and message.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

struct CrashJobResult {
  int32_t crashCount = 0;          // 1 when the job wrote a crash report
  int32_t sentCount = 0;           // reports of this job the server accepted
  int32_t queuedCount = 0;         // reports written to the queue
  int32_t sentFromQueueCount = 0;  // queued reports the server accepted
  bool serverUnreachable = false;  // a report URL is set and the server could not be reached
  bool gameRunning = false;        // a game client ran from the root when the job started
  std::wstring reportPath;         // the launcher's report, empty when none
  std::wstring message;            // one Turkish line for the caller, may be empty
};

}  // namespace dl
