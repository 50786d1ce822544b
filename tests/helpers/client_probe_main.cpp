// Stands in for a game client in the running-client tests, and lists running
// clients from inside a root.
//
//   client_probe wait <ready file>                    writes the ready file, then
//                                                     runs for up to 120 s
//   client_probe list <root> <launcher path> <out>    writes FindRunningClients,
//                                                     one UTF-8 line per path
//
// Exit codes: 0 done, 2 bad arguments, 4 a file could not be written.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/process.h"
#include "base/unicode.h"
#include "game/running_clients.h"

int main() {
  const std::vector<std::wstring> args = dl::ProcessArguments();
  if (args.size() == 3 && args[1] == L"wait") {
    const std::string ready = "1";
    if (!dl::WriteFileAtomic(args[2], ready.data(), ready.size())) return 4;
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
  }
  if (args.size() == 5 && args[1] == L"list") {
    std::string lines;
    for (const std::wstring& path : dl::FindRunningClients(args[2], args[3])) lines += dl::ToUtf8(path) + "\n";
    return dl::WriteFileAtomic(args[4], lines.data(), lines.size()) ? 0 : 4;
  }
  return 2;
}
