#include "tests/support/child_process.h"

#include <windows.h>
#include <psapi.h>

#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"

namespace dl {
namespace {

// Quoted so that the child's standard argument splitting gives `argument` back.
std::wstring Quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++backslashes;
      ++i;
    }
    if (i == argument.size()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (argument[i] == L'"') {
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted += argument[i];
  }
  quoted += L'"';
  return quoted;
}

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// An inheritable handle, closed with the object.
class InheritedFile {
 public:
  InheritedFile() = default;
  ~InheritedFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  InheritedFile(const InheritedFile&) = delete;
  InheritedFile& operator=(const InheritedFile&) = delete;

  bool Open(const wchar_t* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    handle_ = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, disposition,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

bool ChildProcess::Start(const std::wstring& program, const std::vector<std::wstring>& arguments, uint32_t* error) {
  if (running()) Kill();
  std::wstring commandLine = Quote(program);
  for (const std::wstring& argument : arguments) commandLine += L" " + Quote(argument);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // Redirected children get all three standard handles, the input from NUL.
  const bool redirect = noOutput_ || !stdoutPath_.empty() || !stderrPath_.empty();
  InheritedFile input, output, errors;
  if (redirect) {
    const auto open = [](InheritedFile& file, const std::wstring& path) {
      return file.Open(path.c_str(), GENERIC_WRITE, CREATE_ALWAYS);
    };
    if (!input.Open(L"NUL", GENERIC_READ, OPEN_EXISTING) || (!stdoutPath_.empty() && !open(output, stdoutPath_)) ||
        (!stderrPath_.empty() && stderrPath_ != stdoutPath_ && !open(errors, stderrPath_))) {
      if (error != nullptr) *error = GetLastError();
      return false;
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.get();
    startup.hStdOutput = noOutput_ ? nullptr : stdoutPath_.empty() ? GetStdHandle(STD_OUTPUT_HANDLE) : output.get();
    startup.hStdError = noOutput_                    ? nullptr
                        : stderrPath_.empty()        ? GetStdHandle(STD_ERROR_HANDLE)
                        : stderrPath_ == stdoutPath_ ? output.get()
                                                     : errors.get();
  }
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    if (error != nullptr) *error = GetLastError();
    return false;
  }
  CloseHandle(info.hThread);
  handle_ = reinterpret_cast<intptr_t>(info.hProcess);
  id_ = info.dwProcessId;
  if (error != nullptr) *error = 0;
  return true;
}

bool ChildProcess::Wait(uint32_t timeoutMs, int* exitCode) {
  if (!running()) return false;
  if (WaitForSingleObject(AsHandle(handle_), timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(AsHandle(handle_), &code);
  if (exitCode != nullptr) *exitCode = static_cast<int>(code);
  PROCESS_MEMORY_COUNTERS counters{};
  if (K32GetProcessMemoryInfo(AsHandle(handle_), &counters, sizeof counters))
    peakMemoryBytes_ = counters.PeakWorkingSetSize;
  CloseHandle(AsHandle(handle_));
  handle_ = 0;
  return true;
}

void ChildProcess::Kill() {
  if (!running()) return;
  TerminateProcess(AsHandle(handle_), 137);
  WaitForSingleObject(AsHandle(handle_), 30000);
  CloseHandle(AsHandle(handle_));
  handle_ = 0;
}

std::wstring HelperProgramPath(std::string_view name) {
  return JoinPath(ParentDirectory(ModuleFileName()), name) + L".exe";
}

}  // namespace dl
