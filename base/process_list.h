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

// One entry of the system's process snapshot.
struct ProcessEntry {
  uint32_t id = 0;
  std::wstring exeName;  // file name of the executable; empty when the system does not tell it
};

// The live processes (process 0 and processes that have ended left out), read
// without opening any of them, so protected and other users' processes and
// long paths are listed too. Windows: the Toolhelp snapshot's file name. Linux:
// /proc, the file name of /proc/<pid>/exe (without the kernel's " (deleted)"),
// empty for a process whose executable this user cannot read. False when no
// snapshot could be taken.
bool SnapshotProcesses(std::vector<ProcessEntry>& entries);

}  // namespace dl
