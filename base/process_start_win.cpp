#include "base/process_start.h"

#include <windows.h>

namespace dl {

bool StartProgram(const ProgramStart& start, bool wait, uint32_t* exitCode, uint32_t* error) {
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring commandLine = start.commandLine;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Inheritance on: the new process writes to the same console or files.
  if (!CreateProcessW(start.program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &info)) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  CloseHandle(info.hThread);
  if (wait) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    if (exitCode != nullptr) *exitCode = code;
  }
  CloseHandle(info.hProcess);
  if (error != nullptr) *error = 0;
  return true;
}

}  // namespace dl
