// The processes running on this machine and the executables they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

struct RunningProcess {
  uint32_t id = 0;
  std::wstring imagePath;  // full path, in the letter case the system reports
};

// One pass over the system's process list, in its order, leaving out process 0,
// `skipId` and every process whose image path this user cannot read (other
// users' and protected processes, and on Windows paths over 1023 characters).
// Linux reports the target of /proc/<pid>/exe, with the kernel's " (deleted)"
// after an executable removed since its start. Empty when the list cannot be
// read.
std::vector<RunningProcess> ListRunningProcesses(uint32_t skipId);

}  // namespace dl
