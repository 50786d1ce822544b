// For tests: starting a helper program, waiting for it and killing it hard (no
// chance to clean up, as when the power fails or the task manager ends it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// One child process. A child still running when the object goes away is
// killed. Move-only; not thread-safe.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Sends the standard output and standard error of children started later to
  // these files (created or emptied by Start; one path may serve both). Empty
  // paths leave the child this process's own handles.
  void RedirectOutput(std::wstring stdoutPath, std::wstring stderrPath);

  // Children started later get no standard output and error at all, as a
  // program started from a desktop shortcut (Linux: both descriptors closed).
  // RedirectOutput undoes it.
  void WithoutOutput();

  // Starts `program` with `arguments` (the program's name is passed as the
  // first argument by this call). False, with the Windows error code, when the
  // program cannot be started or an output file cannot be created.
  bool Start(const std::wstring& program, const std::vector<std::wstring>& arguments, uint32_t* error = nullptr);

  // Waits up to `timeoutMs` for the child to end; true with its exit code when
  // it has ended (a killed child gives a nonzero code).
  bool Wait(uint32_t timeoutMs, int* exitCode = nullptr);

  // Ends the child at once and waits until it is gone.
  void Kill();

  bool running() const { return handle_ != 0; }
  uint32_t id() const { return id_; }
  // The most memory the child held resident at once, known after Wait saw it
  // end; 0 when the system did not say.
  uint64_t peakMemoryBytes() const { return peakMemoryBytes_; }

 private:
  intptr_t handle_ = 0;  // process handle on Windows, process id on Linux
  uint32_t id_ = 0;
  uint64_t peakMemoryBytes_ = 0;
  std::wstring stdoutPath_;
  std::wstring stderrPath_;
  bool noOutput_ = false;
};

// Full path of a helper program built beside the running test program: the
// folder of the test executable + `name` (+ ".exe" on Windows).
std::wstring HelperProgramPath(std::string_view name);

}  // namespace dl
