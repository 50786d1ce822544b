#include "game/game_process.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <system_error>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/error_posix.h"
#include "base/files.h"
#include "base/unicode.h"

extern char** environ;

namespace dl {
namespace {

// The argument text split as a Windows program's runtime splits its command
// line: blanks separate, double quotes group, 2n backslashes before a quote
// give n and the quote acts, 2n+1 give n and a literal quote.
std::vector<std::string> SplitArguments(const std::wstring& text) {
  std::vector<std::string> out;
  std::wstring current;
  bool inQuotes = false, any = false;
  for (size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    if ((c == L' ' || c == L'\t') && !inQuotes) {
      if (any) out.push_back(ToUtf8(current));
      current.clear();
      any = false;
      ++i;
    } else if (c == L'\\') {
      size_t slashes = 0;
      while (i < text.size() && text[i] == L'\\') ++slashes, ++i;
      if (i < text.size() && text[i] == L'"') {
        current.append(slashes / 2, L'\\');
        if (slashes % 2 == 1) current += L'"', ++i;
      } else {
        current.append(slashes, L'\\');
      }
      any = true;
    } else if (c == L'"') {
      inQuotes = !inQuotes;
      any = true;
      ++i;
    } else {
      current += c;
      any = true;
      ++i;
    }
  }
  if (any) out.push_back(ToUtf8(current));
  return out;
}

}  // namespace

bool StartGameProcess(const GameProcessStart& start, GameProcessInfo& info, uint32_t& error, bool& viaShell) {
  viaShell = false;
  std::vector<std::string> texts = {ToUtf8(start.exePath)};
  for (std::string& argument : SplitArguments(start.arguments)) texts.push_back(std::move(argument));
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // Windows names a missing working folder apart from a missing program.
  if (!StatFile(start.workingDir).isDirectory) {
    error = kErrorDirectoryInvalid;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, ToUtf8(start.workingDir).c_str());
  // Like a Windows start without handle inheritance: the game keeps none of the
  // launcher's standard handles, so a script reading them is not held up.
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, texts[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    error = ErrnoToWindowsError(started);
    return false;
  }
  info.pid = static_cast<uint32_t>(pid);
  info.startTime = NowFileTime();
  // Nobody holds the game's handle on Windows either; collecting its end here
  // keeps it from lingering as a zombie the process list would still show.
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // The game runs; only its end stays in the process list until we exit.
  }
  return true;
}

}  // namespace dl
