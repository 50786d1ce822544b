#include "base/process_list.h"

#include <windows.h>
#include <tlhelp32.h>

#include <utility>

namespace dl {
namespace {

constexpr DWORD kImagePathCapacity = 1024;

// The Win32 form of the process's image path; false when the process cannot
// be opened with the limited query right or the path does not fit.
bool ImagePathOf(DWORD id, std::wstring& path) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
  if (process == nullptr) return false;
  wchar_t buffer[kImagePathCapacity];
  DWORD length = kImagePathCapacity;
  const bool ok = QueryFullProcessImageNameW(process, 0, buffer, &length) != FALSE;
  CloseHandle(process);
  if (ok) path.assign(buffer, length);
  return ok;
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses(uint32_t skipId) {
  std::vector<RunningProcess> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == skipId) continue;
    RunningProcess process;
    process.id = entry.th32ProcessID;
    if (ImagePathOf(entry.th32ProcessID, process.imagePath)) processes.push_back(std::move(process));
  }
  CloseHandle(snapshot);
  return processes;
}

bool SnapshotProcesses(std::vector<ProcessEntry>& entries) {
  entries.clear();
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0) continue;
    ProcessEntry process;
    process.id = entry.th32ProcessID;
    process.exeName = entry.szExeFile;
    entries.push_back(std::move(process));
  }
  CloseHandle(snapshot);
  return true;
}

}  // namespace dl
