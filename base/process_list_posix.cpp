#include "base/process_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

#include "base/paths.h"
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

// False for a process that has ended and waits to be collected (a zombie) and
// for one gone since /proc was listed.
bool IsLive(uint32_t id) {
  const std::string path = "/proc/" + std::to_string(id) + "/stat";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (n <= 0) return false;
  // "<pid> (<name>) <state> ...": the name may itself hold ") ".
  const std::string stat(buffer, static_cast<size_t>(n));
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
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

bool SnapshotProcesses(std::vector<ProcessEntry>& entries) {
  entries.clear();
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return false;
  const std::wstring deleted = L" (deleted)";
  while (const dirent* entry = ::readdir(proc)) {
    const uint32_t id = ProcessIdOf(entry->d_name);
    if (id == 0 || !IsLive(id)) continue;
    ProcessEntry process;
    process.id = id;
    std::wstring image;
    if (ImagePathOf(id, image)) {
      // An executable replaced since the start still names the program that runs.
      if (image.size() > deleted.size() && image.compare(image.size() - deleted.size(), deleted.size(), deleted) == 0)
        image.resize(image.size() - deleted.size());
      process.exeName = FileNamePart(image);
    }
    entries.push_back(std::move(process));
  }
  ::closedir(proc);
  return true;
}

}  // namespace dl
