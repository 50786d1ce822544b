/*
 * Builds the launcher's restart after a self-update and removes the executable it replaced.
 * RelaunchCommandLine and RelaunchArguments give the same start as one quoted string and as a
 * list, and Relaunch puts both into a ProgramStart for StartProgram. DeleteLeftover deletes the
 * ".old" file through DeleteLeftoverAt, which tests can call with their own pause.
 */
#include "app/relaunch.h"

#include <chrono>
#include <thread>

#include "app/settings.h"
#include "base/error.h"
#include "base/file_ops.h"
#include "base/process_start.h"

namespace dl {
namespace {

constexpr wchar_t kUpdatedOption[] = L"--guncellendi";
// With a 200 ms pause after each failure, the old process has about 2 s to exit before the file is
// left for a later start.
constexpr int kAttemptsAfterUpdate = 10;
constexpr auto kPauseBetweenAttempts = std::chrono::milliseconds(200);

}  // namespace

std::wstring RelaunchCommandLine(const std::wstring& exePath, const CommandLineOptions& options,
                                 const std::wstring& extra) {
  // Only the program and the forwarded arguments are quoted; the updated option has no blanks or
  // quotes, and `extra` is appended as written.
  std::wstring commandLine = QuoteArgument(exePath);
  for (const std::wstring& argument : options.forwardedArgs) {
    commandLine += L' ';
    commandLine += QuoteArgument(argument);
  }
  commandLine += L' ';
  commandLine += kUpdatedOption;
  if (!extra.empty()) {
    commandLine += L' ';
    commandLine += extra;
  }
  return commandLine;
}

std::vector<std::wstring> RelaunchArguments(const std::wstring& exePath, const CommandLineOptions& options,
                                            const std::wstring& extra) {
  std::vector<std::wstring> arguments;
  arguments.push_back(exePath);
  arguments.insert(arguments.end(), options.forwardedArgs.begin(), options.forwardedArgs.end());
  arguments.push_back(kUpdatedOption);
  size_t start = 0;
  // Splits `extra` at runs of spaces and tabs, so "  --konum   0,0 " gives "--konum" and "0,0"; an
  // empty or blank-only `extra` adds nothing.
  while (start < extra.size()) {
    const size_t begin = extra.find_first_not_of(L" \t", start);
    if (begin == std::wstring::npos) break;
    size_t end = extra.find_first_of(L" \t", begin);
    if (end == std::wstring::npos) end = extra.size();
    arguments.push_back(extra.substr(begin, end - begin));
    start = end;
  }
  return arguments;
}

bool Relaunch(const CommandLineOptions& options, bool wait, uint32_t& exitCode, const std::wstring& extra) {
  ProgramStart start;
  start.program = LauncherExePath();
  if (start.program.empty()) return false;
  start.commandLine = RelaunchCommandLine(start.program, options, extra);
  start.arguments = RelaunchArguments(start.program, options, extra);
  return StartProgram(start, wait, &exitCode);
}

void DeleteLeftover(bool updated) {
  const std::wstring exePath = LauncherExePath();
  // Without its own path the launcher would delete ".old" in the current folder.
  if (exePath.empty()) return;
  DeleteLeftoverAt(exePath + L".old", updated, [] { std::this_thread::sleep_for(kPauseBetweenAttempts); });
}

int DeleteLeftoverAt(const std::wstring& path, bool updated, const std::function<void()>& pause) {
  const int attempts = updated ? kAttemptsAfterUpdate : 1;
  int made = 0;
  while (made < attempts) {
    ++made;
    uint32_t error = 0;
    // A missing file or folder counts as already removed, so it ends the loop just as a successful
    // delete does.
    if (DeleteFileAt(path, &error) || error == kErrorFileNotFound || error == kErrorPathNotFound) break;
    // Every failed attempt is followed by a pause, the last one too.
    if (updated && pause) pause();
  }
  return made;
}

}  // namespace dl
