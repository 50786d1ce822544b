#include "tests/support/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/error_posix.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"

extern char** environ;

namespace dl {
namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

bool ChildProcess::Start(const std::wstring& program, const std::vector<std::wstring>& arguments, uint32_t* error) {
  if (running()) Kill();
  std::vector<std::string> texts;
  texts.push_back(ToUtf8(program));
  for (const std::wstring& argument : arguments) texts.push_back(ToUtf8(argument));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // The files are opened in the child, so this process keeps no copy of them.
  const std::string outPath = ToUtf8(stdoutPath_);
  const std::string errPath = ToUtf8(stderrPath_);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
  if (noOutput_) {
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, STDERR_FILENO);
  }
  if (!outPath.empty()) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), kFlags, 0644);
  if (!errPath.empty()) {
    if (errPath == outPath) {
      posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), kFlags, 0644);
    }
  }
  pid_t pid = 0;
  const int result = posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    if (error != nullptr) *error = ErrnoToWindowsError(result);
    return false;
  }
  handle_ = pid;
  id_ = static_cast<uint32_t>(pid);
  if (error != nullptr) *error = 0;
  return true;
}

bool ChildProcess::Wait(uint32_t timeoutMs, int* exitCode) {
  if (!running()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    struct rusage usage {};
    const pid_t done = wait4(static_cast<pid_t>(handle_), &status, WNOHANG, &usage);
    if (done == static_cast<pid_t>(handle_)) {
      if (exitCode != nullptr) *exitCode = ExitCodeOf(status);
      peakMemoryBytes_ = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
      handle_ = 0;
      return true;
    }
    if (done < 0 && errno != EINTR) {
      handle_ = 0;
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void ChildProcess::Kill() {
  if (!running()) return;
  kill(static_cast<pid_t>(handle_), SIGKILL);
  int status = 0;
  while (waitpid(static_cast<pid_t>(handle_), &status, 0) < 0 && errno == EINTR) {
  }
  handle_ = 0;
}

std::wstring HelperProgramPath(std::string_view name) { return JoinPath(ParentDirectory(ModuleFileName()), name); }

}  // namespace dl
