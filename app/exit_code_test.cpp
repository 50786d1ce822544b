#include "app/exit_code.h"

#include <gtest/gtest.h>

#include "app/finished_view.h"

namespace dl {
namespace {

// Both faces leave the same code for a run's outcome: the silent mode takes
// ExitCodeFor, the window the code of the view it shows after the run.
TEST(ExitCodeTest, EachOutcomeLeavesOneCodeInBothFaces) {
  struct Row {
    const char* name;
    SyncOutcome outcome;
    int32_t code;
    bool shownInWindow;  // Cancelled closes the window, Restart relaunches
  };
  const Row rows[] = {
      {"ok", SyncOutcome::Ok, 0, true},
      {"offline", SyncOutcome::Offline, 2, true},
      {"error", SyncOutcome::Error, 1, true},
      {"cancelled", SyncOutcome::Cancelled, 3, false},
      {"restart", SyncOutcome::Restart, 1, false},
      {"game open", SyncOutcome::GameOpen, 6, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ExitCodeFor(row.outcome), row.code) << row.name;
    if (!row.shownInWindow) continue;
    SyncResult result;
    result.outcome = row.outcome;
    for (const bool allowOffline : {false, true})
      EXPECT_EQ(ViewAfterRun(result, allowOffline).exitCode, row.code) << row.name << " " << allowOffline;
  }
}

}  // namespace
}  // namespace dl
