// Stands in for a running game client: a program whose own executable is in use
// for as long as it runs. Writes the ready file, then idles until killed (or for
// at most two minutes, so a forgotten one goes away by itself). Prints nothing.
//
//   idle_client <ready file>
//
// Exit codes: 0 time is up, 2 bad arguments, 3 ready file failed.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/process.h"

int main() {
  const std::vector<std::wstring> args = dl::ProcessArguments();
  if (args.size() != 2) return 2;
  const std::string ready = "ready";
  if (!dl::WriteFileAtomic(args[1], ready.data(), ready.size())) return 3;
  std::this_thread::sleep_for(std::chrono::minutes(2));
  return 0;
}
