#include "app/exit_code.h"

namespace dl {

int32_t ExitCodeFor(SyncOutcome outcome) {
  switch (outcome) {
    case SyncOutcome::Ok: return kExitSuccess;
    case SyncOutcome::Offline: return kExitOffline;
    case SyncOutcome::Cancelled: return kExitCancelled;
    case SyncOutcome::GameOpen: return kExitGameOpen;
    case SyncOutcome::Error:
    case SyncOutcome::Restart: return kExitError;
  }
  return kExitError;
}

}  // namespace dl
