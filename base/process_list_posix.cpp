#include "base/process_list.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/unicode.h"

namespace dl {
namespace {

// The /proc entry name as a process id; 0 for entries that are not processes.
uint32_t ProcessIdOf(const char* name) {
  uint64_t id = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return 0;
    id = id * 10 + static_cast<uint64_t>(*c - '0');
    if (id > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(id);
}

// False for kernel threads, zombies and other users' processes.
bool ImagePathOf(uint32_t id, std::wstring& path) {
  const std::string link = "/proc/" + std::to_string(id) + "/exe";
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      path = ToUtf16(buffer);
      return true;
    }
    if (buffer.size() >= 65536) return false;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses(uint32_t skipId) {
  std::vector<RunningProcess> processes;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return processes;
  while (const dirent* entry = ::readdir(proc)) {
    const uint32_t id = ProcessIdOf(entry->d_name);
    if (id == 0 || id == skipId) continue;
    RunningProcess process;
    process.id = id;
    if (ImagePathOf(id, process.imagePath)) processes.push_back(std::move(process));
  }
  ::closedir(proc);
  return processes;
}

}  // namespace dl
