#include "game/game_process.h"

#include <windows.h>
#include <shellapi.h>

#include "base/clock.h"
#include "base/error.h"

namespace dl {
namespace {

uint64_t CreationTime(HANDLE process) {
  FILETIME created{}, exited{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return NowFileTime();
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

bool StartThroughShell(const GameProcessStart& start, GameProcessInfo& info, uint32_t& error) {
  SHELLEXECUTEINFOW shell{};
  shell.cbSize = sizeof(shell);
  shell.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
  shell.lpVerb = L"open";
  shell.lpFile = start.exePath.c_str();
  shell.lpParameters = start.arguments.empty() ? nullptr : start.arguments.c_str();
  shell.lpDirectory = start.workingDir.c_str();
  shell.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&shell)) {
    error = GetLastError();
    return false;
  }
  if (shell.hProcess != nullptr) {
    info.pid = GetProcessId(shell.hProcess);
    info.startTime = CreationTime(shell.hProcess);
    CloseHandle(shell.hProcess);
  }
  return true;
}

}  // namespace

bool StartGameProcess(const GameProcessStart& start, GameProcessInfo& info, uint32_t& error, bool& viaShell) {
  viaShell = false;
  std::wstring commandLine = L"\"" + start.exePath + L"\"";
  if (!start.arguments.empty()) commandLine += L" " + start.arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (CreateProcessW(start.exePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     start.workingDir.c_str(), &startup, &process)) {
    CloseHandle(process.hThread);
    info.pid = process.dwProcessId;
    info.startTime = CreationTime(process.hProcess);
    CloseHandle(process.hProcess);
    return true;
  }
  error = GetLastError();
  if (error != kErrorElevationRequired) return false;
  viaShell = true;
  return StartThroughShell(start, info, error);
}

}  // namespace dl
