// Stands in for the launcher in the restart and leftover tests: it restarts
// itself the way the launcher does after a self-update.
//
//   launcher_probe leftover [--guncellendi]   DeleteLeftover for its own path
//   launcher_probe wait <ready file>          writes the ready file, then runs
//                                             for up to 120 s (an old launcher
//                                             that has not exited yet)
//   launcher_probe <arguments> --kok <folder> Relaunch of itself, waiting, with
//                                             the extra text "--konum 12,-34"
//   ... --guncellendi (the restarted process) writes its arguments, one UTF-8
//                                             line each, to <folder>/argumentler.txt
//
// Exit codes: 42 from the restarted process, which the first one passes on;
// 0 leftover or wait done; 2 no --kok; 4 a file could not be written; 99 the
// restart could not start.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/relaunch.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"

int main() {
  const std::vector<std::wstring> args = dl::ProcessArguments();
  const dl::CommandLineOptions options = dl::ParseArguments(args);
  if (args.size() >= 2 && args[1] == L"leftover") {
    dl::DeleteLeftover(options.updated);
    return 0;
  }
  if (args.size() == 3 && args[1] == L"wait") {
    const std::string ready = "1";
    if (!dl::WriteFileAtomic(args[2], ready.data(), ready.size())) return 4;
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
  }
  if (options.root.empty()) return 2;
  if (options.updated) {
    std::string lines;
    for (const std::wstring& argument : args) lines += dl::ToUtf8(argument) + "\n";
    const std::wstring report = dl::JoinPath(options.root, "argumentler.txt");
    return dl::WriteFileAtomic(report, lines.data(), lines.size()) ? 42 : 4;
  }
  uint32_t exitCode = 0;
  if (!dl::Relaunch(options, true, exitCode, L"--konum 12,-34")) return 99;
  return static_cast<int>(exitCode);
}
