// The crash job's memory between runs ("LauncherData\hata_durum.txt"): the
// game run last judged and the game reports already forwarded, so nothing is
// reported twice. Read and written by one job at a time (the job's lock).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace dl {

struct CrashJobState {
  std::string runId;                // empty when no run was judged
  std::set<std::string> forwarded;  // UTF-8 file names
};

// A missing or unreadable file gives an empty state. Lines beginning with
// "oturum " set the run id (the last one wins), lines beginning with "dosya "
// add a name; others are ignored.
CrashJobState ReadJobState(const std::wstring& path);

// "oturum <id>" and one "dosya <name>" line per name in ascending order, each
// ended by CR LF; written atomically. False when the write failed.
bool WriteJobState(const std::wstring& path, const CrashJobState& state);

// The identity of one game run without reading the run file: "<last-write
// FILETIME>_<size>" in decimal; empty when the file does not exist.
std::string RunIdOf(bool exists, uint64_t lastWrite, uint64_t size);

}  // namespace dl
