// The box shown when a repair run of the window ends: one Turkish and one
// English text, picked from the run's outcome and counters. Pure.
#pragma once

#include <string>

#include "update/sync_types.h"

namespace dl {

struct RepairResultText {
  std::wstring turkish;  // also the log line after "Onarım sonucu: "
  std::wstring english;
  bool succeeded = false;  // information icon; otherwise a warning
};

RepairResultText DescribeRepairResult(const SyncResult& result);

}  // namespace dl
