#include "base/process_start.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "base/error_posix.h"
#include "base/unicode.h"

extern char** environ;

namespace dl {

bool StartProgram(const ProgramStart& start, bool wait, uint32_t* exitCode, uint32_t* error) {
  std::vector<std::string> texts;
  for (const std::wstring& argument : start.arguments) texts.push_back(ToUtf8(argument));
  if (texts.empty()) texts.push_back(ToUtf8(start.program));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  // Descriptors without close-on-exec (the standard ones) are inherited.
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, ToUtf8(start.program).c_str(), nullptr, nullptr, argv.data(), environ);
  if (started != 0) {
    if (error != nullptr) *error = ErrnoToWindowsError(started);
    return false;
  }
  if (wait) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    uint32_t code = 0;
    if (WIFEXITED(status))
      code = static_cast<uint32_t>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      code = 128u + static_cast<uint32_t>(WTERMSIG(status));
    if (exitCode != nullptr) *exitCode = code;
  }
  if (error != nullptr) *error = 0;
  return true;
}

}  // namespace dl
