// The game's trace "iz.txt": lines of "time | category | text". The summary
// holds the last known stage, region and location and the latest user
// actions. Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dl {

inline constexpr size_t kMaxTraceActions = 10;

struct TraceSummary {
  std::string stage;
  std::string region;
  std::string location;
  std::vector<std::string> actions;  // at most kMaxTraceActions, oldest first
};

// Lines with fewer than two '|' are skipped; categories are compared folded
// (TurkishFold), and one line may set several roles.
TraceSummary AnalyzeTrace(std::string_view text);

}  // namespace dl
